/*
 * Reads a sorting group's order from a template, keeping the present value as default.
 */
#include "engine/widgets/SortingGroup.h"

#include "engine/Template.h"

namespace engine {

void SortingGroup::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadInt(fields, "sortingOrder", sortingOrder);
}

}  // namespace engine
