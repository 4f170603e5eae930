/*
 * Starts coroutine tasks on a component and steps frames to see when each wait resumes and what
 * ends a task. A task runs up to its first wait inside StartTask, and the frame steps then carry
 * it on. Stopping it, disabling or destroying its object, or an exception all end it, which its
 * handle reports.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

class Host : public Component {
    PL_COMPONENT(Host)
};

class TaskTest : public EngineTest {
  protected:
    Host* host = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void Mark(const std::string& what) {
        log.push_back(what + "@" + std::to_string(Time::FrameCount()));
    }
};

TEST_F(TaskTest, EachWaitResumesInItsSlot) {
    // The captures live in the lambda object, not in the coroutine, so the lambda is kept in a
    // local that outlives the last step. Called as a temporary, it would leave the routine with a
    // dangling this after the first wait.
    auto body = [this]() -> Routine {
        Mark("first");
        co_await NextFrame{};
        Mark("frame");
        co_await EndOfFrame{};
        Mark("end");
        co_await WaitSeconds{0.5};
        Mark("half");
        co_await WaitUntil{[this] { return Time::FrameCount() >= 40; }};
        Mark("until");
    };
    host->StartTask(body());
    EXPECT_EQ(log, (std::vector<std::string>{"first@0"}));  // the first step runs at once
    Loop::Step(45);
    // 0.5 s after frame 1 is frame 31.
    EXPECT_EQ(log,
              (std::vector<std::string>{"first@0", "frame@1", "end@1", "half@31", "until@40"}));
}

TEST_F(TaskTest, NestedRoutinesRunInOrderWithoutDrift) {
    // The name is taken by value, so the coroutine keeps its own copy across the wait.
    auto wait = [this](double s, std::string name) -> Routine {
        co_await WaitSeconds{s};
        Mark(name);
    };
    auto outer = [&]() -> Routine {
        co_await wait(0.5, "a");
        co_await wait(0.5, "b");
        co_await wait(0.5, "c");
    };
    host->StartTask(outer());
    Loop::Step(100);
    // Each wait is 30 frames and starts in the frame where the one before ended, so no extra frame
    // creeps in between them.
    EXPECT_EQ(log, (std::vector<std::string>{"a@30", "b@60", "c@90"}));
}

TEST_F(TaskTest, HandleStopsAndReports) {
    bool ran = false;
    auto body = [&]() -> Routine {
        co_await WaitSeconds{2};
        ran = true;
    };
    TaskHandle c = host->StartTask(body());
    EXPECT_TRUE(c.IsRunning());
    Loop::Step(60);
    host->StopTask(c);
    EXPECT_FALSE(c.IsRunning());
    Loop::Step(120);
    EXPECT_FALSE(ran);
    host->StopTask(c);  // stopping again is harmless
}

TEST_F(TaskTest, StopWhenObjectDisabledOrDestroyed) {
    int ticks = 0;
    auto body = [&]() -> Routine {
        while (true) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    TaskHandle c = host->StartTask(body());
    Loop::Step(3);
    // One tick comes from StartTask itself and three from the frames.
    EXPECT_EQ(ticks, 4);
    host->GetGameObject()->SetActive(false);
    EXPECT_FALSE(c.IsRunning());
    Loop::Step(3);
    EXPECT_EQ(ticks, 4);
    // An inactive object cannot start tasks.
    EXPECT_FALSE(host->StartTask(body()).IsRunning());

    host->GetGameObject()->SetActive(true);
    TaskHandle d = host->StartTask(body());
    Destroy(host->GetGameObject());
    Loop::Step(2);
    EXPECT_FALSE(d.IsRunning());
}

TEST_F(TaskTest, FailingTaskEndsAlone) {
    int other = 0;
    auto bad = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    auto good = [&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            ++other;
            co_await NextFrame{};
        }
    };
    TaskHandle b = host->StartTask(bad());
    host->StartTask(good());
    Loop::Step(5);
    EXPECT_FALSE(b.IsRunning());
    // The first count happens in StartTask and the next two in frames 1 and 2, untouched by the
    // exception thrown in frame 1.
    EXPECT_EQ(other, 3);
}

TEST_F(TaskTest, TaskMayStopItselfFromInside) {
    TaskHandle self;
    int steps = 0;
    auto body = [&]() -> Routine {
        while (true) {
            ++steps;
            // The first pass runs inside StartTask, before self is assigned, so the stop waits for
            // the second pass, when the handle is valid. The body then goes on to its next wait
            // and is not resumed, which leaves steps at 2.
            if (steps == 2) Scheduler::Stop(self);
            co_await NextFrame{};
        }
    };
    self = host->StartTask(body());
    Loop::Step(5);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.IsRunning());
}

}  // namespace
