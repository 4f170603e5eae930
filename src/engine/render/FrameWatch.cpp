/*
 * Turns the scene into a flat byte record each frame and tells from two such records whether, and
 * where, the picture differs. Changed runs first: it moves the last frame's record, spans and
 * bounds into their _previous counterparts, rebuilds the draw list and appends each graphic's
 * values through Writer. Region then works on the state Changed left behind, matching graphics
 * across the two frames and measuring those without a match. What it measures is stored for the
 * comparison of the next frame.
 */
#include "engine/render/FrameWatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {

namespace {

// Appends values as raw bytes; two records are compared byte for byte.
class Writer {
  public:
    explicit Writer(std::vector<unsigned char>& out) : _out(out) {}
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t at = _out.size();
        _out.resize(at + sizeof(T));
        std::memcpy(_out.data() + at, &value, sizeof(T));
    }
    // The length goes in first, so the end of the text is fixed and the bytes of the fields after
    // it cannot be taken for more text. Strings need this overload because they are not trivially
    // copyable.
    void Put(const std::string& text) {
        Put(text.size());
        _out.insert(_out.end(), text.begin(), text.end());
    }

  private:
    std::vector<unsigned char>& _out;
};

enum class Kind : unsigned char { OTHER, IMAGE, TEXT };

void PutRect(Writer& w, const Graphic& graphic) {
    AnchoredRect* rt =
        graphic.GetGameObject() ? graphic.GetGameObject()->GetAnchoredRect() : nullptr;
    w.Put(rt != nullptr);
    if (rt) w.Put(rt->GetRect());
}

void PutImage(Writer& w, const Image& image, std::vector<std::shared_ptr<Sprite>>& held) {
    w.Put(Kind::IMAGE);
    PutRect(w, image);
    w.Put(image.color);
    const Sprite* sprite = image.sprite.get();
    // The sprite by identity and pixel version: another picture, or the same
    // one with new pixels, shows as a change.
    w.Put(sprite);
    if (sprite) {
        held.push_back(image.sprite);
        w.Put(static_cast<const void*>(&sprite->surface));
        w.Put(sprite->version);
        w.Put(sprite->width);
        w.Put(sprite->height);
        w.Put(sprite->border);
    }
    w.Put(image.type);
    w.Put(image.fillMethod);
    w.Put(image.fillAmount);
    w.Put(image.fillOrigin);
    w.Put(image.fillClockwise);
    w.Put(image.preserveAspect);
}

void PutText(Writer& w, const Text& text) {
    w.Put(Kind::TEXT);
    PutRect(w, text);
    w.Put(text.text);
    w.Put(text.color);
    w.Put(text.fontSize);
    w.Put(text.alignment);
    w.Put(text.wrap);
    w.Put(text.bold);
    w.Put(text.outlineColor);
    w.Put(text.outlineWidth);
    w.Put(text.shadowColor);
    w.Put(text.shadowOffset);
    w.Put(text.shadowSoftness);
}

}  // namespace

bool FrameWatch::Changed(int width, int height, Color clearColor) {
    // Swapping and then clearing hands the old contents over without copying and keeps both
    // buffers' memory for reuse.
    _previous.swap(_record);
    _record.clear();
    _previousSpans.swap(_spans);
    _spans.clear();
    _previousBounds.swap(_bounds);
    _bounds.clear();
    _previousWhole.swap(_whole);
    _whole.clear();
    _previousBoundsKnown = _boundsKnown;
    _boundsKnown = false;
    _previousHeader = _header;
    // Read before _valid is set again below, so that Region still learns of an Invalidate since
    // the last call.
    _previousValid = _valid;
    _previousSprites.swap(_sprites);
    _sprites.clear();
    _width = width;
    _height = height;
    Writer w(_record);
    w.Put(width);
    w.Put(height);
    w.Put(clearColor);
    _list.Build(width, height, true);
    // The bytes up to here belong to the target as a whole; Region compares them apart from the
    // graphics' parts, as a difference in them repaints everything.
    _header = _record.size();
    for (int i = 0; i < _list.LayerCount(); ++i) {
        const DrawLayer& layer = _list.Layer(i);
        for (size_t k = 0; k < layer.items.size(); ++k) {
            const DrawItem& item = layer.items[k];
            ItemSpan span{item.graphic, static_cast<uint32_t>(_record.size()), 0, i,
                          static_cast<int>(k)};
            // The canvas part with every graphic: a change to it changes them all.
            w.Put(layer.unitScale);
            w.Put(layer.clip);
            if (layer.clip) w.Put(layer.clipRect);
            w.Put(item.toPixel);
            w.Put(item.alpha);
            if (auto* image = dynamic_cast<const Image*>(item.graphic))
                PutImage(w, *image, _sprites);
            else if (auto* text = dynamic_cast<const Text*>(item.graphic))
                PutText(w, *text);
            else
                w.Put(Kind::OTHER);
            // The end is known only once the graphic has written its part, whose length varies
            // with clipping, sprite and text.
            span.end = static_cast<uint32_t>(_record.size());
            _spans.push_back(span);
        }
    }
    const bool changed = !_valid || _record != _previous;
    _valid = true;
    _previousSprites.clear();
    // The same record: the same graphics in the same places.
    if (!changed && _previousBoundsKnown) {
        // Carrying the bounds over marks this record as already measured, which is what lets
        // Region answer with an empty list. When the previous ones were not measured, the flag
        // stays false and Region measures every graphic.
        _bounds.swap(_previousBounds);
        _whole.swap(_previousWhole);
        _boundsKnown = true;
    }
    return changed;
}

