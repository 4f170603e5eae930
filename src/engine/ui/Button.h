#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// The click event of a button: the listeners from the view template and those
// added by code, called in the order added.
class ButtonClickedEvent {
public:
    using Listener = std::function<void()>;
    void AddListener(Listener listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }
    // Calls every listener; a listener may change the list while it runs.
    void Invoke();

private:
    std::vector<Listener> listeners;
};

// A clickable control. It needs a graphic on the same object (or below it) that
// catches the pointer.
class Button : public Component {
    PL_COMPONENT(Button)
public:
    ButtonClickedEvent onClick;
    bool interactable = true;
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
