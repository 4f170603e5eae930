/*
 * Runs coroutines one step at a time. Start lists a task and takes its first step at once; Step
 * resumes the coroutine and records what it waits for, and Tick steps the listed tasks whose wait
 * is over. A nested routine becomes a child task, and Finish takes an ended task off the list and
 * resumes the parent waiting for it. They share one list in the engine context, which can change
 * during a step.
 */
#include "engine/Tasks.h"

#include <algorithm>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

struct TaskState {
    std::shared_ptr<Routine> routine;
    Ref<Object> owner;
    // Tells a task started without an owner from one whose owner has gone; owner reads as null in
    // both cases.
    bool hasOwner = false;
    bool finished = false;
    // True while the coroutine itself executes. Finish then leaves its destruction to Step, and
    // Tick passes over it.
    bool running = false;
    WaitKind wait = WaitKind::NONE;
    double resumeAt = 0;
    int64_t waitFrame = 0;
    std::function<bool()> until;
    std::shared_ptr<TaskState> child;
    // Weak, since the parent already holds the child and a strong pointer back would keep both
    // alive.
    std::weak_ptr<TaskState> parent;
};

namespace {

struct TaskList {
    std::vector<std::shared_ptr<TaskState>> running;
};

std::vector<std::shared_ptr<TaskState>>& Running() {
    return EngineContext::Get<TaskList>(EngineContext::Part::TASKS).running;
}

void Finish(const std::shared_ptr<TaskState>& state);

bool OwnerGone(const TaskState& state) {
    return state.hasOwner && !state.owner.Get();
}

// Runs one step and records what the task waits for next.
void Step(const std::shared_ptr<TaskState>& state) {
    if (state->finished) return;
    if (OwnerGone(*state)) {
        Finish(state);
        return;
    }
    state->running = true;
    state->routine->Resume();
    state->running = false;
    if (state->finished) {
        // Stopped from inside its own step.
        state->routine.reset();
        return;
    }
    auto& promise = state->routine->Promise();
    // A failure in a nested routine is logged and ends only that routine; the parent goes on as
    // after a normal end.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Step-wise task failed: ") + e.what());
        } catch (...) {
            Log::Error("Step-wise task failed");
        }
        Finish(state);
        return;
    }
    if (state->routine->Done()) {
        Finish(state);
        return;
    }
    state->wait = promise.wait;
    state->waitFrame = Time::FrameCount();
    promise.wait = WaitKind::NONE;
    switch (state->wait) {
        case WaitKind::SECONDS:
            state->resumeAt = Time::GameTime() + promise.seconds;
            break;
        case WaitKind::UNTIL:
            state->until = std::move(promise.until);
            break;
        case WaitKind::ROUTINE: {
            auto child = std::make_shared<TaskState>();
            child->routine = std::move(promise.nested);
            child->owner = state->owner;
            child->hasOwner = state->hasOwner;
            child->parent = state;
            state->child = child;
            Running().push_back(child);
            // The child may end within this call, and Finish then steps the parent again from
            // inside its own Step. So wait and child must be set before it, and state is not
            // touched after it.
            Step(child);
            break;
        }
        case WaitKind::NEXT_FRAME:
        case WaitKind::END_OF_FRAME:
            break;
        case WaitKind::NONE:
            // A bare suspension waits one frame.
            state->wait = WaitKind::NEXT_FRAME;
            break;
    }
}

void Finish(const std::shared_ptr<TaskState>& state) {
    if (state->finished) return;
    state->finished = true;
    if (state->child) {
        auto child = state->child;
        state->child.reset();
        child->parent.reset();
        Finish(child);
    }
    if (!state->running) state->routine.reset();
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), state), running.end());
    // A parent waiting on this task goes on at once.
    if (auto parent = state->parent.lock()) {
        parent->child.reset();
        if (!parent->finished && parent->wait == WaitKind::ROUTINE) Step(parent);
    }
}

void Tick(bool endOfFrame) {
    // A copy, because a step can start or end tasks and so change the list. Tasks started during
    // the pass are first visited in the next one.
    auto snapshot = Running();
    int64_t frame = Time::FrameCount();
    double now = Time::GameTime();
    for (auto& state : snapshot) {
        if (state->finished || state->running) continue;
        if (OwnerGone(*state)) {
            Finish(state);
            continue;
        }
        bool ready = false;
        switch (state->wait) {
            case WaitKind::NEXT_FRAME:
                ready = !endOfFrame && frame > state->waitFrame;
                break;
            case WaitKind::SECONDS:
                // A wait of 0.5 s begun at game time 2.0 is over at 2.5, with 1e-9 allowed for
                // rounding, but never in the frame it began, even for 0 seconds.
                ready = !endOfFrame && frame > state->waitFrame && now + 1e-9 >= state->resumeAt;
                break;
            case WaitKind::UNTIL:
                ready = !endOfFrame && frame > state->waitFrame && state->until && state->until();
                break;
            case WaitKind::END_OF_FRAME:
                ready = endOfFrame;
                break;
            // A task waiting for a nested routine is resumed by Finish, not here.
            default:
                break;
        }
        if (ready) Step(state);
    }
}

}  // namespace

namespace detail {
EngineContext::PartState TasksPart() {
    // At shutdown the tasks go quietly, while every other part still exists:
    // no waiting parent goes on.
    return EngineContext::Make<TaskList>([] { Running().clear(); });
}
}  // namespace detail

// The function is a parameter and so lives in the coroutine frame until the first step calls it;
// creating the routine runs nothing.
Routine Routine::FromFunction(std::function<void()> work) {
    work();
    co_return;
}

bool TaskHandle::IsRunning() const {
    auto s = state.lock();
    return s && !s->finished;
}

TaskHandle Scheduler::Start(Object* owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto state = std::make_shared<TaskState>();
    state->routine = std::make_shared<Routine>(std::move(routine));
    if (owner) {
        state->owner = Ref<Object>(owner);
        state->hasOwner = true;
    }
    Running().push_back(state);
    TaskHandle handle(state);
    Step(state);
    return handle;
}

void Scheduler::Stop(const TaskHandle& coroutine) {
    if (auto s = coroutine.State().lock()) {
        s->parent.reset();
        Finish(s);
    }
}

void Scheduler::StopAllOf(const Object* owner) {
    if (!owner) return;
    auto snapshot = Running();
    // A parent stands before its nested child in the list, so it finishes first and the child's
    // end does not resume it. Tasks whose owner has expired are finished too, whoever it was.
    for (auto& state : snapshot) {
        if (!state->hasOwner) continue;
        auto locked = state->owner.Weak().lock();
        if (locked.get() == owner || !locked) Finish(state);
    }
}

void Scheduler::StopAll() {
    auto snapshot = Running();
    for (auto& state : snapshot) {
        state->parent.reset();
        Finish(state);
    }
    Running().clear();
}

void Scheduler::TickFrame() {
    Tick(false);
}
void Scheduler::TickEndOfFrame() {
    Tick(true);
}
// Nested routines count as well: a task waiting for one adds two.
int Scheduler::RunningCount() {
    return static_cast<int>(Running().size());
}

}  // namespace engine
