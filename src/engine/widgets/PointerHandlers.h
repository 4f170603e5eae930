#pragma once

#include "engine/GameObject.h"

namespace engine {

// What a pointer handler is told about the pointer.
struct PointerEvent {
    // Window pixels, origin at the top left.
    Vector2 position;
    Vector2 pressPosition;
    // 0: the primary pointer (left mouse button or a finger).
    int button = 0;
    // The object whose graphic caught the pointer at this event.
    Ref<GameObject> hitObject;
    // The object that received the press (its down handler, or the click
    // handler when nothing handles the press itself).
    Ref<GameObject> pressedObject;
    bool used = false;
    void Use() { used = true; }
};

// Components that want the pointer implement one or more of these. An event
// goes to the object whose graphic caught the pointer or, when that object has
// no enabled handler of the kind, to its nearest ancestor that has one; every
// enabled handler of the kind on that object is called.
class PressHandler {
  public:
    virtual ~PressHandler() = default;
    virtual void OnPointerDown(PointerEvent& eventData) = 0;
};

// Called on the object that received the press, wherever the pointer is let go.
class ReleaseHandler {
  public:
    virtual ~ReleaseHandler() = default;
    virtual void OnPointerUp(PointerEvent& eventData) = 0;
};

// A click: pressed and released on the same click handler.
class ClickHandler {
  public:
    virtual ~ClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& eventData) = 0;
};

// A control that can be switched off for the pointer (a button). The event
// system does not select a pressed object whose control is not interactable.
class InteractableControl {
  public:
    virtual ~InteractableControl() = default;
    virtual bool IsInteractable() const = 0;
};

}  // namespace engine
