#pragma once

#include <string_view>
#include <vector>

namespace engine {

// A rectangle of whole target pixels, x0..x1 and y0..y1 with the far edges
// excluded; empty when it has no pixel.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    PixelRect Union(const PixelRect& o) const;
    PixelRect Intersect(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

// One drawn graphic of a frame as the comparison of two frames sees it.
struct RegionItem {
    const void* id = nullptr;  // the graphic; pairs items of two frames
    std::string_view record;   // everything drawing reads of it (and of its canvas)
    PixelRect bounds;          // every pixel drawing it may touch
    // Drawn cut by a rectangle it would show other pixels inside it (a
    // stretch that samples from where the cut falls): a region that touches
    // it takes all of it.
    bool whole = false;
};

// For each item of `after`, the index of the item of `before` that paints
// the same pixels in the same place in the drawing order, or -1: the same
// graphic with the same record, the pairs in the same order in both frames
// (the longest such chain; a graphic that moved in the order is left out).
std::vector<int> PairUnchanged(const std::vector<RegionItem>& before,
                               const std::vector<RegionItem>& after);

// The pixels of a target of this size where two frames may differ: the old
// and the new bounds of every item not paired (see PairUnchanged), cut to the
// target. Overlapping rectangles are joined, and beyond maxRects the two whose
// union adds the fewest pixels; a rectangle that cuts into a graphic of
// `after` that must be drawn whole takes all of it; when the rectangles would
// cover most of the target the whole target is answered. Empty when nothing
// changed.
std::vector<PixelRect> ChangedRegion(const std::vector<RegionItem>& before,
                                     const std::vector<RegionItem>& after,
                                     const std::vector<int>& pairs, int width, int height,
                                     size_t maxRects = 8);
std::vector<PixelRect> ChangedRegion(const std::vector<RegionItem>& before,
                                     const std::vector<RegionItem>& after, int width, int height,
                                     size_t maxRects = 8);

// Joins overlapping rectangles, then the cheapest pairs until at most
// maxRects are left; the whole target when they would cover most of it.
void MergeRects(std::vector<PixelRect>& rects, int width, int height, size_t maxRects);

}  // namespace engine
