/*
 * Answers where a canvas stands among nested canvases and which sorting order it draws with, and
 * hands out the list of graphics in draw order. The list itself comes from an installed function
 * that all canvases share.
 */
#include "engine/widgets/Canvas.h"

#include <utility>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    // Asks the nearest canvas above, which may ask further up: a nested canvas with order 9 and no
    // override under a root with order 5 draws with 5.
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
bool warnedNoDrawOrder = false;
}  // namespace

std::vector<Graphic*> Canvas::CollectGraphicsInDrawOrder() {
    // A starting engine installs the draw list's walk.
    if (!DrawOrder()) EngineContext::Start();
    // Tested again, because the start above may have installed the source.
    if (DrawOrder()) return DrawOrder()();
    if (!warnedNoDrawOrder) {
        warnedNoDrawOrder = true;
        Log::Warning("The canvases have no draw order: no draw order source is installed");
    }
    return {};
}

void Canvas::SetDrawOrderSource(DrawOrderSource source) {
    DrawOrder() = std::move(source);
    // Lets the warning appear once more if the new source is empty.
    warnedNoDrawOrder = false;
}

}  // namespace engine
