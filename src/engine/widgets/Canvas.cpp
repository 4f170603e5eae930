#include "engine/widgets/Canvas.h"

#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/render/DrawList.h"
#include "engine/widgets/Graphic.h"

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

std::vector<Graphic*> Canvas::CollectGraphicsInDrawOrder() {
    // The renderer's own walk, without the matrices.
    static DrawList list;
    list.Build(Screen::Width(), Screen::Height(), false);
    std::vector<Graphic*> result;
    result.reserve(static_cast<size_t>(list.ItemCount()));
    list.AppendGraphics(result);
    return result;
}

}  // namespace engine
