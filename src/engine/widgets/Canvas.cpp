#include "engine/widgets/Canvas.h"

#include <utility>

#include "engine/Template.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    for (Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
        if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) return c->EffectiveSortingOrder();
    return sortingOrder;
}

void Canvas::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadInt(fields, "sortingOrder", sortingOrder);
    ReadBool(fields, "overrideSorting", overrideSorting);
}

namespace {
Canvas::DrawOrderSource& DrawOrder() {
    static Canvas::DrawOrderSource source;
    return source;
}
}  // namespace

std::vector<Graphic*> Canvas::CollectGraphicsInDrawOrder() {
    if (!DrawOrder()) return {};
    return DrawOrder()();
}

void Canvas::SetDrawOrderSource(DrawOrderSource source) {
    DrawOrder() = std::move(source);
}

}  // namespace engine
