/*
 * Finds the canvas above a graphic, tests a world point against its rectangle and reads the
 * template fields common to drawn components.
 */
#include "engine/widgets/Graphic.h"

#include "engine/Template.h"
#include "engine/widgets/Canvas.h"

namespace engine {

Canvas* Graphic::GetCanvas() const {
    // Starts at the graphic's own object, so a canvas there wins over one further up.
    for (Transform* t = GetTransform(); t; t = t->GetParent())
        if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

bool Graphic::ContainsWorldPoint(Vector2 world) const {
    auto* rt = GetGameObject() ? GetGameObject()->GetAnchoredRect() : nullptr;
    if (!rt) return false;
    Vector3 local = rt->WorldToLocalMatrix().MultiplyPoint({world.x, world.y, 0});
    return rt->GetRect().Contains(local.XY());
}

void Graphic::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadColor(fields, "color", color);
    ReadBool(fields, "raycastTarget", raycastTarget);
}

}  // namespace engine
