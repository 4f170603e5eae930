/*
 * Sets up the loading screen in code: an event system, then a canvas with its scaler and
 * raycaster, then the view template instantiated under the canvas.
 */
#include "screens/LoadingScene.h"

#include <string>

#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/EventSystem.h"

void BuildLoadingScene() {
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    engine::GameObject* canvas = engine::GameObject::Create("Canvas", true);
    canvas->layer = 5;
    canvas->GetAnchoredRect()->sizeDelta = {1080, 1920};
    canvas->AddComponent<engine::Canvas>();
    // The view fits its content to the screen itself, so the canvas only
    // matches the width and is never letterboxed.
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    // Set before Apply, so that the scaler works with it.
    scaler->letterbox = false;
    scaler->Apply();
    canvas->AddComponent<engine::GraphicRaycaster>();

    auto view = iResourceManager::Load<engine::ViewTemplate>(LOADING_VIEW_PATH);
    // Without the template the function logs and stops; the event system and the canvas stay, but
    // no view is placed on it.
    if (!view) {
        engine::Log::Error(std::string("The loading view could not be built: ") +
                           LOADING_VIEW_PATH);
        return;
    }
    view->Instantiate(canvas->GetTransform());
}
