/*
 * Works out the rules of the tile board on plain cell values: which pairs link, how tiles slide
 * after a removal, and how a board without a linkable pair is made playable again. A value of 0 or
 * more is a picture, EMPTY a free cell, and NONE a cell that slides step over. AfterRemoval takes
 * a copy of the board through Remove and Slide; KeepLinkable alternates LinkablePairs and
 * Reshuffle, with MakeOnePairLinkable as its last resort. GameModel::CanLink judges the paths.
 */
#include "board/BoardModel.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "board/GameModel.h"
#include "engine/Log.h"
#include "engine/Random.h"

// The first row sets the width: longer rows are cut there, and a shorter one leaves its last cells
// as the constructor made them. Letters and digits share numbers, so 'c' and '3' are both picture
// 3; any other character, '0' included, gives NONE.
BoardModel BoardModel::FromRows(const std::vector<const char*>& picture) {
    const int height = static_cast<int>(picture.size());
    const int width = height ? static_cast<int>(std::strlen(picture.front())) : 0;
    BoardModel board(height, width);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width && picture[static_cast<size_t>(i)][j]; ++j) {
            const char c = picture[static_cast<size_t>(i)][j];
            int value = NONE;
            if (c == '.')
                value = EMPTY;
            else if (c >= 'a' && c <= 'z')
                value = c - 'a' + 1;
            else if (c >= '1' && c <= '9')
                value = c - '0';
            board.Set(i, j, value);
        }
    return board;
}

// ------------------------------------------------------------------ links

bool BoardModel::Links(Point a, Point b) const {
    return At(a.x, a.y) >= 0 && At(a.x, a.y) == At(b.x, b.y) && !(a == b) &&
           GameModel::CanLink(a, b, *this);
}

std::vector<TilePair> BoardModel::LinkablePairs() const {
    const std::vector<Point> tiles = TileCells();
    // The tiles grouped by picture, each group in cell order.
    std::vector<size_t> byType(tiles.size());
    for (size_t k = 0; k < byType.size(); ++k) byType[k] = k;
    auto picture = [&](size_t k) { return At(tiles[k].x, tiles[k].y); };
    std::stable_sort(byType.begin(), byType.end(),
                     [&](size_t m, size_t n) { return picture(m) < picture(n); });
    // place is the inverse of byType: where each tile stands in the sorted order. Starting one
    // past it meets only later tiles of the same picture, so each pair comes once, earlier cell
    // first. Pictures 2, 1, 2 give byType 1, 0, 2; tile 0 stands at 1 and next meets tile 2.
    std::vector<size_t> place(tiles.size());
    for (size_t k = 0; k < byType.size(); ++k) place[byType[k]] = k;
    std::vector<TilePair> pairs;
    for (size_t a = 0; a < tiles.size(); ++a)
        for (size_t k = place[a] + 1; k < byType.size(); ++k) {
            const size_t b = byType[k];
            if (picture(b) != picture(a)) break;
            if (GameModel::CanLink(tiles[a], tiles[b], *this))
                pairs.emplace_back(tiles[a], tiles[b]);
        }
    return pairs;
}

// ------------------------------------------------------------------ slides

std::vector<SlideMove> BoardModel::PackLanes(bool vertical, bool toMin) {
    std::vector<SlideMove> moves;
    const int lanes = vertical ? cols : rows;
    const int n = vertical ? rows : cols;
    for (int lane = 0; lane < lanes; ++lane) {
        auto cell = [&](int k) { return vertical ? Point(k, lane) : Point(lane, k); };
        // Free cells, nearest the target edge first. A cell a tile has just left lies beyond those
        // still queued, so it goes to the back. NONE does not clear the queue, so tiles pass over
        // it: EMPTY, 3, NONE, 5 packed to the low end becomes 3, 5, NONE, EMPTY.
        std::deque<int> free;
        for (int step = 0; step < n; ++step) {
            const int k = toMin ? step : n - 1 - step;
            const Point here = cell(k);
            const int value = At(here.x, here.y);
            if (value == NONE) continue;
            if (value == EMPTY) {
                free.push_back(k);
                continue;
            }
            if (free.empty()) continue;
            // The free cell at f and the tile exchange places.
            const Point there = cell(free.front());
            free.pop_front();
            Set(there.x, there.y, value);
            Set(here.x, here.y, EMPTY);
            moves.push_back({here, there});
            free.push_back(k);
        }
    }
    return moves;
}

std::vector<SlideMove> BoardModel::Slide(int rule) {
    switch (rule) {
        case SlideRule::DOWN:
            return PackLanes(true, false);
        case SlideRule::LEFT:
            return PackLanes(false, true);
        case SlideRule::UP:
            return PackLanes(true, true);
        case SlideRule::RIGHT:
            return PackLanes(false, false);
        default:
            return {};
    }
}

