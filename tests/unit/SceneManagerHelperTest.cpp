/*
 * Switches scenes behind a waiting panel and checks every frame of the way: the helper starts a
 * held background load, moves its own displayed progress forward, and lets the new scene in when
 * that progress is full. Both tests share a fixture that registers two scenes, marked by one named
 * object apiece, so the objects alive tell which scene is loaded. Frames are stepped by hand on a
 * virtual clock, which makes frame counts repeatable. The panel's reference count is followed
 * beside the load: one while it runs, zero after it.
 */
#include <memory>
#include <string>

#include "FormsFixture.h"
#include "core/Config.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "screens/SceneManagerHelper.h"
#include "ui/UIManager.h"
#include "ui/WaitingPanel.h"

namespace {

class SceneManagerHelperTest : public formstest::FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        engine::World::RegisterScene("Before", [] { engine::GameObject::Create("fromBefore"); });
        engine::World::RegisterScene("After", [] { engine::GameObject::Create("fromAfter"); });
        engine::World::LoadScene("Before");
        clock = std::make_shared<engine::VirtualClock>();
        engine::Time::SetClock(clock);
    }
    void TearDown() override {
        // The delay sits in a shared Config instance, so it goes back to 0 here or the next test
        // would inherit it.
        Config::Instance()->displayWaitingPanelDelay = 0;
        engine::Time::SetClock(nullptr);
        FormsTest::TearDown();
    }
    static bool Exists(const std::string& name) {
        bool found = false;
        // The walk does not stop at a match; or-ing keeps an earlier hit when later objects have
        // other names.
        engine::World::ForEachObject(true,
                                     [&](engine::GameObject* go) { found |= go->name == name; });
        return found;
    }

    std::shared_ptr<engine::VirtualClock> clock;
};

TEST_F(SceneManagerHelperTest, SwitchesBehindTheWaitingPanelOnceTheLoadIsShownComplete) {
    // A delay makes the delayed show visible: the helper asks for it.
    Config::Instance()->displayWaitingPanelDelay = 1;
    UIManager* manager = UIManager::GetInstance();
    engine::Loop::Step(1);
    WaitingPanel* panel = manager->_waitingPanel.Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->reference, 0);

    SceneManagerHelper* helper = SceneManagerHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetGameObject()->name, "SceneManagerHelper");
    // The Ref turns false if the object is destroyed, which the raw helper pointer cannot show. It
    // is tested after the switch, before helper is used again.
    engine::Ref<engine::GameObject> helperObject(helper->GetGameObject());
    helper->StartLoadScene("After");

    EXPECT_EQ(helper->sceneName, "After");
    EXPECT_EQ(panel->reference, 1);
    EXPECT_EQ(panel->contentText, "加载中……");
    EXPECT_FALSE(panel->GetTransform()->Find("ImageLogo")->GetGameObject()->ActiveSelf());
    EXPECT_GT(panel->showTime, 0);
    ASSERT_NE(helper->async, nullptr);
    EXPECT_EQ(helper->async->SceneName(), "After");
    EXPECT_FALSE(helper->async->allowSceneActivation);

    int frames = 0;
    float lastShown = helper->currentProgress;
    // The limit of 600 frames turns a load that never activates into a failed assertion below
    // instead of an endless loop.
    while (engine::World::ActiveScene()->name == "Before" && frames < 600) {
        // Until the switch the panel stays up and the load waits.
        EXPECT_EQ(panel->reference, 1) << "frame " << frames;
        EXPECT_FALSE(helper->async->allowSceneActivation) << "frame " << frames;
        EXPECT_GE(helper->currentProgress, lastShown);
        lastShown = helper->currentProgress;
        EXPECT_TRUE(Exists("fromBefore"));
        engine::Loop::Step(1);
        ++frames;
    }
    ASSERT_EQ(engine::World::ActiveScene()->name, "After");
    // The helper's object came through the switch.
    ASSERT_TRUE(helperObject);
    EXPECT_EQ(SceneManagerHelper::Peek(), helper);
    // 0.05 a frame to 0.9, then 0.01 a frame to 1: some thirty frames.
    EXPECT_GE(frames, 28);
    // 0.9 / 0.05 is 18 frames and 0.1 / 0.01 is 10, which gives the lower bound of 28; the upper
    // bound leaves twelve frames of slack.
    EXPECT_LE(frames, 40);
    EXPECT_TRUE(Exists("fromAfter"));
    EXPECT_FALSE(Exists("fromBefore"));
    EXPECT_TRUE(helper->async->isDone);
    EXPECT_TRUE(helper->async->allowSceneActivation);
    EXPECT_GE(helper->currentProgress, 1);
    EXPECT_EQ(helper->targetProgress, 1);
    EXPECT_EQ(panel->reference, 0);

    // The panel goes at its next step.
    engine::Loop::Step(1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
}

TEST_F(SceneManagerHelperTest, AskingAgainStartsFromZero) {
    SceneManagerHelper* helper = SceneManagerHelper::Instance();
    helper->StartLoadScene("After");
    for (int i = 0; i < 120 && engine::World::ActiveScene()->name != "After"; ++i)
        engine::Loop::Step(1);
    ASSERT_EQ(engine::World::ActiveScene()->name, "After");
    ASSERT_EQ(SceneManagerHelper::Peek(), helper);
    helper->StartLoadScene("Before");
    // No frame has run since the call, so StartLoadScene itself must clear the full progress left
    // by the first load.
    EXPECT_EQ(helper->currentProgress, 0);
    EXPECT_EQ(helper->targetProgress, 0);
    EXPECT_EQ(UIManager::GetInstance()->_waitingPanel->reference, 1);
    for (int i = 0; i < 120 && engine::World::ActiveScene()->name != "Before"; ++i)
        engine::Loop::Step(1);
    EXPECT_EQ(engine::World::ActiveScene()->name, "Before");
    EXPECT_EQ(UIManager::GetInstance()->_waitingPanel->reference, 0);
}

}  // namespace
