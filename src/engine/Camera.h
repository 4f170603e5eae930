#pragma once

#include "engine/GameObject.h"

namespace engine {

// A camera: canvases drawn through it follow its depth (higher draws later).
class Camera : public Component {
    PL_COMPONENT(Camera)
  public:
    float depth = 0;
    float orthographicSize = 5;
    bool orthographic = true;
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
