/*
 * Flattens the active and persistent scenes into layers of graphics in draw order. Build walks the
 * hierarchy depth first, passing the layer, matrix and alpha down by value. Outermost canvases and
 * canvases that override sorting open layers, while sorting groups reorder graphics inside a
 * layer. Layers are then ordered through an index list. The layer storage and the work vectors are
 * shared by the whole walk and reused by the next Build, so results last only until then.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/SortingGroup.h"

namespace engine {

// Without matrices, scalers are not applied, toPixel keeps its initial value and unitScale stays
// 1; the order comes out the same. Old layers are emptied rather than destroyed, so their slots
// can be used again.
void DrawList::Build(int width, int height, bool withMatrices) {
    _width = width;
    _height = height;
    _withMatrices = withMatrices;
    for (int i = 0; i < _layerCount; ++i) _layers[i].items.clear();
    _layerCount = 0;
    _units.clear();
    for (Scene* scene : {World::ActiveScene(), World::PersistentScene()}) {
        if (!scene) continue;
        for (GameObject* root : scene->GetRootGameObjects())
            Walk(root->GetTransform(), WalkState{});
    }
    _sorted.resize(static_cast<size_t>(_layerCount));
    for (int i = 0; i < _layerCount; ++i) _sorted[static_cast<size_t>(i)] = i;
    // Camera depth outweighs canvas order, and ties fall back to the order of opening. Layers with
    // (depth, order) of (1, 0), (0, 3) and (0, 1) come out as (0, 1), (0, 3), (1, 0).
    std::stable_sort(_sorted.begin(), _sorted.end(), [&](int a, int b) {
        const DrawLayer& la = _layers[static_cast<size_t>(a)];
        const DrawLayer& lb = _layers[static_cast<size_t>(b)];
        if (la.cameraDepth != lb.cameraDepth) return la.cameraDepth < lb.cameraDepth;
        if (la.order != lb.order) return la.order < lb.order;
        return la.sequence < lb.sequence;
    });
}

// Returns an index, which stays good when a later call grows _layers. A reused slot still holds
// the last build's values, hence the resets.
int DrawList::OpenLayer(Canvas* canvas, Canvas* root, int order, float depth) {
    if (static_cast<size_t>(_layerCount) == _layers.size()) _layers.emplace_back();
    DrawLayer& l = _layers[static_cast<size_t>(_layerCount)];
    l.canvas = canvas;
    l.root = root;
    l.order = order;
    l.cameraDepth = depth;
    l.sequence = _layerCount;
    l.unitScale = 1;
    l.clip = false;
    l.clipRect = {};
    l.items.clear();
    return _layerCount++;
}

// An object's own graphics go in before its children's, so children draw over their parent. An
// inactive object ends the walk for its whole subtree.
void DrawList::Walk(Transform* t, const WalkState& parent) {
    GameObject* go = t ? t->GetGameObject() : nullptr;
    if (!go || !go->ActiveInHierarchy()) return;
    WalkState s = parent;
    bool opensScope = false;
    Canvas* canvas = go->GetComponent<Canvas>();
    if (canvas && !canvas->IsEnabled()) return;  // a switched-off canvas draws nothing
    if (canvas && s.layer < 0) {
        // The outermost canvas: its own space maps straight to the target.
        CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
        if (scaler && !scaler->IsEnabled()) scaler = nullptr;
        if (_withMatrices) {
            if (scaler) scaler->Apply(_width, _height);
            s.toPixel = CanvasScaler::CanvasToPixelMatrix(*canvas, _width, _height);
        }
        Camera* camera = canvas->worldCamera.Get();
        s.layer = OpenLayer(canvas, canvas, canvas->sortingOrder, camera ? camera->depth : 0);
        DrawLayer& l = _layers[static_cast<size_t>(s.layer)];
        if (_withMatrices) {
            // The absolute value drops the minus sign a flipped y axis gives.
            l.unitScale = std::fabs(s.toPixel.m[1][1]);
            if (scaler) {
                CanvasScaler::Layout layout = scaler->LayoutFor(_width, _height);
                l.clip = layout.letterboxed;
                l.clipRect = layout.viewport;
            }
        }
        opensScope = true;
    } else if (s.layer >= 0) {
        if (_withMatrices) s.toPixel = parent.toPixel * t->LocalMatrix();
        if (canvas && canvas->overrideSorting) {
            // Copied before OpenLayer, which may grow _layers and so invalidate a reference into
            // it.
            const DrawLayer outer = [&] {
                const DrawLayer& o = _layers[static_cast<size_t>(parent.layer)];
                DrawLayer copy;
                copy.root = o.root;
                copy.cameraDepth = o.cameraDepth;
                copy.unitScale = o.unitScale;
                copy.clip = o.clip;
                copy.clipRect = o.clipRect;
                return copy;
            }();
            s.layer = OpenLayer(canvas, outer.root, canvas->sortingOrder, outer.cameraDepth);
            DrawLayer& l = _layers[static_cast<size_t>(s.layer)];
            l.unitScale = outer.unitScale;
            l.clip = outer.clip;
            l.clipRect = outer.clipRect;
            opensScope = true;
        }
    }

    // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. This pass comes before the
    // graphics are collected, so a CanvasGroup counts even when it sits after the Graphic. The
    // first enabled SortingGroup wins, and is ignored where the object opens a layer itself.
    SortingGroup* group = nullptr;
    for (auto& c : go->Components()) {
        if (!c->IsEnabled()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
            s.alpha *= g->alpha;
        else if (auto* sg = dynamic_cast<SortingGroup*>(c.get());
                 sg && !group && s.layer >= 0 && !opensScope)
            group = sg;
    }

    // Units from here on come from this subtree, and its items in this layer start at begin.
    const size_t firstUnit = _units.size();
    int begin = 0;
    if (s.layer >= 0) {
        std::vector<DrawItem>& items = _layers[static_cast<size_t>(s.layer)].items;
        begin = static_cast<int>(items.size());
        for (auto& c : go->Components()) {
            if (!c->IsEnabled() || c->IsDestroyed()) continue;
            if (auto* g = dynamic_cast<Graphic*>(c.get())) {
                DrawItem item;
                item.graphic = g;
                item.toPixel = s.toPixel;
                item.alpha = s.alpha;
                items.push_back(item);
            }
        }
    }

    for (int i = 0; i < t->ChildCount(); ++i) Walk(t->GetChild(i), s);

    // Inner groups are settled first and their units dropped, so the enclosing scope sees this
    // group as one block. A group of order 5 inside one of order 2 moves with the 2.
    if (opensScope || group) {
        int end = static_cast<int>(_layers[static_cast<size_t>(s.layer)].items.size());
        SortScope(s.layer, begin, end, firstUnit);
        _units.resize(firstUnit);
        if (group) _units.push_back({begin, end, group->sortingOrder});
    }
}

// Expects units in ascending, non-overlapping ranges, as the walk leaves them. With items 0 to 4
// and a unit {1, 3, -1}, the segments sort to give 1, 2, 0, 3, 4.
void DrawList::SortScope(int layer, int begin, int end, size_t firstUnit) {
    bool reorders = false;
    for (size_t u = firstUnit; u < _units.size(); ++u) reorders = reorders || _units[u].order != 0;
    if (!reorders) return;
    // Loose graphics are order 0; each group's range moves as one piece.
    _segments.clear();
    size_t u = firstUnit;
    for (int i = begin; i < end;) {
        while (u < _units.size() && _units[u].begin == _units[u].end) ++u;
        if (u < _units.size() && _units[u].begin == i) {
            _segments.push_back(_units[u]);
            i = _units[u].end;
            ++u;
        } else {
            _segments.push_back({i, i + 1, 0});
            ++i;
        }
    }
    // Must be stable: equal orders keep their hierarchy order.
    std::stable_sort(_segments.begin(), _segments.end(),
                     [](const Unit& a, const Unit& b) { return a.order < b.order; });
    std::vector<DrawItem>& items = _layers[static_cast<size_t>(layer)].items;
    _scratch.clear();
    for (const Unit& seg : _segments)
        _scratch.insert(_scratch.end(), items.begin() + seg.begin, items.begin() + seg.end);
    // The segments cover begin to end exactly once, so the copy back fills the same range.
    std::copy(_scratch.begin(), _scratch.end(), items.begin() + begin);
}

void DrawList::AppendGraphics(std::vector<Graphic*>& out) const {
    for (int i = 0; i < LayerCount(); ++i)
        for (const DrawItem& item : Layer(i).items) out.push_back(item.graphic);
}

int DrawList::ItemCount() const {
    int n = 0;
    for (int i = 0; i < _layerCount; ++i)
        n += static_cast<int>(_layers[static_cast<size_t>(i)].items.size());
    return n;
}

namespace detail {
// The canvases' draw order is the renderer's own walk, without the matrices;
// called by every engine start.
void InstallDrawOrderSource() {
    // The static list keeps its storage between calls; the caller gets a separate vector of
    // pointers.
    Canvas::SetDrawOrderSource([] {
        static DrawList list;
        list.Build(Screen::Width(), Screen::Height(), false);
        std::vector<Graphic*> result;
        result.reserve(static_cast<size_t>(list.ItemCount()));
        list.AppendGraphics(result);
        return result;
    });
}
}  // namespace detail

}  // namespace engine
