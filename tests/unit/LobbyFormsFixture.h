#pragma once

// The lobby and the settings pop-up on the built asset tree: a game screen's
// world (see FormScreensFixture.h) with the lobby installed as the forms
// manager's lobby and the browser's opener replaced by a recorder.

#include <memory>
#include <string>
#include <vector>

#include "FormScreensFixture.h"
#include "NativeReset.h"
#include "app/GameHooks.h"
#include "engine/Browser.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Text.h"
#include "screens/MainUI.h"
#include "screens/SettingUI.h"
#include "services/PlatformHelper.h"
#include "services/native/AdsManager.h"
#include "ui/UIManager.h"

namespace lobbytest {

using Names = std::vector<std::string>;

class LobbyFormsTest : public gametest::FormScreensTest {
  protected:
    void SetUp() override {
        FormScreensTest::SetUp();
        ForgetNativeSide();
        InstallHooks();
        engine::Browser::ClearOpened();
        engine::Browser::SetOpener([this](const std::string& url) {
            browsed.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Browser::SetOpener({});
        engine::Browser::ClearOpened();
        FormScreensTest::TearDown();
        ForgetNativeSide();
    }

    // Opens the lobby the way start-up and the way home do.
    std::shared_ptr<MainUI> OpenLobby() {
        UIManager::GetInstance()->ShowLobbyView();
        Frames(1);
        return Form<MainUI>("MainUI");
    }

    // Opens the settings and lets their opening punch settle, so that a tap's
    // press and release land on the same spot.
    std::shared_ptr<SettingUI> OpenSettings() {
        auto settings = SettingUI::Create();
        Seconds(0.5);
        return settings;
    }

    static engine::Json StoredRecord() {
        return engine::Json::parse(engine::Prefs::GetString(SaveModel::SAVE_KEY, "{}"));
    }
    // Handlers on the channel the lobby listens to.
    static size_t GameUiListeners() {
        auto it = MessageCenter::dicMessages.find(MyMessageType::GAME_UI);
        return it == MessageCenter::dicMessages.end() ? 0 : it->second.size();
    }

    // Every address handed to the browser's opener, oldest first.
    Names browsed;
    // The native bridge object, for the tests that watch a video.
    AdsManager* ads = nullptr;
};

}  // namespace lobbytest
