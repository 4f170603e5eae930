#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/CoroutineSupport.h"
#include "engine/Ref.h"

namespace engine {

// What a step-wise task waits for between two steps.
enum class WaitKind { NONE, NEXT_FRAME, END_OF_FRAME, SECONDS, ROUTINE, UNTIL };

class Routine;

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    double seconds = 0;
};
struct WaitUntil {
    std::function<bool()> condition;
};

// A step-wise task written as a C++ coroutine:
//   Routine Blink() { while (true) { Toggle(); co_await WaitSeconds{0.5}; } }
// Inside one, `co_await NextFrame{}`, `co_await EndOfFrame{}`,
// `co_await WaitSeconds{s}`, `co_await WaitUntil{f}` and `co_await OtherRoutine()`
// (runs it nested and waits until it has finished).
class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::NONE;
        double seconds = 0;
        std::function<bool()> until;
        std::shared_ptr<Routine> nested;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NEXT_FRAME;
            return {};
        }
        std::suspend_always await_transform(EndOfFrame) {
            wait = WaitKind::END_OF_FRAME;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) {
            wait = WaitKind::SECONDS;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            wait = WaitKind::UNTIL;
            until = std::move(w.condition);
            return {};
        }
        std::suspend_always await_transform(Routine routine);
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }
    promise_type& Promise() { return handle.promise(); }
    void Resume() { handle.resume(); }

    // A routine that runs one function and ends.
    static Routine FromFunction(std::function<void()> work);

  private:
    std::coroutine_handle<promise_type> handle;
};

inline std::suspend_always Routine::promise_type::await_transform(Routine routine) {
    wait = WaitKind::ROUTINE;
    nested = std::make_shared<Routine>(std::move(routine));
    return {};
}

struct TaskState;

// Handle of a started step-wise task; reads as finished once it ended or was stopped.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskState> s) : state(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return !state.expired(); }
    bool operator==(const TaskHandle& other) const {
        return !state.owner_before(other.state) && !other.state.owner_before(state);
    }
    const std::weak_ptr<TaskState>& State() const { return state; }

  private:
    std::weak_ptr<TaskState> state;
};

// Drives every running step-wise task. Tasks are resumed in the order they
// were started.
class Scheduler {
  public:
    // Starts a task owned by an object of the tree, in practice a component
    // (or by nobody when owner is null); the task ends once its owner is gone.
    static TaskHandle Start(Object* owner, Routine routine);
    static void Stop(const TaskHandle& coroutine);
    static void StopAllOf(const Object* owner);
    static void StopAll();
    // The task slot of a frame (after Update): frame and seconds waits.
    static void TickFrame();
    // The end-of-frame slot (after drawing).
    static void TickEndOfFrame();
    static int RunningCount();
};

}  // namespace engine
