// The desktop stand-in for the native side: its record of requests and its
// answers to a rewarded video.
#include <gtest/gtest.h>

#include <string>

#include "NativeFixture.h"
#include "engine/Camera.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "services/AudioManager.h"
#include "services/native/DesktopVideoOverlay.h"

namespace {

using Mode = DesktopBridge::Mode;

class DesktopBridgeTest : public NativeTest {
  protected:
    // How many times the reward ran.
    int paid = 0;
    void AskForVideo() {
        ads->ShowVideo([this] { ++paid; });
    }
    static engine::GameObject* OverlayObject() {
        DesktopVideoOverlay* overlay = DesktopVideoOverlay::current.Get();
        return overlay ? overlay->GetGameObject() : nullptr;
    }
    static std::string Countdown() {
        DesktopVideoOverlay* overlay = DesktopVideoOverlay::current.Get();
        engine::Text* label = overlay ? overlay->countdownLabel.Get() : nullptr;
        return label ? label->text : "";
    }
    // The graphic drawn last, which is also the first to catch a press.
    static engine::Graphic* Topmost() {
        auto graphics = engine::Canvas::CollectGraphicsInDrawOrder();
        return graphics.empty() ? nullptr : graphics.back();
    }
    // A form canvas as the forms manager sets one up: a high order and a
    // camera drawn late, with a button-sized image on it.
    static void AddFormCanvas() {
        auto* go = engine::GameObject::Create("UICanvas", true);
        go->GetAnchoredRect()->sizeDelta = {1080, 1920};
        auto* camera = go->AddComponent<engine::Camera>();
        camera->depth = 100;
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->sortingOrder = 450;
        canvas->worldCamera = engine::Ref<engine::Camera>(camera);
        auto* button = engine::GameObject::Create("Button", true);
        button->GetTransform()->SetParent(go->GetTransform(), false);
        button->AddComponent<engine::Image>();
    }
};

TEST_F(DesktopBridgeTest, ModesAreReadByName) {
    struct Case {
        const char* text;
        bool known;
        Mode mode;
    };
    const Case cases[] = {{"manual", true, Mode::MANUAL}, {"simulate", true, Mode::SIMULATE},
                          {"off", true, Mode::OFF},       {"Simulate", false, Mode::OFF},
                          {"", false, Mode::OFF},         {"auto", false, Mode::OFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Mode mode = Mode::OFF;
        EXPECT_EQ(DesktopBridge::ParseMode(c.text, mode), c.known);
        EXPECT_EQ(mode, c.mode);
        if (c.known) {
            EXPECT_STREQ(DesktopBridge::ModeName(mode), c.text);
        }
    }
}

TEST_F(DesktopBridgeTest, RecordsEveryRequestOldestFirstWithoutTheFetch) {
    ads->ShowBanner();
    ads->ShowInsertVideo();
    ads->ShowNative();
    AskForVideo();
    ads->CloseNative();
    ads->More("pkg");
    ads->GetChannel();
    EXPECT_EQ(DesktopBridge::Requests(),
              (Methods{"ShowBanner", "OnInsertScreen", "ShowNative", "showRewardedVideo",
                       "CloseNative", "More", "getChannel"}));
}

TEST_F(DesktopBridgeTest, ManualAndOffNeverAnswerByThemselves) {
    for (Mode mode : {Mode::MANUAL, Mode::OFF}) {
        SCOPED_TRACE(DesktopBridge::ModeName(mode));
        DesktopBridge::SetMode(mode);
        paid = 0;
        AskForVideo();
        engine::Loop::Step(60 * 10);
        EXPECT_EQ(paid, 0);
        EXPECT_EQ(OverlayObject(), nullptr);
        EXPECT_EQ(NativeCallbacks::Pending(), 0u);
    }
}

TEST_F(DesktopBridgeTest, SimulatedVideoCoversTheGameForThreeSecondsThenPays) {
    AddFormCanvas();
    DesktopBridge::SetMode(Mode::SIMULATE);
    AskForVideo();
    engine::GameObject* overlay = OverlayObject();
    ASSERT_NE(overlay, nullptr);
    engine::Ref<engine::GameObject> overlayRef(overlay);
    EXPECT_EQ(Countdown(), "3");

    // Over everything, the forms' canvas included, and it catches presses.
    engine::Loop::Step(1);
    engine::Graphic* top = Topmost();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->GetTransform()->IsChildOf(overlay->GetTransform()));
    auto* dim =
        overlay->GetTransform()->Find("Dim")->GetGameObject()->GetComponent<engine::Image>();
    EXPECT_TRUE(dim->raycastTarget);
    // A video is opaque and fills the screen: nothing of the game shows through.
    EXPECT_EQ(dim->color.a, 1.0f);
    auto* rect = overlay->GetTransform()->Find("Dim")->GetGameObject()->GetAnchoredRect();
    EXPECT_EQ(rect->anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax, (engine::Vector2{1, 1}));
    auto* screen =
        overlay->GetTransform()->Find("Screen")->GetGameObject()->GetComponent<engine::Image>();
    EXPECT_EQ(screen->color.a, 1.0f);

    engine::Loop::Step(60);  // 61 frames in
    EXPECT_EQ(Countdown(), "2");
    engine::Loop::Step(60);
    EXPECT_EQ(Countdown(), "1");
    engine::Loop::Step(179 - 121);
    EXPECT_TRUE(overlayRef);
    EXPECT_TRUE(overlay->ActiveInHierarchy());
    EXPECT_EQ(paid, 0);

    engine::Loop::Step(3);
    EXPECT_FALSE(overlayRef);
    EXPECT_FALSE(DesktopVideoOverlay::current);
    EXPECT_EQ(paid, 1);
    engine::Loop::Step(60 * 5);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"showRewardedVideo"}));
}

// A video has its own sound: the game's music holds while it plays and goes
// on when it ends.
TEST_F(DesktopBridgeTest, SimulatedVideoHoldsTheMusicUntilItEnds) {
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    DesktopBridge::SetMode(Mode::SIMULATE);
    EXPECT_FALSE(audio->IsMusicPaused());
    AskForVideo();
    EXPECT_TRUE(audio->IsMusicPaused());
    engine::Loop::Step(90);
    EXPECT_TRUE(audio->IsMusicPaused());
    engine::Loop::Step(95);
    EXPECT_EQ(OverlayObject(), nullptr);
    EXPECT_FALSE(audio->IsMusicPaused());
    EXPECT_EQ(paid, 1);
    engine::Destroy(audio->GetGameObject());
    engine::Loop::Step(1);
}

TEST_F(DesktopBridgeTest, OneSimulatedVideoAtATime) {
    DesktopBridge::SetMode(Mode::SIMULATE);
    AskForVideo();
    engine::GameObject* first = OverlayObject();
    engine::Loop::Step(90);
    AskForVideo();
    EXPECT_EQ(OverlayObject(), first);
    // The video on screen ends at its own time and pays the reward stored last.
    engine::Loop::Step(95);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(OverlayObject(), nullptr);
}

TEST_F(DesktopBridgeTest, SimulatedVideoPlaysOnAcrossASceneChange) {
    DesktopBridge::SetMode(Mode::SIMULATE);
    AskForVideo();
    engine::Ref<engine::GameObject> overlay(OverlayObject());
    engine::World::LoadScene("Other");
    engine::Loop::Step(2);
    EXPECT_TRUE(overlay);
}

}  // namespace
