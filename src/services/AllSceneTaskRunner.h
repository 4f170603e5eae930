#pragma once

#include <functional>

#include "core/Singleton.h"
#include "engine/Coroutine.h"

// A smaller runner of step-wise tasks that lives for the whole run.
class AllSceneTaskRunner : public PersistentSingleton<AllSceneTaskRunner> {
    PL_COMPONENT(AllSceneTaskRunner)

  public:
    using Task = std::function<void()>;

    engine::Coroutine ExcuteTask(engine::Routine routine) {
        return StartCoroutine(std::move(routine));
    }
    // Waits the seconds, then runs the task.
    engine::Coroutine WaitForAWhile(Task task, float seconds) {
        return StartCoroutine(RunAfter(std::move(task), seconds));
    }
    void Stop(const engine::Coroutine& handle) {
        if (handle) StopCoroutine(handle);
    }

  private:
    static engine::Routine RunAfter(Task task, double seconds) {
        co_await engine::WaitSeconds{seconds};
        if (task) task();
    }
};
