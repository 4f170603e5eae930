/*
 * Runs tasks through two task runners: at once, at the end of a frame, after a delay, or queued
 * one behind another. The tests step frames by hand and compare counters, call order or frame
 * numbers, with sixty frames making one second. Handles returned by the runner tell whether a task
 * still runs and can stop it. The queue's state, a list and a running flag, is read directly to
 * see that stopping or disabling clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/AllSceneTaskRunner.h"
#include "services/TaskRunner.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

class TaskRunnerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::RegisterScene("A", [] {});
        engine::World::RegisterScene("B", [] {});
        engine::World::LoadScene("A");
    }
    // The frame in which each task ran.
    std::vector<int> frames;
    void Mark() { frames.push_back(static_cast<int>(engine::Time::FrameCount())); }
};

TEST_F(TaskRunnerTest, InstanceIsMadeOnceAndSurvivesSceneChanges) {
    TaskRunner* runner = TaskRunner::Instance();
    EXPECT_EQ(TaskRunner::Instance(), runner);
    engine::World::LoadScene("B");
    engine::Loop::Step(1);
    EXPECT_EQ(TaskRunner::Instance(), runner);
    // Destroying the runner's object also empties the static reference, so the next Instance call
    // has to make a new runner.
    engine::Destroy(runner->GetGameObject());
    engine::Loop::Step(1);
    EXPECT_EQ(TaskRunner::instance.Get(), nullptr);
    EXPECT_NE(TaskRunner::Instance(), nullptr);
}

TEST_F(TaskRunnerTest, ImmediateTaskRunsBeforeExcuteTaskReturns) {
    bool ran = false;
    TaskRunner::Instance()->ExcuteTask([&] { ran = true; });
    EXPECT_TRUE(ran);

    // Without a task the handle lives for one frame.
    auto handle = TaskRunner::Instance()->ExcuteTask(nullptr);
    EXPECT_TRUE(handle.IsRunning());
    engine::Loop::Step(1);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskRunnerTest, FailingImmediateTaskIsLoggedAndEnds) {
    // The failure is expected, so its message is kept off stderr; the capture still sees it. The
    // setting is shared and is turned on again at the end.
    engine::Log::SetEchoToStderr(false);
    LogCapture capture;
    auto handle = TaskRunner::Instance()->ExcuteTask([] { throw std::runtime_error("boom"); });
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(capture.Contains(LogLevel::INFO, "boom"));
    bool later = false;
    // A later task shows that the failure did not harm the runner: 0.1 s is 6 frames, well within
    // the 10 stepped.
    TaskRunner::Instance()->WaitForSeconds(0.1f, [&] { later = true; });
    engine::Loop::Step(10);
    EXPECT_TRUE(later);
    engine::Log::SetEchoToStderr(true);
}

TEST_F(TaskRunnerTest, EndOfFrameTaskRunsAfterTheFramesWork) {
    std::vector<std::string> order;
    int draw = engine::Loop::AddSystem(engine::FrameSlot::DRAW, [&] { order.push_back("draw"); });
    TaskRunner::Instance()->WaitForEndOfFrame([&] { order.push_back("task"); });
    EXPECT_TRUE(order.empty());
    engine::Loop::Step(1);
    // The system holds a reference to the local order list, so it must be removed before the test
    // returns.
    engine::Loop::RemoveSystem(draw);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "draw");
    EXPECT_EQ(order[1], "task");
}

TEST_F(TaskRunnerTest, DelayedTasksRunTogetherAndStopWorks) {
    TaskRunner* runner = TaskRunner::Instance();
    int a = 0, b = 0, stopped = 0;
    runner->WaitForSeconds(1, [&] { ++a; });
    runner->WaitForSeconds(1, [&] { ++b; });
    auto handle = runner->WaitForSeconds(2, [&] { ++stopped; });
    // One second is 60 frames: nothing may run in the first 59, and both tasks run in the next.
    engine::Loop::Step(59);
    EXPECT_EQ(a + b, 0);
    engine::Loop::Step(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    runner->Stop(handle);
    // The stopped task was due at frame 120; these steps go on to frame 180, far enough to notice
    // it running.
    engine::Loop::Step(120);
    EXPECT_EQ(stopped, 0);

    // Stopping a finished or an empty handle does nothing.
    auto done = runner->WaitForSeconds(0, [&] { ++a; });
    engine::Loop::Step(1);
    runner->Stop(done);
    runner->Stop(engine::TaskHandle{});
    EXPECT_EQ(a, 2);
}

TEST_F(TaskRunnerTest, QueuedTasksRunOneAfterAnother) {
    TaskRunner* runner = TaskRunner::Instance();
    // Each wait starts when the task before it has run. Started together, all three would run in
    // frame 30.
    for (int i = 0; i < 3; ++i) runner->QueueWaitForSeconds(0.5f, [this] { Mark(); });
    EXPECT_TRUE(runner->excutingQueue);
    engine::Loop::Step(100);
    EXPECT_EQ(frames, (std::vector<int>{30, 60, 90}));  // 0.5, 1.0 and 1.5 s
    EXPECT_FALSE(runner->excutingQueue);

    // After the queue ran empty a new task starts it again.
    frames.clear();
    // 100 frames have passed, so the end-of-frame task runs in frame 101 and the half second
    // behind it ends at 101 + 30 = 131.
    runner->QueueWaitForEndOfFrame([this] { Mark(); });
    runner->QueueWaitForSeconds(0.5f, [this] { Mark(); });
    engine::Loop::Step(40);
    EXPECT_EQ(frames, (std::vector<int>{101, 131}));
}

TEST_F(TaskRunnerTest, StopAllAndDisablingDropTheQueue) {
    TaskRunner* runner = TaskRunner::Instance();
    int ran = 0;
    runner->QueueWaitForSeconds(0.5f, [&] { ++ran; });
    runner->QueueWaitForSeconds(0.5f, [&] { ++ran; });
    runner->WaitForSeconds(0.5f, [&] { ++ran; });
    // This drops the waiting queue as well as the separate delayed task, so none of the three may
    // run in the next two seconds.
    runner->StopAll();
    EXPECT_FALSE(runner->excutingQueue);
    EXPECT_TRUE(runner->taskQueue.empty());
    engine::Loop::Step(120);
    EXPECT_EQ(ran, 0);

    runner->QueueWaitForSeconds(0.5f, [&] { ++ran; });
    runner->QueueWaitForSeconds(0.5f, [&] { ++ran; });
    runner->GetGameObject()->SetActive(false);
    EXPECT_TRUE(runner->taskQueue.empty());
    EXPECT_FALSE(runner->excutingQueue);
    // Enabling the object again does not bring the dropped tasks back; a newly queued one must
    // still run, in about 30 frames.
    runner->GetGameObject()->SetActive(true);
    engine::Loop::Step(120);
    EXPECT_EQ(ran, 0);
    runner->QueueWaitForSeconds(0.5f, [&] { ++ran; });
    engine::Loop::Step(31);
    EXPECT_EQ(ran, 1);
}

TEST_F(TaskRunnerTest, AllSceneTaskRunnerWaitsAndStops) {
    AllSceneTaskRunner* runner = AllSceneTaskRunner::Instance();
    int ran = 0;
    runner->WaitForAWhile([&] { ++ran; }, 0.5f);
    // Adding 10 tells the tasks apart: a final 1 means just the first ran, 11 would mean both.
    auto stopped = runner->WaitForAWhile([&] { ran += 10; }, 0.5f);
    runner->Stop(stopped);
    runner->Stop(engine::TaskHandle{});
    bool immediate = false;
    runner->ExcuteTask(engine::Routine::FromFunction([&] { immediate = true; }));
    EXPECT_TRUE(immediate);
    engine::Loop::Step(30);
    EXPECT_EQ(ran, 1);
}

}  // namespace
