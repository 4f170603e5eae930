#pragma once

#include "engine/GameObject.h"

namespace engine {

// Draws its subtree as one unit within its canvas: units and the graphics
// outside any group (which count as order 0) are drawn by ascending order,
// keeping hierarchy order among equals. Groups inside a group sort the same
// way within it.
class SortingGroup : public Component {
    PL_COMPONENT(SortingGroup)
  public:
    int sortingOrder = 0;
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
