#pragma once

#include <memory>

#include "engine/GameObject.h"

namespace engine {

class Sprite;
class Canvas;

// Something a canvas draws: it has a colour and may catch the pointer.
class Graphic : public Component {
  public:
    static constexpr const char* KIND = "Graphic";
    Color color = Color::White();
    // Catches the pointer (and so blocks whatever lies below it).
    bool raycastTarget = true;

    // The canvas this graphic is drawn on (the nearest canvas above it), or null.
    Canvas* GetCanvas() const;
    // True when the point (in world space) lies inside the graphic's rectangle.
    virtual bool ContainsWorldPoint(Vector2 world) const;
    void Configure(const Json& fields, TemplateContext& context) override;
};

}  // namespace engine
