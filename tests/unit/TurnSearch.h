#pragma once

// An independent link search for checking the link finder: breadth-first over
// (cell, heading), counting turns. Shared by the tests and the benchmarks.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <deque>
#include <vector>

#include "board/BoardTypes.h"

namespace turnsearch {

inline constexpr int DX[4] = {-1, 1, 0, 0};
inline constexpr int DY[4] = {0, 0, -1, 1};

// The fewest turns of a path from a to b through empty cells, or -1 when it
// takes more than two.
inline int FewestTurns(const TileGrid& g, Point a, Point b) {
    const int rows = g.Rows();
    const int cols = g.Cols();
    struct State {
        int x, y, d;
    };
    std::vector<int> turns(static_cast<std::size_t>(rows * cols * 4), INT_MAX);
    auto at = [&](int x, int y, int d) -> int& {
        return turns[static_cast<std::size_t>((x * cols + y) * 4 + d)];
    };
    std::deque<State> queue;
    int best = INT_MAX;
    auto enter = [&](int x, int y, int d, int t, bool front) {
        if (t > 2 || x < 0 || y < 0 || x >= rows || y >= cols) return;
        if (Point(x, y) == b) {
            best = std::min(best, t);
            return;
        }
        if (g.HasTile(x, y) || t >= at(x, y, d)) return;
        at(x, y, d) = t;
        if (front)
            queue.push_front({x, y, d});
        else
            queue.push_back({x, y, d});
    };
    if (a == b) return -1;
    for (int d = 0; d < 4; ++d) enter(a.x + DX[d], a.y + DY[d], d, 0, false);
    while (!queue.empty()) {
        const State s = queue.front();
        queue.pop_front();
        const int t = at(s.x, s.y, s.d);
        for (int d = 0; d < 4; ++d)
            enter(s.x + DX[d], s.y + DY[d], d, t + (d == s.d ? 0 : 1), d == s.d);
    }
    return best == INT_MAX ? -1 : best;
}

}  // namespace turnsearch
