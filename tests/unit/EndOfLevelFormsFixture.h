#pragma once

// The end-of-level pop-ups on the built asset tree: a game screen's world (see
// FormScreensFixture.h) with a bridge object on the desktop stand-in, which
// writes down every native request; the gold pop-up hook, the REFRESH_RES
// messages and the won-level count recorded; and a button's click run directly.

#include <memory>
#include <string>
#include <vector>

#include "FormScreensFixture.h"
#include "NativeReset.h"
#include "core/MessageCenter.h"
#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Text.h"
#include "progress/ProgressHooks.h"
#include "screens/WinUI.h"
#include "services/PlatformHelper.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeBridge.h"
#include "services/native/NativeCallbacks.h"
#include "ui/UIManager.h"

namespace endleveltest {

using engine::Json;

class EndOfLevelTest : public gametest::FormScreensTest {
  protected:
    void SetUp() override {
        FormScreensTest::SetUp();
        ForgetNativeSide();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        progress::hooks.openGetGoldUI = [this](int value) {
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
        FormScreensTest::TearDown();
        ForgetNativeSide();
    }

    static Names Requests() { return DesktopBridge::Requests(); }

    // Runs the button's click, whether or not it can be reached on screen.
    static void Click(const UIBase& form, const std::string& path) {
        engine::Transform* child = Child(form, path);
        ASSERT_NE(child, nullptr) << path;
        auto* button = child->GetGameObject()->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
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
    // The run's count of won levels, which the win form reads and resets.
    int& won = progress::gameNum;
    std::vector<int> goldPopUps;
    std::function<void()> onGoldPopUp;
    std::vector<int> refreshed;
    std::unique_ptr<engine::LogCapture> log;
};

}  // namespace endleveltest
