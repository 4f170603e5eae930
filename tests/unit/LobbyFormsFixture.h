#pragma once

// The lobby and the settings pop-up on the built asset tree: a game screen's
// world (see GameUITestFixture.h) with the lobby installed as the forms
// manager's lobby, the browser's opener replaced by a recorder, and helpers to
// find, read and press the children of a form's view.

#include <memory>
#include <string>
#include <vector>

#include "GameUITestFixture.h"
#include "NativeReset.h"
#include "engine/Browser.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "screens/LobbyInstall.h"
#include "screens/MainUI.h"
#include "screens/SettingUI.h"
#include "services/AdsManager.h"
#include "services/PlatformHelper.h"
#include "ui/UIManager.h"

namespace lobbytest {

using Names = std::vector<std::string>;

class LobbyFormsTest : public gametest::GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        ForgetNativeSide();
        InstallLobbyForms();
        engine::Browser::ClearOpened();
        engine::Browser::SetOpener([this](const std::string& url) {
            browsed.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Browser::SetOpener({});
        engine::Browser::ClearOpened();
        UIManager::lobbyOpener = nullptr;
        GameUITest::TearDown();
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
    static bool Registered(const std::string& name) {
        return UIManager::_DicALLUIForms.Contains(name);
    }
    static Names PopUps() {
        Names names;
        for (auto& form : UIManager::_StaPopUpForms) names.push_back(form->uiName);
        return names;
    }
    static std::string CurrentScreen() {
        return UIManager::_StaNormalUIForms.empty() ? ""
                                                    : UIManager::_StaNormalUIForms.back()->uiName;
    }
    template <class T>
    static std::shared_ptr<T> Form(const std::string& name) {
        return std::dynamic_pointer_cast<T>(UIManager::_DicALLUIForms.Get(name));
    }
    // Handlers on the channel the lobby listens to.
    static size_t GameUiListeners() {
        auto it = MessageCenter::dicMessages.find(MyMessageType::GAME_UI);
        return it == MessageCenter::dicMessages.end() ? 0 : it->second.size();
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
        return label ? label->text : "<no label " + path + ">";
    }

    void TapChild(const std::shared_ptr<UIBase>& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        ASSERT_NE(child, nullptr) << path;
        TapAt(child);
    }

    // Every address handed to the browser's opener, oldest first.
    Names browsed;
    // The native bridge object, for the tests that watch a video.
    AdsManager* ads = nullptr;
};

}  // namespace lobbytest
