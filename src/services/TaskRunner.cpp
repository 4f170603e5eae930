/*
 * Runs plain callables as engine tasks: at once, after a delay or at the end of a frame. The Queue
 * methods go through Enqueue instead, and a single RunQueue task awaits their routines one after
 * another. taskQueue and excutingQueue have to be reset together: a flag left set would keep
 * Enqueue from starting a new RunQueue.
 */
#include "services/TaskRunner.h"

#include <exception>
#include <string>

#include "engine/Log.h"

TaskRunner* TaskRunner::Instance() {
    if (TaskRunner* runner = instance.Get()) return runner;
    engine::GameObject* go = engine::GameObject::Create("TaskRunner");
    TaskRunner* runner = go->AddComponent<TaskRunner>();
    instance = engine::Ref<TaskRunner>(runner);
    engine::KeepAcrossScenes(go);
    return runner;
}

engine::Routine TaskRunner::RunNow(Task task) {
    if (!task) {
        co_await engine::NextFrame{};
        co_return;
    }
    try {
        task();
    } catch (const std::exception& e) {
        // Logged here, then rethrown so that the failure still reaches whatever runs the routine.
        engine::Log::Info(std::string("A task failed: ") + e.what());
        throw;
    } catch (...) {
        engine::Log::Info("A task failed");
        throw;
    }
}

engine::Routine TaskRunner::RunAtEndOfFrame(Task task) {
    co_await engine::EndOfFrame{};
    if (task) task();
}

engine::Routine TaskRunner::RunAfter(double delay, Task task) {
    co_await engine::WaitSeconds{delay};
    if (task) task();
}

engine::Routine TaskRunner::RunQueue() {
    while (!taskQueue.empty()) {
        engine::Routine next = std::move(taskQueue.front());
        // Popped before the wait, so routines added meanwhile line up behind it and the loop picks
        // them up in order.
        taskQueue.pop_front();
        co_await std::move(next);
    }
    excutingQueue = false;
}

engine::TaskHandle TaskRunner::ExcuteTask(Task task) {
    return StartTask(RunNow(std::move(task)));
}

engine::TaskHandle TaskRunner::WaitForEndOfFrame(Task task) {
    return StartTask(RunAtEndOfFrame(std::move(task)));
}

engine::TaskHandle TaskRunner::WaitForSeconds(float delay, Task task) {
    return StartTask(RunAfter(delay, std::move(task)));
}

void TaskRunner::Enqueue(engine::Routine routine) {
    taskQueue.push_back(std::move(routine));
    if (excutingQueue) return;
    excutingQueue = true;
    // On an inactive runner nothing starts; the next queueing tries again.
    if (!StartTask(RunQueue())) excutingQueue = false;
}

void TaskRunner::QueueWaitForSeconds(float delay, Task task) {
    Enqueue(RunAfter(delay, std::move(task)));
}

void TaskRunner::QueueWaitForEndOfFrame(Task task) {
    Enqueue(RunAtEndOfFrame(std::move(task)));
}

void TaskRunner::Stop(const engine::TaskHandle& handle) {
    if (handle) StopTask(handle);
}

void TaskRunner::StopAll() {
    StopAllTasks();
    taskQueue.clear();
    // The stopped RunQueue does not get to its own reset of the flag.
    excutingQueue = false;
}

void TaskRunner::OnDisable() {
    taskQueue.clear();
    excutingQueue = false;
}

void TaskRunner::OnDestroy() {
    // Another runner being destroyed leaves the registered one in place.
    if (instance.Weak().lock().get() == this) instance.Reset();
}
