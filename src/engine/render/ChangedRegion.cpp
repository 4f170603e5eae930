/*
 * Works out which rectangles of a target must be drawn again when one frame's list of graphics
 * replaces another's. PairUnchanged matches the items that paint the same in both lists;
 * ChangedRegion collects the old and new bounds of the others and hands them to MergeRects, which
 * cuts them to the target and joins them. ChangedRegion then widens rectangles that cut into an
 * item marked whole and merges again until nothing grows. No state is kept between calls, but
 * pairs holds indices into `before`, so it must come from the same two lists.
 */
#include "engine/render/ChangedRegion.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

PixelRect PixelRect::Union(const PixelRect& o) const {
    // An empty rectangle must stay out of the min and max: a default {0,0,0,0} joined with
    // {5,5,9,9} would otherwise stretch to {0,0,9,9}.
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Intersect(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Disjoint inputs give crossed edges; these become the one default rectangle, so that == finds
    // empty results equal.
    return r.Empty() ? PixelRect{} : r;
}

std::vector<int> PairUnchanged(const std::vector<RegionItem>& before,
                               const std::vector<RegionItem>& after) {
    std::vector<int> pairs(after.size(), -1);
    std::unordered_map<const void*, int> where;
    where.reserve(before.size());
    // When an id occurs twice in `before`, emplace keeps its first place and the later item stays
    // unpaired.
    for (size_t i = 0; i < before.size(); ++i) where.emplace(before[i].id, static_cast<int>(i));
    // The candidates: same graphic, same record; then the longest chain of
    // them whose places in `before` rise along `after` (patience sorting).
    std::vector<int> candidate(after.size(), -1);
    for (size_t j = 0; j < after.size(); ++j) {
        auto it = where.find(after[j].id);
        if (it != where.end() && before[static_cast<size_t>(it->second)].record == after[j].record)
            candidate[j] = it->second;
    }
    std::vector<int> tails;  // per chain length, the index in `after` of its smallest end
    std::vector<int> previous(after.size(), -1);
    for (size_t j = 0; j < after.size(); ++j) {
        if (candidate[j] < 0) continue;
        // The ends in tails rise by candidate, which allows a binary search. It stops at an equal
        // value, so chains rise strictly and no item of `before` is paired twice. Candidates 2, 0,
        // 1 end with tails at indices 1 and 2, and pairs -1, 0, 1.
        auto at = std::lower_bound(tails.begin(), tails.end(), candidate[j],
                                   [&](int t, int value) { return candidate[t] < value; });
        const int jj = static_cast<int>(j);
        if (at != tails.begin()) previous[j] = *(at - 1);
        if (at == tails.end())
            tails.push_back(jj);
        else
            *at = jj;
    }
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = previous[static_cast<size_t>(j)])
        pairs[static_cast<size_t>(j)] = candidate[static_cast<size_t>(j)];
    return pairs;
}

void MergeRects(std::vector<PixelRect>& rects, int width, int height, size_t maxRects) {
    const PixelRect target{0, 0, width, height};
    size_t kept = 0;
    // Compacts in place: kept never passes the element being read, and cut is already a copy.
    for (const PixelRect& r : rects) {
        const PixelRect cut = r.Intersect(target);
        if (!cut.Empty()) rects[kept++] = cut;
    }
    rects.resize(kept);
    // Overlapping rectangles, or two whose union costs no more than both, become one.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < rects.size() && !joined; ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const PixelRect u = rects[a].Union(rects[b]);
                // Two 2 x 2 squares side by side have a union of 8 pixels, no more than 4 + 4, and
                // join; two single pixels touching at a corner would need 4 for 2 and stay apart.
                if (rects[a].Intersects(rects[b]) ||
                    u.Area() <= rects[a].Area() + rects[b].Area()) {
                    rects[a] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                    // The search starts over, as the larger rectangle may now meet one that was
                    // already compared.
                    joined = true;
                    break;
                }
            }
    }
    // Too many: the pair whose union adds the fewest pixels, over and over.
    while (rects.size() > std::max<size_t>(maxRects, 1)) {
        size_t bestA = 0, bestB = 1;
        // -1 means no pair yet. Real costs are above 0, since cheaper pairs were joined before.
        long long bestCost = -1;
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const long long cost =
                    rects[a].Union(rects[b]).Area() - rects[a].Area() - rects[b].Area();
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        rects[bestA] = rects[bestA].Union(rects[bestB]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
        // The union may now overlap a third.
        MergeRects(rects, width, height, rects.size());
    }
    long long area = 0;
    // Nothing overlaps any more, so no pixel counts twice. Of 100 x 100 pixels, 6000 stay in
    // pieces and 6001 become the whole target.
    for (const PixelRect& r : rects) area += r.Area();
    // Most of the target: one pass over all of it is cheaper than pieces.
    if (area * 10 > target.Area() * 6) rects.assign(1, target);
}

std::vector<PixelRect> ChangedRegion(const std::vector<RegionItem>& before,
                                     const std::vector<RegionItem>& after,
                                     const std::vector<int>& pairs, int width, int height,
                                     size_t maxRects) {
    std::vector<PixelRect> rects;
    std::vector<bool> kept(before.size(), false);
    for (size_t j = 0; j < after.size(); ++j) {
        if (j < pairs.size() && pairs[j] >= 0)
            kept[static_cast<size_t>(pairs[j])] = true;
        else if (!after[j].bounds.Empty())
            rects.push_back(after[j].bounds);
    }
    // Where an unpaired graphic was drawn before, what lies under it has to show again.
    for (size_t i = 0; i < before.size(); ++i)
        if (!kept[i] && !before[i].bounds.Empty()) rects.push_back(before[i].bounds);
    MergeRects(rects, width, height, maxRects);
    // Graphics that must be drawn whole, as far as they lie on the target.
    const PixelRect target{0, 0, width, height};
    for (bool grown = !rects.empty(); grown;) {
        grown = false;
        for (const RegionItem& item : after) {
            if (!item.whole) continue;
            const PixelRect all = item.bounds.Intersect(target);
            for (PixelRect& r : rects)
                if (r.Intersects(all) && r.Intersect(all) != all) {
                    r = r.Union(all);
                    grown = true;
                }
        }
        // A joined rectangle may cut into another whole item, hence one more round.
        if (grown) MergeRects(rects, width, height, maxRects);
    }
    return rects;
}

std::vector<PixelRect> ChangedRegion(const std::vector<RegionItem>& before,
                                     const std::vector<RegionItem>& after, int width, int height,
                                     size_t maxRects) {
    return ChangedRegion(before, after, PairUnchanged(before, after), width, height, maxRects);
}

}  // namespace engine
