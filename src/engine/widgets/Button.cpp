/*
 * Runs a button's click: the pointer calls from the event system keep the pressed flag, and a
 * click that passes the checks invokes onClick. Configure turns the template's listener entries
 * into functions on that same event, so they run together with those added by code.
 */
#include "engine/widgets/Button.h"

#include <exception>

#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/EventSystem.h"

namespace engine {

void ButtonClickedEvent::Invoke() {
    // Running from a copy keeps this loop valid when a listener adds or removes listeners.
    std::vector<Listener> calls = templateListeners;
    calls.insert(calls.end(), listeners.begin(), listeners.end());
    for (auto& listener : calls) {
        // Calling an empty std::function would throw and be logged as a failure.
        if (!listener) continue;
        try {
            listener();
        } catch (const std::exception& e) {
            Log::Error(std::string("A click listener failed: ") + e.what());
        } catch (...) {
            Log::Error("A click listener failed");
        }
    }
}

bool Button::IsInteractable() const {
    return interactable && EventSystem::GroupsInteractable(GetGameObject());
}

void Button::OnPointerDown(PointerEvent& eventData) {
    if (eventData.button != 0) return;
    _pressed = true;
}

void Button::OnPointerUp(PointerEvent& eventData) {
    if (eventData.button != 0) return;
    _pressed = false;
}

void Button::OnPointerClick(PointerEvent& eventData) {
    // Checked at the click and not at the press, so a button switched off while held does not
    // fire.
    if (eventData.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadBool(fields, "interactable", interactable);
    if (!fields.contains("onClick")) return;
    const Json& list = fields["onClick"];
    if (!list.is_array()) {
        Log::Warning("Button onClick is not a list on: " + GetName());
        return;
    }
    for (const Json& entry : list) {
        std::string text;
        if (ReadString(entry, "log", text)) {
            // Captured by value, because the string is gone after this pass of the loop.
            onClick.AddTemplateListener([text] { Log::Info(text); });
            continue;
        }
        Log::Warning("Button onClick listener not understood on: " + GetName() + " " +
                     WriteJson(entry));
    }
}

}  // namespace engine
