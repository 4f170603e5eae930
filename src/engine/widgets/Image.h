#pragma once

#include <memory>

#include "engine/Assets.h"
#include "engine/widgets/Graphic.h"

namespace engine {

// A sprite (or a plain colour when there is none), drawn simply, as nine
// slices, or partly filled.
class Image : public Graphic {
    PL_COMPONENT(Image)
  public:
    enum class ImageType { SIMPLE, SLICED, FILLED };
    enum class FillMethod { HORIZONTAL, VERTICAL, RADIAL360 };

    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::SIMPLE;
    FillMethod fillMethod = FillMethod::HORIZONTAL;
    float fillAmount = 1;
    // Horizontal: from the left (0) or right (1); vertical: bottom (0) or top (1);
    // radial: starts at the top (2) and goes clockwise unless fillClockwise is false.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
