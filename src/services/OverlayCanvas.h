#pragma once

namespace engine {
class GameObject;
}

// A screen-filling canvas of its own above every form (its own camera and
// sorting order, 1080 x 1920 reference, kept across scenes), as the toast and
// the desktop's stand-in video need. Its root object on the UI layer.
engine::GameObject* CreateOverlayCanvas(const char* name, float cameraDepth, int sortingOrder);