// ------------------------------------------------------------------ removal

void BoardModel::Remove(const TilePair& pair) {
    Set(pair.first.x, pair.first.y, EMPTY);
    Set(pair.second.x, pair.second.y, EMPTY);
    if (bombTicking && (pair.first == bomb || pair.second == bomb)) bombTicking = false;
}

BoardModel BoardModel::AfterRemoval(const TilePair& pair) const {
    BoardModel next = *this;
    next.Remove(pair);
    if (moveType == SlideRule::NONE) return next;
    const int rule = NextRule();
    next.moveTypeNow = rule;
    // The bomb travels with its tile. A tile moves at most once in a slide, so the first match
    // settles it.
    for (const SlideMove& move : next.Slide(rule))
        if (next.bombTicking && move.from == next.bomb) {
            next.bomb = move.to;
            break;
        }
    return next;
}

// ------------------------------------------------------------------ deadlock

bool BoardModel::AnyPictureTwice() const {
    std::map<int, int> counts;
    for (int v : cells)
        if (v >= 0 && ++counts[v] >= 2) return true;
    return false;
}

std::vector<Point> BoardModel::TileCells() const {
    std::vector<Point> tiles;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (HasTile(i, j)) tiles.emplace_back(i, j);
    return tiles;
}

std::vector<int> BoardModel::Pictures() const {
    std::vector<int> pictures;
    for (int v : cells)
        if (v >= 0) pictures.push_back(v);
    return pictures;
}

// Tiles stay in their cells and only pictures change hands. Pictures() must pick cells by the same
// test as the loop here, or next would run out of step.
void BoardModel::Reshuffle() {
    std::vector<int> pictures = Pictures();
    RandomList(pictures);
    size_t next = 0;
    for (int& v : cells)
        if (v >= 0) v = pictures[next++];
}

// Finds a tile a with a twin c and a differently pictured tile b that a can link to, then
// exchanges the pictures of b and c, so a's match now lies at b. The result names the two
// exchanged cells, not the pair that links; it is none when no such three tiles exist.
std::optional<TilePair> BoardModel::MakeOnePairLinkable() {
    const std::vector<Point> tiles = TileCells();
    auto picture = [&](Point p) { return At(p.x, p.y); };
    for (const Point& a : tiles) {
        const Point* c = nullptr;
        for (const Point& other : tiles)
            if (!(other == a) && picture(other) == picture(a)) {
                c = &other;
                break;
            }
        if (!c) continue;
        for (const Point& b : tiles) {
            if (b == a || picture(b) == picture(a)) continue;
            if (!GameModel::CanLink(a, b, *this)) continue;
            const int bPicture = picture(b);
            Set(b.x, b.y, picture(a));
            Set(c->x, c->y, bPicture);
            return TilePair(b, *c);
        }
    }
    return std::nullopt;
}

BoardModel::Unblocking BoardModel::KeepLinkable(int reshuffleLimit,
                                                const PicturesChanged& changed) {
    Unblocking done;
    for (;; ++done.reshuffles) {
        done.pairs = LinkablePairs();
        if (!done.pairs.empty()) return done;
        if (!AnyPictureTwice()) {
            // A board with an odd tile count can end with one tile that has no
            // partner; no reshuffle can help it.
            engine::Log::Error(NO_PARTNER_LOG);
            return done;
        }
        engine::Log::Info(RESHUFFLE_LOG);
        // The limit is tested before shuffling, so a limit of 2 allows two reshuffles and a limit
        // of 0 goes straight to the exchange. If no exchange is possible, changed still gets an
        // empty list and pairs may stay empty.
        if (done.reshuffles >= reshuffleLimit) {
            done.forced = true;
            std::vector<Point> exchanged;
            if (std::optional<TilePair> cells = MakeOnePairLinkable())
                exchanged = {cells->first, cells->second};
            if (changed) changed(exchanged, false);
            done.pairs = LinkablePairs();
            return done;
        }
        Reshuffle();
        if (changed) changed(TileCells(), true);
    }
}

// Each step swaps place i - 1 with a later one and then leaves it settled. A list of n takes n - 1
// draws, none for 0 or 1 entries; another number of draws would shift all later results of a
// seeded run.
void BoardModel::RandomList(std::vector<int>& list) {
    const int n = static_cast<int>(list.size());
    for (int i = 1; i < n; ++i) {
        const int r = engine::Random::Range(i, n - 1);
        std::swap(list[static_cast<size_t>(i - 1)], list[static_cast<size_t>(r)]);
    }
}
