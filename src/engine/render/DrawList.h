#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

class Canvas;
class Graphic;
class Transform;

// One graphic as drawing sees it.
struct DrawItem {
    Graphic* graphic = nullptr;
    // The graphic's own space to target pixels (origin top left, y down).
    Matrix4 toPixel;
    // The canvas groups above it, multiplied down.
    float alpha = 1;
};

// What one canvas with its own sorting order draws: a root canvas, or a nested
// canvas that overrides sorting.
struct DrawLayer {
    Canvas* canvas = nullptr;
    Canvas* root = nullptr;
    float cameraDepth = 0;
    int order = 0;
    int sequence = 0;  // discovery (hierarchy) order, breaks ties
    // Target pixels per canvas unit of the root canvas (text is rasterised at it).
    float unitScale = 1;
    // A letterboxed canvas draws only inside its viewport.
    bool clip = false;
    Rect clipRect;
    std::vector<DrawItem> items;
};

// Every active, enabled graphic of the loaded scenes grouped by canvas and
// put in drawing order: canvases by camera depth, then sorting order, then
// hierarchy order; inside a canvas, hierarchy order, with sorting groups
// reordering their subtrees as units.
class DrawList {
  public:
    // Walks the scenes for a target of the given size. Without matrices only
    // the order is worked out (and canvas scalers are left alone).
    void Build(int width, int height, bool withMatrices);

    // The layers in drawing order.
    int LayerCount() const { return static_cast<int>(_sorted.size()); }
    const DrawLayer& Layer(int index) const { return _layers[_sorted[index]]; }
    // Every graphic in drawing order.
    void AppendGraphics(std::vector<Graphic*>& out) const;
    int ItemCount() const;

  private:
    struct Unit {
        int begin = 0, end = 0, order = 0;
    };
    struct WalkState {
        int layer = -1;
        Matrix4 toPixel;
        float alpha = 1;
    };
    void Walk(Transform* t, const WalkState& parent);
    int OpenLayer(Canvas* canvas, Canvas* root, int order, float depth);
    void SortScope(int layer, int begin, int end, size_t firstUnit);

    int _width = 0, _height = 0;
    bool _withMatrices = true;
    int _layerCount = 0;
    std::vector<DrawLayer> _layers;  // reused between builds; the first _layerCount are live
    std::vector<int> _sorted;
    std::vector<Unit> _units;  // the open scopes' finished child units, innermost last
    std::vector<DrawItem> _scratch;
    std::vector<Unit> _segments;
};

}  // namespace engine
