#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/ChangedRegion.h"
#include "engine/render/DrawList.h"

namespace engine {

// Tells the window loop whether drawing the scene now would paint anything
// other than the picture already on screen. Every frame it walks the scene as
// drawing does (so canvas scalers lay out exactly as they would) and writes
// down everything the renderer reads: the target's size and clear colour, each
// canvas layer's clip and raster scale, and for each graphic in drawing order
// its matrix, group opacity, rectangle, colour, sprite and settings, or its
// label's text and style. Two frames with the same record paint the same pixels.
//
// Game code writes these values straight into public fields, so no setter
// could see every change; comparing what drawing reads catches them all,
// whoever made them (a tween, a task, a click, a clock label, a new scene).
// Whatever the renderer starts to read must be written down here as well.
//
// Each graphic's part of the record (with its canvas layer's clip and raster
// scale) is kept apart, so that two frames can also tell where they differ:
// the old and the new pixel bounds of every graphic whose part changed, that
// came or went, or that moved in the drawing order (Region).
class Sprite;

class FrameWatch {
  public:
    // Records the scene for a target of the given size; true when the record
    // differs from the previous call's (always on the first call and after
    // Invalidate). The record is kept for the next call either way.
    bool Changed(int width, int height, Color clearColor);
    // The next Changed answers true (the picture on screen was lost).
    void Invalidate() { _valid = false; }
    // Bytes in the last record.
    size_t RecordSize() const { return _record.size(); }

    // Every pixel a graphic of the list may touch when drawn; `whole` set
    // when it must not be drawn cut (RegionItem::whole).
    using BoundsOf = std::function<PixelRect(const DrawItem&, const DrawLayer&, bool& whole)>;
    // After Changed, in the same frame: where the picture of this record
    // differs from the previous record's (ChangedRegion), the bounds of new
    // and changed graphics taken from boundsOf, the others' kept from the
    // frame before. The whole target when `whole` is set, on the first
    // record, after Invalidate, when the size or clear colour changed, or when
    // the previous changed record was not asked for its region. Empty when
    // nothing changed.
    std::vector<PixelRect> Region(const BoundsOf& boundsOf, bool whole = false,
                                  size_t maxRects = 8);
    // The list the last record was made from, and after Region each of its
    // graphics' bounds in drawing order (every layer's items one after another).
    const DrawList& List() const { return _list; }
    const std::vector<PixelRect>& Bounds() const { return _bounds; }

  private:
    struct ItemSpan {
        const Graphic* graphic = nullptr;
        uint32_t begin = 0, end = 0;  // its bytes in the record
        int layer = 0, index = 0;     // its place in the list
    };
    void Items(const std::vector<unsigned char>& record, const std::vector<ItemSpan>& spans,
               const std::vector<PixelRect>* bounds, const std::vector<unsigned char>* whole,
               std::vector<RegionItem>& out) const;

    DrawList _list;
    int _width = 0, _height = 0;
    std::vector<unsigned char> _record;
    std::vector<unsigned char> _previous;
    size_t _header = 0, _previousHeader = 0;  // bytes before the first graphic's
    std::vector<ItemSpan> _spans, _previousSpans;
    // Bounds of the graphics of the record and of the one before; known
    // when Region was asked for every changed record since the last whole one.
    std::vector<PixelRect> _bounds, _previousBounds;
    std::vector<unsigned char> _whole, _previousWhole;
    bool _boundsKnown = false, _previousBoundsKnown = false;
    bool _previousValid = false;
    std::vector<RegionItem> _before, _after;
    // The sprites of the last record, kept alive until the next one is made:
    // a sprite at the same address is then the same sprite, never a new one
    // that took a dead one's place.
    std::vector<std::shared_ptr<Sprite>> _sprites;
    std::vector<std::shared_ptr<Sprite>> _previousSprites;
    bool _valid = false;
};

}  // namespace engine
