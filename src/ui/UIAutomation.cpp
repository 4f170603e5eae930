/*
 * Connects the forms manager to the automation driver in both directions: names lead to views, and
 * objects lead back to names. InstallUIAutomation sets two hooks and registers snapshot readers
 * and one command. The driver calls these later, so each looks up the current forms and objects
 * anew. The camera, mask, block and waiting readers answer zero or false while the object they
 * read is absent.
 */
#include "ui/UIAutomation.h"

#include <cmath>

#include "engine/Automation.h"
#include "engine/Loop.h"
#include "engine/Time.h"
#include "engine/widgets/Image.h"
#include "services/BehaviourDelegate.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"
#include "ui/WaitingPanel.h"

namespace {

using engine::Json;

// Cuts a name at its first "&&": "Shop&&2" gives "Shop". Without the mark, find answers npos and
// substr keeps the whole name.
std::string BaseName(const std::string& uiName) {
    return uiName.substr(0, uiName.find("&&"));
}

Json NameArray(const std::vector<std::shared_ptr<UIBase>>& forms) {
    Json names = Json::array();
    for (auto& f : forms) names.push_back(f->uiName);
    return names;
}

Json FormsMember() {
    Json forms = Json::object();
    forms["registry"] = Json::array();
    for (auto& name : UIManager::Registry().Names()) forms["registry"].push_back(name);
    forms["normal"] = NameArray(UIManager::NormalStack());
    forms["popup"] = NameArray(UIManager::PopUpStack());
    forms["showing"] = Json::array();
    for (auto& name : UIManager::Registry().Names()) {
        auto form = UIManager::Registry().Get(name);
        // A registered form can be hidden or have lost its view, so this list may be shorter than
        // the registry.
        if (form && form->IsShowing()) forms["showing"].push_back(name);
    }
    return forms;
}

// The form whose view contains the object, if any.
std::shared_ptr<UIBase> FormOf(engine::GameObject* object, engine::Transform*& viewRoot) {
    for (engine::Transform* t = object ? object->GetTransform() : nullptr; t; t = t->GetParent()) {
        // The walk starts at the object itself, so the nearest enclosing form wins; a relay with
        // no form set is passed over.
        if (auto* relay = t->GetGameObject()->GetComponent<BehaviourDelegate>())
            if (relay->uIBase) {
                viewRoot = t;
                return relay->uIBase;
            }
    }
    return nullptr;
}

}  // namespace

void InstallUIAutomation() {
    auto& hooks = engine::Automation::GetHooks();
    hooks.resolveRoot = [](const std::string& name) -> engine::Transform* {
        auto form = UIManager::Registry().Get(name);
        return form ? form->root.Get() : nullptr;
    };
    hooks.namePath = [](engine::GameObject* object) {
        engine::Transform* viewRoot = nullptr;
        auto form = FormOf(object, viewRoot);
        if (!form) return engine::Automation::ObjectPath(object);
        // FormOf has set viewRoot by now, and the path is taken relative to it. An empty path
        // leaves just the form's name, with no trailing slash.
        std::string rest = engine::Automation::ObjectPath(object, viewRoot);
        return rest.empty() ? form->uiName : form->uiName + "/" + rest;
    };

    engine::Automation::AddStateMember("forms", FormsMember);
    engine::Automation::AddStateMember("camera", [] {
        Json camera = Json::object();
        UIManager* m = UIManager::Peek();
        camera["depth"] = m && m->uiCamera ? m->uiCamera->depth : 0.0f;
        return camera;
    });
    engine::Automation::AddStateMember("popMask", [] {
        Json mask = Json::object();
        engine::GameObject* go =
            UIMaskMgr::_Instance ? UIMaskMgr::_Instance->_GoPopLayerMask.Get() : nullptr;
        mask["active"] = go && go->ActiveInHierarchy();
        engine::Color c{0, 0, 0, 0};
        if (go)
            if (auto* image = go->GetComponent<engine::Image>()) c = image->color;
        mask["color"] = Json::array({c.r, c.g, c.b, c.a});
        return mask;
    });
    engine::Automation::AddStateMember("block", [] {
        UIManager* m = UIManager::Peek();
        return Json(m ? m->blockCount : 0);
    });
    engine::Automation::AddStateMember("waiting", [] {
        Json waiting = Json::object();
        UIManager* m = UIManager::Peek();
        WaitingPanel* panel = m ? m->_waitingPanel.Get() : nullptr;
        waiting["reference"] = panel ? panel->reference : 0;
        waiting["active"] = panel && panel->GetGameObject()->ActiveInHierarchy();
        return waiting;
    });

    engine::Automation::AddCommand("waitFor", [](const Json& cmd) {
        if (!cmd.contains("form") || !cmd["form"].is_string())
            return engine::Automation::Fail("\"form\" missing");
        std::string name = cmd["form"].get<std::string>();
        double timeout = cmd.contains("timeout") && cmd["timeout"].is_number()
                             ? cmd["timeout"].get<double>()
                             : 5.0;
        // The same bound as "wait": a count of frames that fits an int.
        if (timeout < 0 || timeout > 1e6)
            return engine::Automation::Fail(
                "\"timeout\" must be a number of seconds from 0 to 1e6");
        // Time is counted as 60 frames a second, rounded up: 5.0 gives 300 and 0.01 gives 1. The
        // small subtraction keeps rounding noise just above a whole number from adding a frame.
        // The largest timeout gives 60 million, which fits an int.
        int frames = static_cast<int>(std::ceil(timeout * 60 - 1e-9));
        auto showing = [&] {
            // Names are read again on each check because the frames in between may register or
            // drop forms. Only base names are compared, so "Shop" also finds "Shop&&2".
            for (auto& registered : UIManager::Registry().Names()) {
                auto form = UIManager::Registry().Get(registered);
                if (form && BaseName(registered) == name && form->IsShowing()) return true;
            }
            return false;
        };
        // Checked once before any frame runs, so a timeout of 0 tests the present state. A quit
        // request ends the wait early.
        bool found = showing();
        for (int i = 0; i < frames && !found && !engine::Loop::QuitRequested(); ++i) {
            engine::Automation::StepFrames(1);
            found = showing();
        }
        Json reply = found ? Json::object() : engine::Automation::Fail("form not showing: " + name);
        reply["ok"] = found;
        reply["frame"] = engine::Time::FrameCount();
        return reply;
    });
}
