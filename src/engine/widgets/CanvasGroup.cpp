/*
 * Reads a canvas group's opacity and its two input flags from the template, after the base
 * component's fields.
 */
#include "engine/widgets/CanvasGroup.h"

#include "engine/Template.h"

namespace engine {

void CanvasGroup::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadFloat(fields, "alpha", alpha);
    ReadBool(fields, "interactable", interactable);
    ReadBool(fields, "blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
