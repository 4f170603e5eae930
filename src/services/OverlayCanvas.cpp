/*
 * Builds a root object with its own camera, canvas and scaler, and hands it back for the caller to
 * fill.
 */
#include "services/OverlayCanvas.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"

namespace {
// The position of "UI" in ObjectExtentions::layerNames.
constexpr int UI_LAYER = 5;
}  // namespace

engine::GameObject* CreateOverlayCanvas(const char* name, float cameraDepth, int sortingOrder) {
    engine::GameObject* root = engine::GameObject::Create(name, true);
    root->layer = UI_LAYER;
    // An overlay that started in one scene goes on in the next.
    engine::KeepAcrossScenes(root);
    root->GetAnchoredRect()->sizeDelta = {1080, 1920};
    auto* camera = root->AddComponent<engine::Camera>();
    camera->depth = cameraDepth;
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    // Links the canvas to the camera on the same root, so that camera has to exist first.
    canvas->worldCamera = engine::Ref<engine::Camera>(camera);
    root->AddComponent<engine::CanvasScaler>();
    return root;
}
