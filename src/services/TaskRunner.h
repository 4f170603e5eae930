#pragma once

#include <deque>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Tasks.h"

// Runs small pieces of work later, on an object of its own that survives scene
// changes. Every started task has a handle that stops it.
class TaskRunner : public engine::Component {
    PL_COMPONENT(TaskRunner)

  public:
    using Task = std::function<void()>;

    static inline engine::Ref<TaskRunner> instance;
    bool excutingQueue = false;
    std::deque<engine::Routine> taskQueue;  // waiting to run one after another

    TaskRunner() = default;
    // A copy starts idle with an empty queue.
    TaskRunner(const TaskRunner& other) : engine::Component(other) {}

    // The runner; made (with its object) when there is none.
    static TaskRunner* Instance();

    // Runs the task before returning (no task: the handle lasts one frame). A
    // task that throws is logged and ends.
    engine::TaskHandle ExcuteTask(Task task);
    // Runs the task at the end of the current frame.
    engine::TaskHandle WaitForEndOfFrame(Task task);
    // Runs the task after delay seconds of game time.
    engine::TaskHandle WaitForSeconds(float delay, Task task);
    // Queued tasks run strictly one after another in the order queued.
    void QueueWaitForSeconds(float delay, Task task);
    void QueueWaitForEndOfFrame(Task task);
    // A missing or finished handle is ignored.
    void Stop(const engine::TaskHandle& handle);
    void StopAll();

  protected:
    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::Routine RunNow(Task task);
    engine::Routine RunAtEndOfFrame(Task task);
    engine::Routine RunAfter(double delay, Task task);
    engine::Routine RunQueue();
    void Enqueue(engine::Routine routine);
};
