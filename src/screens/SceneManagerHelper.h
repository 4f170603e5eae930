#pragma once

#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/Tasks.h"
#include "engine/World.h"

// Switches to a named scene loaded in the background behind the waiting panel;
// the switch happens once the load is ready. Its object survives the change.
class SceneManagerHelper : public SceneSingleton<SceneManagerHelper> {
    PL_COMPONENT(SceneManagerHelper)
  public:
    static constexpr const char* WAITING_TEXT = "加载中……";

    std::string sceneName;
    std::shared_ptr<engine::SceneLoadProgress> async;
    // The progress shown and the progress the load reports.
    float currentProgress = 0;
    float targetProgress = 0;

    void StartLoadScene(const std::string& sceneName);
    void OnProgress(float progress);

  protected:
    void Start() override;

  private:
    engine::Routine LoadScene();
};
