#pragma once

#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

// A UTF-8 label; Chinese, Latin and emoji may mix in one line.
class Text : public Graphic {
    PL_COMPONENT(Text)
  public:
    enum class Alignment {
        UPPER_LEFT,
        UPPER_CENTER,
        UPPER_RIGHT,
        MIDDLE_LEFT,
        MIDDLE_CENTER,
        MIDDLE_RIGHT,
        LOWER_LEFT,
        LOWER_CENTER,
        LOWER_RIGHT
    };

    std::string text;
    int fontSize = 40;
    Alignment alignment = Alignment::MIDDLE_CENTER;
    bool wrap = true;
    bool bold = false;

    // A line drawn around the glyphs (emoji included), outlineWidth reference
    // pixels wide; a width of 0 draws none.
    Color outlineColor{0.227f, 0.141f, 0.078f, 1};  // #3A2414
    float outlineWidth = 0;
    // A soft copy of the label (glyphs and outline) drawn behind it, moved by
    // shadowOffset reference pixels (y up: a negative y drops it) and blurred
    // over shadowSoftness reference pixels (0: a hard edge). A colour whose
    // alpha is 0 draws none, which is the default.
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{0, -6};
    float shadowSoftness = 6;

    bool HasOutline() const { return outlineWidth > 0 && outlineColor.a > 0; }
    bool HasShadow() const { return shadowColor.a > 0; }

    Text() { raycastTarget = false; }
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
