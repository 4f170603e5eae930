/*
 * Changes scene as a frame-by-frame task: StartLoadScene resets both progress values, raises the
 * waiting panel and starts LoadScene, which holds the new scene back until the shown progress has
 * climbed to 1.
 */
#include "screens/SceneManagerHelper.h"

#include "ui/UIManager.h"

void SceneManagerHelper::Start() {
    engine::KeepAcrossScenes(GetGameObject());
}

void SceneManagerHelper::StartLoadScene(const std::string& name) {
    currentProgress = 0;
    targetProgress = 0;
    sceneName = name;
    UIManager::GetInstance()->ShowWaitingPanel(WAITING_TEXT, false, true);
    StartTask(LoadScene());
}

void SceneManagerHelper::OnProgress(float) {}

engine::Routine SceneManagerHelper::LoadScene() {
    async = engine::World::LoadSceneAsync(sceneName);
    async->allowSceneActivation = false;
    // The shown progress follows the reported one up to where the load holds.
    while (currentProgress < 0.9f) {
        targetProgress = async->progress;
        while (currentProgress < targetProgress) {
            currentProgress += 0.05f;
            co_await engine::NextFrame{};
        }
        co_await engine::NextFrame{};
    }
    targetProgress = 1;
    while (currentProgress < 1) {
        // From 0.9 this takes about ten frames at most, so the bar runs to its end before the
        // scene may switch.
        currentProgress += 0.01f;
        co_await engine::NextFrame{};
    }
    async->allowSceneActivation = true;
    UIManager::GetInstance()->HideWaitingPanel(false);
}
