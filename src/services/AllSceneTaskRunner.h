#pragma once

#include <functional>

#include "core/Singleton.h"
#include "engine/Tasks.h"

// A smaller runner of step-wise tasks that lives for the whole run.
class AllSceneTaskRunner : public PersistentSingleton<AllSceneTaskRunner> {
    PL_COMPONENT(AllSceneTaskRunner)

  public:
    using Task = std::function<void()>;

    engine::TaskHandle ExcuteTask(engine::Routine routine) { return StartTask(std::move(routine)); }
    // Waits the seconds, then runs the task.
    engine::TaskHandle WaitForAWhile(Task task, float seconds) {
        return StartTask(RunAfter(std::move(task), seconds));
    }
    void Stop(const engine::TaskHandle& handle) {
        if (handle) StopTask(handle);
    }

  private:
    static engine::Routine RunAfter(Task task, double seconds) {
        co_await engine::WaitSeconds{seconds};
        if (task) task();
    }
};