void FrameWatch::Items(const std::vector<unsigned char>& record, const std::vector<ItemSpan>& spans,
                       const std::vector<PixelRect>* bounds,
                       const std::vector<unsigned char>* whole,
                       std::vector<RegionItem>& out) const {
    out.resize(spans.size());
    const char* bytes = reinterpret_cast<const char*>(record.data());
    for (size_t i = 0; i < spans.size(); ++i) {
        out[i].id = spans[i].graphic;
        // A view into the record, not a copy: it holds only until Changed next rewrites that
        // buffer.
        out[i].record = std::string_view(bytes + spans[i].begin, spans[i].end - spans[i].begin);
        out[i].bounds = bounds && i < bounds->size() ? (*bounds)[i] : PixelRect{};
        out[i].whole = whole && i < whole->size() && (*whole)[i];
    }
}

std::vector<PixelRect> FrameWatch::Region(const BoundsOf& boundsOf, bool whole, size_t maxRects) {
    const PixelRect target{0, 0, _width, _height};
    const bool sameHeader =
        _previousValid && _previousHeader == _header &&
        std::equal(_record.begin(), _record.begin() + static_cast<std::ptrdiff_t>(_header),
                   _previous.begin(), _previous.begin() + static_cast<std::ptrdiff_t>(_header));
    if (_boundsKnown && !whole) return {};  // nothing changed
    _bounds.assign(_spans.size(), PixelRect{});
    _whole.assign(_spans.size(), 0);
    _boundsKnown = true;
    auto measure = [&](size_t j) {
        const ItemSpan& s = _spans[j];
        const DrawLayer& layer = _list.Layer(s.layer);
        // This flag is about one graphic and hides Region's parameter of the same name.
        bool whole = false;
        const PixelRect r = boundsOf(layer.items[static_cast<size_t>(s.index)], layer, whole);
        _whole[j] = whole;
        return r;
    };
    if (whole || !sameHeader || !_previousBoundsKnown) {
        // Measured even though the whole target is returned, so that the next frame has bounds to
        // compare with.
        for (size_t j = 0; j < _spans.size(); ++j) _bounds[j] = measure(j);
        return target.Empty() ? std::vector<PixelRect>{} : std::vector<PixelRect>{target};
    }
    Items(_previous, _previousSpans, &_previousBounds, &_previousWhole, _before);
    // No bounds are passed for the new frame yet; the loop below fills them in before
    // ChangedRegion gets them.
    Items(_record, _spans, nullptr, nullptr, _after);
    const std::vector<int> pairs = PairUnchanged(_before, _after);
    for (size_t j = 0; j < _spans.size(); ++j) {
        // A pair is the graphic's index in the previous frame, negative when it has none. With 50
        // graphics of which 49 are paired, boundsOf runs once.
        if (pairs[j] >= 0) {
            _bounds[j] = _previousBounds[static_cast<size_t>(pairs[j])];
            _whole[j] = _previousWhole[static_cast<size_t>(pairs[j])];
        } else {
            _bounds[j] = measure(j);
        }
        _after[j].bounds = _bounds[j];
        _after[j].whole = _whole[j];
    }
    return ChangedRegion(_before, _after, pairs, _width, _height, maxRects);
}

}  // namespace engine
