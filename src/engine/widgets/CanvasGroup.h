#pragma once

#include "engine/GameObject.h"

namespace engine {

// One opacity for a whole subtree, multiplied down through nested groups.
class CanvasGroup : public Component {
    PL_COMPONENT(CanvasGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
