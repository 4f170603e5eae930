#pragma once

#include <functional>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace engine {

class Graphic;

// The root of something drawn: its children's graphics are drawn in hierarchy
// order, canvases in order of sortingOrder. A nested canvas draws with its
// parent's order unless overrideSorting is set.
class Canvas : public Component {
    PL_COMPONENT(Canvas)
  public:
    int sortingOrder = 0;
    bool overrideSorting = false;
    // The camera the canvas is drawn through (may be empty).
    Ref<Camera> worldCamera;

    bool IsRootCanvas() const;
    // The order this canvas is drawn with.
    int EffectiveSortingOrder() const;
    void Configure(const Json& fields, TemplateContext& context) override;

    // Every active, enabled graphic of every canvas, in the order they are drawn
    // (lowest sorting order first; within a canvas, hierarchy order). Input walks
    // this list backwards.
    static std::vector<Graphic*> CollectGraphicsInDrawOrder();
    // The walk behind CollectGraphicsInDrawOrder. Every engine start installs
    // the draw list's (the draw list reads the canvases); without one the list
    // is empty and the first use is logged.
    using DrawOrderSource = std::function<std::vector<Graphic*>()>;
    static void SetDrawOrderSource(DrawOrderSource source);
};

}  // namespace engine
