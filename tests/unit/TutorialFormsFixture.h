#pragma once

// The tutorial and the help page on the built asset tree: a game screen's
// world (see GameUITestFixture.h) with a player who has not seen the tutorial,
// and helpers to find, read and tap the children of a form's view.

#include <memory>
#include <string>

#include "GameUITestFixture.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "services/PlatformHelper.h"
#include "ui/UIManager.h"

namespace tutorialtest {

class TutorialFormsTest : public gametest::GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        Player().guide = false;
        SaveModel::ForceStorageSave();
    }

    // The record as the preference store holds it.
    static engine::Json StoredRecord() {
        return engine::Json::parse(engine::Prefs::GetString(SaveModel::SAVE_KEY, "{}"));
    }

    static bool Registered(const std::string& name) {
        return UIManager::_DicALLUIForms.Get(name) != nullptr;
    }
    static bool OnPopUpStack(const std::string& name) {
        for (auto& form : UIManager::_StaPopUpForms)
            if (form->uiName == name) return true;
        return false;
    }
    // The name on top of the normal stack, or "".
    static std::string CurrentScreen() {
        return UIManager::_StaNormalUIForms.empty() ? ""
                                                    : UIManager::_StaNormalUIForms.back()->uiName;
    }

    static engine::Transform* Child(const std::shared_ptr<UIBase>& form, const std::string& path) {
        return form && form->root ? PlatformHelper::FindTheChild(form->root.Get(), path) : nullptr;
    }
    // Shown on screen: the object and every ancestor active.
    static bool Visible(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        return child && child->GetGameObject()->ActiveInHierarchy();
    }
    static std::string TextOf(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        auto* label = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return label ? label->text : "<no label>";
    }
    static int StateOf(const std::shared_ptr<UIBase>& form) {
        auto* animator = form && form->root
                             ? form->root->GetGameObject()->GetComponent<engine::Animator>()
                             : nullptr;
        return animator ? animator->GetInteger("State") : -1;
    }

    // Presses and releases at the centre of the object, as a finger does.
    void TapChild(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* target = Child(form, path);
        ASSERT_NE(target, nullptr) << path;
        engine::Vector2 pixel;
        ASSERT_TRUE(engine::EventSystem::CenterPixel(target, pixel)) << path;
        engine::Input::InjectPointerDown(pixel);
        Frames(1);
        engine::Input::InjectPointerUp(pixel);
        Frames(1);
    }
};

}  // namespace tutorialtest
