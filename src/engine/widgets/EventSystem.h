#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/widgets/PointerHandlers.h"

namespace engine {

class Canvas;
class Graphic;

// Marks a canvas as taking part in pointer raycasts. Every canvas takes part
// without one; a canvas whose raycaster is disabled lets the pointer through
// its own graphics.
class GraphicRaycaster : public Component {
    PL_COMPONENT(GraphicRaycaster)
};

// The scene's UI event system: the currently selected object and the pointer
// dispatch. Pointer events reach the UI only while an event system is active.
class EventSystem : public Component {
    PL_COMPONENT(EventSystem)
  public:
    // The object pressed last: the object that received the last press, or
    // null when the press hit nothing that handles it or a button that is not
    // interactable.
    Ref<GameObject> currentSelectedObject;
    void SetSelectedGameObject(GameObject* object) {
        currentSelectedObject = Ref<GameObject>(object);
    }

    // The active event system (the first one enabled), or null.
    static EventSystem* Current();

    // The graphics under a pixel that catch the pointer, topmost first: the
    // draw order walked backwards, keeping active, enabled raycast targets that
    // no canvas group keeps from raycasts.
    static std::vector<Graphic*> RaycastAll(Vector2 pixel);
    // The topmost of those, or null.
    static Graphic* Raycast(Vector2 pixel);

    // Window pixel to the world space of a root canvas and back. By default a
    // root canvas's rectangle covers the whole screen; a canvas scaler that
    // places canvases otherwise installs its own mapping (empty functions bring
    // the default back).
    using PixelToWorldFn = std::function<Vector2(const Canvas& root, Vector2 pixel)>;
    using WorldToPixelFn = std::function<Vector2(const Canvas& root, Vector3 world)>;
    static void SetScreenMapping(PixelToWorldFn toWorld, WorldToPixelFn toPixel);
    static Vector2 PixelToWorld(const Canvas& root, Vector2 pixel);
    static Vector2 WorldToPixel(const Canvas& root, Vector3 world);
    // The root canvas above a component (the outermost canvas), or null.
    static Canvas* RootCanvasOf(const Component* component);
    // The pixel at the centre of an object's rectangle; false when it has no
    // rectangle or no canvas above it.
    static bool CenterPixel(Transform* transform, Vector2& pixel);
    // The screen rectangle (pixels, origin top left) that a rect transform covers.
    static bool PixelRect(Transform* transform, Rect& pixels);

    // Canvas groups on the object and its ancestors.
    static bool GroupsBlockRaycasts(const GameObject* object);
    static bool GroupsInteractable(const GameObject* object);

    // The object that received the last press, else the object whose graphic
    // caught it (a mask); null when the press hit nothing.
    static GameObject* LastPressed();

    // Called by Input in the input slot for the primary pointer.
    static void ProcessPointerDown(Vector2 pixel);
    static void ProcessPointerUp(Vector2 pixel);
    // Forgets the press in progress (tests).
    static void ResetPointer();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Registers the input component kinds (EventSystem, GraphicRaycaster, Animator)
// by name for view templates. Safe to call more than once.
void RegisterInputComponents();

}  // namespace engine
