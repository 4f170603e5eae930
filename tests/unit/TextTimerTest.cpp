/*
 * Drives a TextTimer and the Text label it writes to through hand-stepped frames, so that
 * countdown results depend on a virtual clock and not on how fast the test runs. The fixture puts
 * both components on one object and counts the end and update callbacks. Tests set or start a
 * time, run frames, then compare the label, the counters and the time left. Frame-time counting
 * and wall-clock counting are checked separately because they treat a pause differently.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/widgets/Text.h"
#include "services/TextTimer.h"

namespace {

class TextTimerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        clock = std::make_shared<engine::VirtualClock>();
        engine::Time::SetClock(clock);
        auto* go = engine::GameObject::Create("Time", true);
        label = go->AddComponent<engine::Text>();
        timer = go->AddComponent<TextTimer>();
        timer->setCallback([this] { ++ended; });
        timer->setUpdataCallback([this] { ++updates; });
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Time::SetClock(nullptr);
    }
    // Frames of 1/60 s, the wall clock moving with them as in a headless run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the step, so the frame already sees the new wall time.
            clock->Advance(engine::Loop::FIXED_DT);
            engine::Loop::Step(1);
        }
    }
    // getTime() counts 10000 units to a second: 40 s reads as 400000.
    double SecondsLeft() const { return timer->getTime() / 10000.0; }

    std::shared_ptr<engine::VirtualClock> clock;
    engine::Text* label = nullptr;
    TextTimer* timer = nullptr;
    int ended = 0;
    int updates = 0;
};

TEST_F(TextTimerTest, LabelShowsMinutesAndSeconds) {
    struct Case {
        int seconds;
        std::string format, shown;
    };
    // Hours are dropped, not carried into the minutes: 61 * 60 s is 1 h 1 min 0 s and shows
    // "01:00".
    for (const auto& c : std::vector<Case>{{40, "{0}:{1}", "00:40"},
                                           {90, "{0}:{1}", "01:30"},
                                           {61 * 60, "{0}:{1}", "01:00"},
                                           {59, "{0}:{1}", "00:59"},
                                           {30, "{1}", "30"},
                                           {125, "{0}m{1}s", "02m05s"}}) {
        timer->setFormat(c.format);
        timer->setTimeBySeconds(c.seconds);
        EXPECT_EQ(label->text, c.shown) << c.seconds;
    }
    timer->setTextShow(false);
    timer->setTimeBySeconds(40);
    EXPECT_EQ(label->text, "");
}

TEST_F(TextTimerTest, SetTimeWithoutStartDoesNotCount) {
    timer->setTimeBySeconds(40);
    Frames(120);
    EXPECT_EQ(label->text, "00:40");
    EXPECT_DOUBLE_EQ(SecondsLeft(), 40.0);
    EXPECT_EQ(updates, 0);
}

TEST_F(TextTimerTest, ZeroSecondsNeverFires) {
    timer->startTimingBySeconds(0);
    Frames(30);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(updates, 0);
}

TEST_F(TextTimerTest, EndCallbackFiresOnceWhenTheFrameTimeRunsOut) {
    timer->startTimingBySeconds(1);
    // 60 frames of 1/60 s step 166666 ticks each: 40 ticks are still left.
    Frames(60);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(label->text, "00:00");
    Frames(1);
    EXPECT_EQ(ended, 1);
    // The frame that ends the countdown also reports an update, hence 60 + 1.
    EXPECT_EQ(updates, 61);
    Frames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(updates, 61);
}

TEST_F(TextTimerTest, TimeScaleMultipliesTheStep) {
    timer->setTimeScale(2);
    timer->startTimingBySeconds(1);
    // At double speed 30 frames use up one second except for the rounding remainder, so it takes
    // the 31st to end it.
    Frames(30);
    EXPECT_EQ(ended, 0);
    Frames(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(TextTimerTest, LabelShowsTheTimeAtTheStartOfTheFrame) {
    timer->startTimingBySeconds(3);
    Frames(60);
    // The 60th frame showed what remained before its own step.
    EXPECT_EQ(label->text, "00:02");
    EXPECT_NEAR(SecondsLeft(), 2.0, 0.001);
}

TEST_F(TextTimerTest, PauseAndResumeInFrameTime) {
    timer->startTimingBySeconds(10);
    Frames(60);
    timer->stopTiming();
    float left = timer->getTime();
    Frames(120);
    EXPECT_FLOAT_EQ(timer->getTime(), left);
    timer->startTiming();
    Frames(60);
    // The 120 paused frames do not count: 10 s less 60 + 60 frames leaves 8 s.
    EXPECT_NEAR(SecondsLeft(), 8.0, 0.001);
    EXPECT_EQ(label->text, "00:08");
}

TEST_F(TextTimerTest, RealTimeFollowsTheWallClockAcrossAPause) {
    timer->setReal(true);
    timer->startTimingBySeconds(10);
    Frames(180);
    timer->stopTiming();
    Frames(120);
    timer->startTiming();
    Frames(1);
    // The wall clock runs on through the pause, so all 180 + 120 + 1 = 301 frames count and about
    // 4.98 s remain.
    EXPECT_NEAR(SecondsLeft(), 10.0 - 301.0 / 60.0, 0.001);
}

TEST_F(TextTimerTest, AbsoluteTargetInWholeSeconds) {
    long now = static_cast<long>(clock->NowTicks() / engine::TICKS_PER_SECOND);
    // With an argument, startTiming takes an absolute second and starts; setTime below takes one
    // too but leaves the timer stopped.
    timer->startTiming(now + 75);
    EXPECT_EQ(label->text, "01:15");
    EXPECT_TRUE(timer->_timing);
    timer->stopTiming();
    timer->setTime(now + 5);
    EXPECT_FALSE(timer->_timing);
    EXPECT_EQ(label->text, "00:05");
}

TEST_F(TextTimerTest, InactiveObjectStandsStill) {
    timer->startTimingBySeconds(5);
    timer->GetGameObject()->SetActive(false);
    Frames(120);
    EXPECT_DOUBLE_EQ(SecondsLeft(), 5.0);
    EXPECT_EQ(updates, 0);
}

}  // namespace
