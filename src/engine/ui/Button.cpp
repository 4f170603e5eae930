/*
 * Runs click listeners and reads the interactable flag from template fields.
 */
#include "engine/ui/Button.h"

#include "engine/Template.h"

namespace engine {

void ButtonClickedEvent::Invoke() {
    // Listeners added during a click wait for the next; removed ones still run.
    auto copy = listeners;
    for (auto& l : copy)
        if (l) l();
}

void Button::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadBool(fields, "interactable", interactable);
}

}  // namespace engine
