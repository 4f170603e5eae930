#pragma once

// The end-of-level pop-ups on the built asset tree: a game screen's world (see
// GameUITestFixture.h) with a bridge object on the desktop stand-in, which
// writes down every native request; the gold pop-up hook, the REFRESH_RES
// messages and the won-level count recorded; and helpers to find, read and
// press the children of a form's view.

#include <memory>
#include <string>
#include <vector>

#include "GameUITestFixture.h"
#include "NativeReset.h"
#include "core/MessageCenter.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "screens/WinUI.h"
#include "services/AdsManager.h"
#include "services/DesktopNative.h"
#include "services/NativeBridge.h"
#include "services/NativeCallbacks.h"
#include "services/PlatformHelper.h"
#include "ui/UIManager.h"

namespace endleveltest {

using engine::Json;
using Names = std::vector<std::string>;

class EndOfLevelTest : public gametest::GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        ForgetNativeSide();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        won = 0;
        WinUI::gameNum = [this]() -> int& { return won; };
        SaveModel::openGetGoldUI = [this](int value) {
            goldPopUps.push_back(value);
            if (onGoldPopUp) onGoldPopUp();
        };
        MessageCenter::AddMsgListener(
            MyMessageType::GAME_UI,
            MessageCenter::DelMessageDelivery::Anonymous([this](const KeyValuesUpdate& kv) {
                if (kv.Key() == MyMessage::REFRESH_RES)
                    refreshed.push_back(kv.IntValue().value_or(-1));
            }));
        log = std::make_unique<engine::LogCapture>();
    }

    void TearDown() override {
        log.reset();
        WinUI::gameNum = nullptr;
        GameUITest::TearDown();
        ForgetNativeSide();
    }

    static Names Requests() { return DesktopNative::Requests(); }

    static bool IsOpen(const std::string& name) { return UIManager::_DicALLUIForms.Contains(name); }
    static Names PopUps() {
        Names names;
        for (auto& form : UIManager::_StaPopUpForms) names.push_back(form->uiName);
        return names;
    }
    // The form on top of the normal stack, or null.
    static std::shared_ptr<UIBase> CurrentScreen() {
        return UIManager::_StaNormalUIForms.empty() ? nullptr : UIManager::_StaNormalUIForms.back();
    }

    static engine::Transform* Child(const UIBase& form, const std::string& path) {
        return PlatformHelper::FindTheChild(form.root.Get(), path);
    }
    static std::string Label(const UIBase& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        engine::Text* text = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<no label " + path + ">";
    }
    // Runs the button's click, whether or not it can be reached on screen.
    static void Click(const UIBase& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        ASSERT_NE(child, nullptr) << path;
        auto* button = child->GetGameObject()->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
    }
    // Presses and releases the pointer on the button's centre, as a finger does.
    void Press(const UIBase& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        ASSERT_NE(child, nullptr) << path;
        engine::Vector2 pixel;
        ASSERT_TRUE(engine::EventSystem::CenterPixel(child, pixel)) << path;
        engine::Input::InjectPointerDown(pixel);
        Frames(1);
        engine::Input::InjectPointerUp(pixel);
        Frames(1);
    }

    // A lookup of a child the form's code uses found nothing.
    bool MissingChildLogged() const {
        return log->Contains("没有找到此节点") || log->Contains("没有找到此控件");
    }

    void UseCommon(const std::string& member, const Json& value) {
        Config::Instance()->data["Common"][member] = value;
    }
    void UseRewards(const std::vector<std::pair<int, int>>& goldAndWeight) {
        Json table = Json::array();
        for (auto [gold, weight] : goldAndWeight)
            table.push_back({{"gold", gold}, {"probability", weight}});
        UseCommon("rewardsProbability", table);
    }

    AdsManager* ads = nullptr;
    int won = 0;
    std::vector<int> goldPopUps;
    std::function<void()> onGoldPopUp;
    std::vector<int> refreshed;
    std::unique_ptr<engine::LogCapture> log;
};

}  // namespace endleveltest
