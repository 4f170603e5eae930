/*
 * Works out a canvas's place in the hierarchy and its sorting order, and gathers the graphics to
 * draw. Both hierarchy questions are answered by climbing the parent transforms on each call, so
 * reparenting takes effect without any cache to refresh.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/Template.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    // The nearest canvas above answers by the same rule: order 3 without override under a root of
    // order 5 gives 5.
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
    // Placeholder order: hierarchy order only (the renderer refines this).
    std::vector<Graphic*> result;
    World::ForEachObject(false, [&](GameObject* go) {
        // One object may add several graphics; disabled ones and those without a canvas are left
        // out.
        for (auto* g : go->GetComponents<Graphic>())
            if (g->IsEnabled() && g->GetCanvas()) result.push_back(g);
    });
    return result;
}

}  // namespace engine
