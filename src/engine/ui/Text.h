#pragma once

#include <string>

#include "engine/ui/Graphic.h"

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

    Text() { raycastTarget = false; }
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
