#pragma once

// The pause, revive, guide and gold pop-ups on a real game screen: the game
// screen fixture with this layer's forms answering its hooks, the bridge object
// of the native side (the desktop stand-in in manual mode, so a video is paid
// only when a test calls back), and helpers to find the forms and tap their
// buttons.

#include <memory>
#include <string>
#include <vector>

#include "GameUITestFixture.h"
#include "NativeReset.h"
#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "screens/PauseAndGuideInstall.h"
#include "services/AdsManager.h"
#include "services/DesktopNative.h"
#include "services/NativeBridge.h"
#include "services/NativeCallbacks.h"
#include "services/PlatformHelper.h"
#include "ui/UIManager.h"

namespace pauseguidetest {

class PauseGuideFormsTest : public gametest::GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        ForgetNativeSide();
        InstallPauseAndGuideForms();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    void TearDown() override {
        GameUITest::TearDown();
        ForgetNativeSide();
    }

    // The words a form hands back, and whether the form was still registered
    // at the moment each arrived.
    struct Recorder {
        std::vector<std::string> words;
        std::vector<bool> formOpenThen;
        std::string formName;
    };
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::function<void(const std::string&)> Record(const std::string& formName) {
        recorder->formName = formName;
        std::weak_ptr<Recorder> weak = recorder;
        return [weak](const std::string& word) {
            auto r = weak.lock();
            if (!r) return;
            r->words.push_back(word);
            r->formOpenThen.push_back(Registered(r->formName));
        };
    }

    static bool Registered(const std::string& name) {
        return UIManager::_DicALLUIForms.Get(name) != nullptr;
    }
    static bool OnPopUpStack(const std::string& name) {
        for (auto& form : UIManager::_StaPopUpForms)
            if (form->uiName == name) return true;
        return false;
    }
    template <class T>
    static std::shared_ptr<T> Form(const std::string& name) {
        return std::dynamic_pointer_cast<T>(UIManager::_DicALLUIForms.Get(name));
    }

    static engine::Transform* Child(const std::shared_ptr<UIBase>& form, const std::string& path) {
        return form && form->root ? PlatformHelper::FindTheChild(form->root.Get(), path) : nullptr;
    }
    static bool Active(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        return child && child->GetGameObject()->ActiveSelf();
    }
    static std::string TextOf(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        auto* label = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return label ? label->text : "<no label>";
    }

    void TapChild(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        ASSERT_NE(child, nullptr) << path;
        TapAt(child);
    }

    AdsManager* ads = nullptr;
};

}  // namespace pauseguidetest
