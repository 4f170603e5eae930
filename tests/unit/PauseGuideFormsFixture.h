#pragma once

// The pause, revive, guide and gold pop-ups on a real game screen: the game
// screen fixture with this layer's forms answering its hooks, the bridge object
// of the native side (the desktop stand-in in manual mode, so a video is paid
// only when a test calls back) and the recorder of the words a form hands back.

#include <memory>
#include <string>
#include <vector>

#include "FormScreensFixture.h"
#include "NativeReset.h"
#include "app/GameHooks.h"
#include "engine/GameObject.h"
#include "engine/widgets/EventSystem.h"
#include "services/PlatformHelper.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeBridge.h"
#include "services/native/NativeCallbacks.h"
#include "ui/UIManager.h"

namespace pauseguidetest {

class PauseGuideFormsTest : public gametest::FormScreensTest {
  protected:
    void SetUp() override {
        FormScreensTest::SetUp();
        ForgetNativeSide();
        InstallHooks();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    void TearDown() override {
        FormScreensTest::TearDown();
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

    AdsManager* ads = nullptr;
};

}  // namespace pauseguidetest
