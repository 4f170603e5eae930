#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/widgets/PointerHandlers.h"

namespace engine {

// The click event of a button: the listeners from the view template and those
// added by code. The template's are called first, then the code's, each in the
// order added.
class ButtonClickedEvent {
  public:
    using Listener = std::function<void()>;

    ButtonClickedEvent() = default;
    // A copy (an instantiated button) keeps the view template's listeners
    // only; what code added belongs to the original.
    ButtonClickedEvent(const ButtonClickedEvent& other)
        : templateListeners(other.templateListeners) {}
    ButtonClickedEvent& operator=(const ButtonClickedEvent& other) {
        templateListeners = other.templateListeners;
        listeners.clear();
        return *this;
    }

    void AddListener(Listener listener) { listeners.push_back(std::move(listener)); }
    // Removes every listener, the view template's included.
    void RemoveAllListeners() {
        listeners.clear();
        templateListeners.clear();
    }
    // Removes the listeners that code added; the view template's stay.
    void RemoveAddedListeners() { listeners.clear(); }
    // A listener that belongs to the view template (built from its fields).
    void AddTemplateListener(Listener listener) {
        templateListeners.push_back(std::move(listener));
    }
    int ListenerCount() const {
        return static_cast<int>(templateListeners.size() + listeners.size());
    }
    int TemplateListenerCount() const { return static_cast<int>(templateListeners.size()); }
    // Calls every listener; a listener may change the lists while it runs (the
    // change counts from the next click). A listener that throws is logged and
    // the others still run.
    void Invoke();

  private:
    std::vector<Listener> templateListeners;
    std::vector<Listener> listeners;
};

// A clickable control. It needs a graphic on the same object (or below it) that
// catches the pointer. A click invokes onClick while the button is
// interactable: its own flag and every canvas group above it allow it.
class Button : public Component,
               public PressHandler,
               public ReleaseHandler,
               public ClickHandler,
               public InteractableControl {
    PL_COMPONENT(Button)
  public:
    ButtonClickedEvent onClick;
    bool interactable = true;

    bool IsInteractable() const override;
    // Held down by the pointer right now.
    bool IsPressed() const { return _pressed; }

    void OnPointerDown(PointerEvent& eventData) override;
    void OnPointerUp(PointerEvent& eventData) override;
    void OnPointerClick(PointerEvent& eventData) override;

    // Template fields: "interactable" and "onClick", a list of listeners; the
    // one kind is {"log": "text"}, which writes the text to the log (info).
    void Configure(const Json& fields, TemplateContext& context) override;

  protected:
    void OnDisable() override { _pressed = false; }

  private:
    bool _pressed = false;
};

}  // namespace engine
