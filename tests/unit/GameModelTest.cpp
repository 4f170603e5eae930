/*
 * Checks the rules by which GameModel links two cells: a path over empty cells with at most two
 * turns, straight before one turn before two. Drawn boards pin exact paths, and smaller tests pin
 * the steps behind them, such as clear runs and the order of candidate lines from Scan. Random
 * boards then compare CheckLink with an independent search, CanLink with CheckLink, and
 * CheckTwoCorner with a path rebuilt from Scan. The last part repeats the drawn boards on grids of
 * Item components and on BoardGrid copies of them. In a Point, x is the row and y the column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TurnSearch.h"
#include "board/GameModel.h"
#include "board/Item.h"
#include "engine/Log.h"

namespace {

// A board drawn as text: '#' a tile, '.' an empty cell, 'A' the first and 'B'
// the second tile asked about, '@' one tile asked about as both ends.
struct Picture {
    TileGrid grid;
    // A picture without the letter leaves its point at (-1, -1), outside any grid, so it cannot
    // pass for the real cell (0, 0).
    Point a{-1, -1};
    Point b{-1, -1};
};

Picture Parse(const std::vector<std::string>& rows) {
    Picture picture;
    const int height = static_cast<int>(rows.size());
    // The first row sets the width for the whole board; the check for zero rows comes first
    // because front() on an empty vector is undefined.
    const int width = height == 0 ? 0 : static_cast<int>(rows.front().size());
    picture.grid = TileGrid(height, width);
    for (int i = 0; i < height; ++i) {
        EXPECT_EQ(static_cast<int>(rows[i].size()), width) << "row " << i << " is ragged";
        for (int j = 0; j < width; ++j) {
            const char c = rows[i][j];
            // Anything but '.' counts as a tile, so the cells marked 'A', 'B' and '@' hold tiles
            // too.
            picture.grid.Set(i, j, c != '.');
            // '@' matches both this line and the next, which makes the two ends the same cell.
            if (c == 'A' || c == '@') picture.a = Point(i, j);
            if (c == 'B' || c == '@') picture.b = Point(i, j);
        }
    }
    return picture;
}

// Turns a path into text for failure messages, with a phrase of its own for the empty path so that
// it does not print as nothing.
std::string Describe(const PathList& path) {
    std::ostringstream out;
    if (path.empty()) out << "(no link)";
    for (const Point& p : path) out << p << ' ';
    return out.str();
}

// ---------------------------------------------------------------------------
// The paths CheckLink(A, B) finds on small boards.

struct PathCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> rows;
    // Holds each cell from A to B, both ends included; empty means no link. For one turn, the
    // corner in B's row and A's column is tried first: with A at (1, 1) and B at (3, 3) that is
    // (3, 1). If that corner or a leg to it is blocked, the corner (1, 3) is used. Swapping A and
    // B can therefore change the path, though not whether there is one.
    PathList expected;
};

// clang-format off
const std::vector<PathCase> PATH_CASES = {
    {"NeighboursInARow",
     {"....",
      ".AB.",
      "...."},
     {{1, 1}, {1, 2}}},
    {"NeighboursInAColumn",
     {"...",
      ".A.",
      ".B.",
      "..."},
     {{1, 1}, {2, 1}}},
    {"StraightBeatsAShortTwoTurnPath",
     {".....",
      ".A.B.",
      "....."},
     {{1, 1}, {1, 2}, {1, 3}}},
    {"StraightWalksFromTheFirstTileUpward",
     {"...",
      ".B.",
      "...",
      ".A.",
      "..."},
     {{3, 1}, {2, 1}, {1, 1}}},
    {"AroundTheTop",
     {"......",
      ".A##B.",
      "......"},
     {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}}},
    {"BlockedLegOfTheFirstCorner",
     {".....",
      ".A...",
      ".#...",
      "...B.",
      "....."},
     {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}},
    {"FirstCornerTakenBySomeTile",
     {".....",
      ".A...",
      ".....",
      ".#.B.",
      "....."},
     {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}},
    {"FirstCornerWhenBothAreClear",
     {".....",
      ".A...",
      ".....",
      "...B.",
      "....."},
     {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
    {"FirstCornerFollowsTheFirstTile",
     {".....",
      ".B...",
      ".....",
      "...A.",
      "....."},
     {{3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}}},
    {"CrossBlockMainDiagonal",
     {"....",
      ".A#.",
      ".#B.",
      "...."},
     {}},
    {"CrossBlockOtherDiagonal",
     {"....",
      ".#A.",
      ".B#.",
      "...."},
     {}},
    {"SameCell",
     {"...",
      ".@.",
      "..."},
     {}},
    {"ThroughTheLeftRing",
     {"...",
      ".A.",
      ".#.",
      ".B.",
      "..."},
     {{1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
    {"ThroughTheRightRingWhenTheLeftIsShut",
     {".....",
      ".#A..",
      ".###.",
      ".#B..",
      "....."},
     {{1, 2}, {1, 3}, {1, 4}, {2, 4}, {3, 4}, {3, 3}, {3, 2}}},
    {"NeverAboveTheTopRow",
     {"A##B",
      "####",
      "...."},
     {}},
    {"NeverLeftOfTheFirstColumn",
     {"A#..",
      "##..",
      "B#.."},
     {}},
    // Two turns: a vertical middle segment at column 2 wins over the
    // horizontal one at row 2, which serves just as well.
    {"VerticalMiddleBeforeHorizontal",
     {".....",
      ".A.#.",
      ".....",
      ".#.B.",
      "....."},
     {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}},
    // Columns 3 and 2 both serve with paths of one length; 3 is nearer A.
    {"NearestColumnFirst",
     {"......",
      ".#..A.",
      "......",
      ".B..#.",
      "......"},
     {{1, 4}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}}},
    // Column 0 lies farther than column 4 but comes first.
    {"TowardColumnZeroBeforeTheLastColumn",
     {".......",
      "...A...",
      ".###...",
      "...B...",
      "......."},
     {{1, 3}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    // Rows 2 and 4 both serve; the nearer one above A comes first.
    {"NearestRowAboveFirst",
     {"......",
      "......",
      "......",
      ".A#.B.",
      "......"},
     {{3, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 4}}},
    // Row 0 lies farther than row 4 but comes first.
    {"TowardRowZeroBeforeTheLastRow",
     {"......",
      "...#..",
      "..#...",
      ".A##B.",
      "......"},
     {{3, 1}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
};
// clang-format on

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkPathTest : public ::testing::TestWithParam<PathCase> {};

// Compares the whole path and not just its ends, so a change in the order of preference between
// equally good paths fails as well.
TEST_P(LinkPathTest, FindsTheExpectedPath) {
    const PathCase& c = GetParam();
    const Picture picture = Parse(c.rows);
    const PathList path = GameModel::CheckLink(picture.a, picture.b, picture.grid);
    EXPECT_EQ(path, c.expected) << "got " << Describe(path) << "\nwanted " << Describe(c.expected);
}

// Makes one test of each table entry, so a failing board is reported by its name.
INSTANTIATE_TEST_SUITE_P(GameModel, LinkPathTest, ::testing::ValuesIn(PATH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// No tile stands in the way here, so the refusal comes from both ends being one cell, in the
// middle of the grid as well as in its corner.
TEST(GameModelLinkTest, SameEmptyCellGivesNothing) {
    const Picture picture = Parse({"...", "...", "..."});
    EXPECT_TRUE(GameModel::CheckLink({1, 1}, {1, 1}, picture.grid).empty());
    EXPECT_TRUE(GameModel::CheckLink({0, 0}, {0, 0}, picture.grid).empty());
}

// ---------------------------------------------------------------------------
// Straight runs and the cells between two points.

TEST(GameModelStraightTest, RunsAreClearOnlyStrictlyBetweenTwoDifferentCells) {
    // The tiles stand at (1, 1) and (1, 3). From (1, 1) to (1, 3) the run is clear, because only
    // (1, 2) lies between and the ends are not looked at. From (1, 0) to (1, 2) it is blocked by
    // (1, 1). Neighbours have nothing between them and are clear, but a cell paired with itself is
    // not.
    const Picture picture = Parse({
        "......",
        ".#.#..",
        "......",
    });
    const TileGrid& g = picture.grid;
    struct Run {
        Point a, b;
        bool clear;
    };
    const std::vector<Run> runs = {
        {{0, 0}, {0, 5}, true},  {{1, 0}, {1, 5}, false}, {{1, 0}, {1, 2}, false},
        {{1, 2}, {1, 0}, false}, {{1, 1}, {1, 3}, true},  {{1, 2}, {1, 3}, true},
        {{1, 4}, {1, 5}, true},  {{1, 2}, {1, 2}, false}, {{1, 1}, {1, 1}, false},
        {{0, 1}, {1, 5}, true},  // only the row of the first point counts
    };
    for (const Run& r : runs)
        EXPECT_EQ(GameModel::CheckHorizon(r.a, r.b, g), r.clear) << r.a << " " << r.b;

    // The same rules along a column, here that of the first point: (0, 2) to (2, 4) looks at (1,
    // 2) alone. (0, 1) to (1, 1) is clear although it ends on a tile.
    const std::vector<Run> columns = {
        {{0, 1}, {2, 1}, false}, {{2, 1}, {0, 1}, false}, {{0, 0}, {2, 0}, true},
        {{0, 1}, {1, 1}, true},  {{2, 2}, {2, 2}, false}, {{0, 2}, {2, 4}, true},
    };
    for (const Run& r : columns)
        EXPECT_EQ(GameModel::CheckVertical(r.a, r.b, g), r.clear) << r.a << " " << r.b;
}

// The list leaves out both ends, so a caller can join pieces by adding each corner once. Its order
// follows the direction of travel: from (1, 5) to (1, 1) the columns run 4, 3, 2.
TEST(GameModelStraightTest, PathListWalksFromTheFirstPoint) {
    const TileGrid g(4, 6);
    struct Between {
        Point a, b;
        PathList cells;
    };
    // Neighbours and a cell paired with itself both give an empty list, so an empty answer alone
    // does not say whether two cells are linked.
    const std::vector<Between> cases = {
        {{1, 1}, {1, 4}, {{1, 2}, {1, 3}}},
        {{1, 5}, {1, 1}, {{1, 4}, {1, 3}, {1, 2}}},
        {{0, 2}, {3, 2}, {{1, 2}, {2, 2}}},
        {{3, 2}, {0, 2}, {{2, 2}, {1, 2}}},
        {{1, 1}, {1, 2}, {}},
        {{2, 1}, {1, 1}, {}},
        {{2, 2}, {2, 2}, {}},
        {{0, 0}, {2, 3}, {{1, 0}}},  // rows differ: walks the first point's column
    };
    for (const Between& c : cases)
        EXPECT_EQ(GameModel::CheckPathList(c.a, c.b, g), c.cells) << c.a << " " << c.b;
}

// ---------------------------------------------------------------------------
// The candidate middle segments and their order.

TEST(GameModelScanTest, ListsColumnsLeftThenRightThenRowsUpThenDown) {
    const Picture picture = Parse({
        "....",
        ".A..",
        "..B.",
        "....",
    });
    // A vertical line runs from A's row to B's row, a horizontal one from A's column to B's
    // column. With A at (1, 1) and B at (2, 2), columns 1 and 2 are missing because one end of
    // each line would sit on a tile, and rows 1 and 2 are missing for the same reason.
    const std::vector<Line> expected = {
        Line({1, 0}, {2, 0}, Line::VERTICAL),
        Line({1, 3}, {2, 3}, Line::VERTICAL),
        Line({0, 1}, {0, 2}, Line::HORIZONTAL),
        Line({3, 1}, {3, 2}, Line::HORIZONTAL),
    };
    EXPECT_EQ(GameModel::Scan(picture.a, picture.b, picture.grid), expected);
}

TEST(GameModelScanTest, OwnColumnOfAnEmptyFirstCellIsListedTwiceButNeverServes) {
    // The first point is an empty cell here, so the lines through it qualify.
    const TileGrid g(3, 3);
    // Both points lie in column 1. The leftward and the rightward pass each start at that column,
    // so it appears twice. No row is listed, since a horizontal line from column 1 to column 1
    // would be a single cell, and a run from a cell to itself is not clear.
    const std::vector<Line> lines = GameModel::Scan({0, 1}, {2, 1}, g);
    const std::vector<Line> expected = {
        Line({0, 1}, {2, 1}, Line::VERTICAL), Line({0, 0}, {2, 0}, Line::VERTICAL),
        Line({0, 1}, {2, 1}, Line::VERTICAL), Line({0, 2}, {2, 2}, Line::VERTICAL)};
    EXPECT_EQ(lines, expected);
    // The line in column 1 begins at the first point itself, so the leg leading to it has no
    // length and counts as blocked. Column 0 is the next line and the first that serves.
    const PathList path = GameModel::CheckTwoCorner({0, 1}, {2, 1}, g);
    const PathList viaColumnZero = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}};
    EXPECT_EQ(path, viaColumnZero);
}

// ---------------------------------------------------------------------------
// Against an independent search: breadth-first over (cell, heading) counting
// turns, on random boards.

using turnsearch::FewestTurns;

// Empty when the path is a sound link from a to b; else what is wrong.
// turnsOut receives the number of turns.
std::string CheckPath(const TileGrid& g, Point a, Point b, const PathList& path, int& turnsOut) {
    // The length is checked first because front() and back() need a path that is not empty.
    if (path.size() < 2) return "shorter than two cells";
    if (!(path.front() == a) || !(path.back() == b)) return "does not run from a to b";
    int turns = 0;
    // -1 means no step yet, 0 a step that changes the row, 1 a step that changes the column.
    int heading = -1;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const Point p = path[k];
        if (p.x < 0 || p.y < 0 || p.x >= g.Rows() || p.y >= g.Cols()) return "leaves the grid";
        // The first and last cells are exempt, as they hold the two tiles being linked.
        if (k > 0 && k + 1 < path.size() && g.HasTile(p.x, p.y)) return "crosses a tile";
        for (std::size_t m = 0; m < k; ++m)
            if (path[m] == p) return "visits a cell twice";
        if (k == 0) continue;
        const Point q = path[k - 1];
        // Neighbouring cells differ by exactly one in one coordinate, so a sum of 0 or 2 and more
        // is a gap, a repeat or a diagonal step.
        if (std::abs(p.x - q.x) + std::abs(p.y - q.y) != 1) return "jumps between cells";
        const int step = p.x != q.x ? 0 : 1;
        // Stepping up and then straight back down keeps the heading and would not count as a turn,
        // but it returns to an earlier cell and is caught by the check above. As an example, (1,
        // 1), (0, 1), (0, 2), (1, 2) has headings 0, 1, 0 and so two turns.
        if (heading >= 0 && step != heading) ++turns;
        heading = step;
    }
    // Reached only when the cells themselves are in order; an earlier return leaves the caller's
    // value untouched.
    turnsOut = turns;
    return turns > 2 ? "turns more than twice" : "";
}

TEST(GameModelPropertyTest, AgreesWithATurnCountingSearchOnRandomBoards) {
    // The fixed seed lets a failing round be run again; the messages print the round number to
    // find it.
    std::mt19937 random(20240607u);
    int linked = 0;
    int unlinked = 0;
    for (int round = 0; round < 4000; ++round) {
        const int rows = std::uniform_int_distribution<int>(1, 9)(random);
        const int cols = std::uniform_int_distribution<int>(1, 9)(random);
        const double density = std::uniform_real_distribution<double>(0.15, 0.85)(random);
        // Most boards keep an empty ring as in play; the rest test the edges.
        const bool ring = round % 4 != 0;
        // A new grid starts without tiles, so only the cells chosen below need setting.
        TileGrid g(rows, cols);
        std::vector<Point> tiles;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const bool edge = i == 0 || j == 0 || i == rows - 1 || j == cols - 1;
                // Boards with a ring and fewer than three rows or columns have no inner cells, so
                // they end up without tiles and are skipped below.
                if (ring && edge) continue;
                if (std::bernoulli_distribution(density)(random)) {
                    g.Set(i, j, true);
                    tiles.emplace_back(i, j);
                }
            }
        // A pair needs two tiles. Without this check an empty list would also make size() - 1 wrap
        // round to a huge index in the line below.
        if (tiles.size() < 2) continue;
        std::uniform_int_distribution<std::size_t> pick(0, tiles.size() - 1);
        for (int pair = 0; pair < 6; ++pair) {
            const Point a = tiles[pick(random)];
            const Point b = tiles[pick(random)];
            // The two picks are independent and may hit the same tile, which has no link by rule
            // and is covered by tests of its own.
            if (a == b) continue;
            const int fewest = FewestTurns(g, a, b);
            // The path may differ by direction, but whether one exists and how many turns it takes
            // must not, so one search result serves for both.
            for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                const PathList path = GameModel::CheckLink(from, to, g);
                // A negative count from the search stands for no link. This has to hold before the
                // path is examined, and unlinked pairs then have nothing more to check.
                ASSERT_EQ(!path.empty(), fewest >= 0)
                    << "round " << round << " " << from << " -> " << to << ": " << Describe(path)
                    << " but the search found " << fewest << " turns";
                if (path.empty()) continue;
                // Starts at a value no sound path can have, so a missing count cannot match the
                // search.
                int turns = -1;
                const std::string fault = CheckPath(g, from, to, path, turns);
                ASSERT_EQ(fault, "") << "round " << round << ": " << Describe(path);
                // Straight before one turn before two.
                ASSERT_EQ(turns, fewest) << "round " << round << ": " << Describe(path);
            }
            (fewest >= 0 ? linked : unlinked)++;
        }
    }
    // The boards are varied enough to exercise both answers.
    EXPECT_GT(linked, 2000);
    EXPECT_GT(unlinked, 2000);
}

// The bare answer of the deadlock scan: for every two cells of random
// boards, tiles or not, the same one or not, CanLink answers whether
// CheckLink finds a path.
TEST(GameModelCanLinkTest, AnswersAsCheckLinkForEveryTwoCells) {
    // No ring is kept free here and the ends need not be tiles, so the pairs include border cells,
    // empty cells and a cell with itself. The largest board, 8 by 8, gives 64 * 64 = 4096 ordered
    // pairs.
    std::mt19937 random(777u);
    int linked = 0;
    int unlinked = 0;
    for (int round = 0; round < 150; ++round) {
        const int rows = std::uniform_int_distribution<int>(1, 8)(random);
        const int cols = std::uniform_int_distribution<int>(1, 8)(random);
        const double density = std::uniform_real_distribution<double>(0.1, 0.9)(random);
        TileGrid g(rows, cols);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                g.Set(i, j, std::bernoulli_distribution(density)(random));
        for (int ai = 0; ai < rows; ++ai)
            for (int aj = 0; aj < cols; ++aj)
                for (int bi = 0; bi < rows; ++bi)
                    for (int bj = 0; bj < cols; ++bj) {
                        const Point a(ai, aj);
                        const Point b(bi, bj);
                        const bool path = !GameModel::CheckLink(a, b, g).empty();
                        ASSERT_EQ(GameModel::CanLink(a, b, g), path)
                            << "round " << round << " " << a << " -> " << b;
                        (path ? linked : unlinked)++;
                    }
    }
    // The loop only shows that the two methods agree, which they would also do if both refused
    // everything. These lower limits make sure that both answers occurred often.
    EXPECT_GT(linked, 10000);
    EXPECT_GT(unlinked, 10000);
}

// The two-turn path as the lines of Scan choose it: the first line that
// serves, each tile reaching its end of the line along its own row (vertical
// line) or column (horizontal line).
PathList FirstServingLineOfScan(Point a, Point b, const TileGrid& g) {
    for (const Line& line : GameModel::Scan(a, b, g)) {
        // Scan lists lines that are clear in themselves but says nothing about the way to them, so
        // both legs are checked here. A leg of no length counts as blocked, which rules out lines
        // that start or end at a or b.
        const bool serves =
            line.direct == Line::VERTICAL
                ? GameModel::CheckHorizon(a, line.a, g) && GameModel::CheckHorizon(b, line.b, g)
                : GameModel::CheckVertical(a, line.a, g) && GameModel::CheckVertical(b, line.b, g);
        if (!serves) continue;
        // Joins three runs: a to line.a, along the line, and line.b to b. CheckPathList leaves out
        // the ends, so each run adds its own last cell and no corner appears twice. On an empty 3
        // by 3 grid, (0, 1) to (2, 1) by column 0 gives (0, 1), (0, 0), (1, 0), (2, 0), (2, 1).
        PathList path = {a};
        for (const auto& [from, to] :
             {std::pair{a, line.a}, std::pair{line.a, line.b}, std::pair{line.b, b}}) {
            for (const Point& p : GameModel::CheckPathList(from, to, g)) path.push_back(p);
            path.push_back(to);
        }
        return path;
    }
    // Without a serving line the result is empty, the same answer CheckTwoCorner must give.
    return {};
}

// CheckTwoCorner is called directly, so it is tested even for pairs that CheckLink would settle
// with a straight or one-turn path. Comparing whole paths also pins which line is chosen when
// several would do.
TEST(GameModelTwoCornerTest, TakesTheFirstServingLineOfScanForEveryTwoCells) {
    std::mt19937 random(4242u);
    int found = 0;
    for (int round = 0; round < 150; ++round) {
        const int rows = std::uniform_int_distribution<int>(1, 8)(random);
        const int cols = std::uniform_int_distribution<int>(1, 8)(random);
        const double density = std::uniform_real_distribution<double>(0.1, 0.8)(random);
        TileGrid g(rows, cols);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                g.Set(i, j, std::bernoulli_distribution(density)(random));
        for (int ai = 0; ai < rows; ++ai)
            for (int aj = 0; aj < cols; ++aj)
                for (int bi = 0; bi < rows; ++bi)
                    for (int bj = 0; bj < cols; ++bj) {
                        const Point a(ai, aj);
                        const Point b(bi, bj);
                        const PathList expected = FirstServingLineOfScan(a, b, g);
                        ASSERT_EQ(GameModel::CheckTwoCorner(a, b, g), expected)
                            << "round " << round << " " << a << " -> " << b;
                        // Adds 1 for a path and 0 for none; the total is checked at the end so
                        // that a run of empty results on both sides cannot pass.
                        found += !expected.empty();
                    }
    }
    EXPECT_GT(found, 10000);
}

// ---------------------------------------------------------------------------

TEST(GameModelFinishTest, EveryCellCountsBorderIncluded) {
    // A grid without cells has no tile left and so counts as finished.
    EXPECT_TRUE(GameModel::IsFinish(TileGrid()));
    const int rows = 4;
    const int cols = 5;
    EXPECT_TRUE(GameModel::IsFinish(TileGrid(rows, cols)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // A fresh grid for each position keeps exactly one tile on the board. Of the 20 cells,
            // 14 lie on the border, so a scan of the inner cells alone would miss most of them.
            TileGrid g(rows, cols);
            g.Set(i, j, true);
            EXPECT_FALSE(GameModel::IsFinish(g)) << "tile at " << Point(i, j);
        }
}

TEST(GameModelBadPointTest, PointsOutsideTheGridAreLoggedAndAnsweredWithNothing) {
    engine::LogCapture log;
    // Valid rows are 0 to 2 and valid columns 0 to 3, so (1, 4) and (3, 0) each lie just one step
    // outside.
    const TileGrid g(3, 4);
    EXPECT_TRUE(GameModel::CheckLink({-1, 0}, {1, 1}, g).empty());
    EXPECT_TRUE(GameModel::CheckLink({1, 1}, {1, 4}, g).empty());
    EXPECT_FALSE(GameModel::CheckHorizon({1, 0}, {1, 7}, g));
    EXPECT_FALSE(GameModel::CheckVertical({3, 0}, {0, 0}, g));
    EXPECT_TRUE(GameModel::CheckPathList({1, 0}, {1, 9}, g).empty());
    EXPECT_TRUE(GameModel::CheckOneCorner({0, 0}, {5, 5}, g).empty());
    EXPECT_TRUE(GameModel::Scan({0, -2}, {2, 2}, g).empty());
    EXPECT_TRUE(GameModel::CheckTwoCorner({0, 0}, {2, 4}, g).empty());
    // Eight calls and eight errors: each call reports its bad point once, with no second report
    // from a helper it might use.
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 8);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "GameModel.CheckLink"));

    log.Clear();
    // A list without rows has no valid cell, so even (0, 0) is outside. The log was cleared
    // before, so this one error is counted alone.
    EXPECT_TRUE(GameModel::CheckLink({0, 0}, {0, 1}, ItemList{}).empty());
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 1);
}

// Pins the action words letter for letter, so a changed spelling fails here.
TEST(GameModelActionWordTest, Values) {
    EXPECT_EQ(GameModel::BACK_GAME_CONTIUE, "contiue");
    EXPECT_EQ(GameModel::BACK_GAME_CLOSE, "close");
    EXPECT_EQ(GameModel::BACK_GAME_RESTART, "restart");
    EXPECT_EQ(GameModel::BACK_GAME_ADDTIME, "addTime");
    EXPECT_EQ(GameModel::BACK_GAME_FAIL, "fail");
}

// ---------------------------------------------------------------------------
// On the board grid of tile components.

class GameModelItemListTest : public EngineTest {
  protected:
    // One object with an Item per cell; a tile wherever the picture has one.
    ItemList Build(const TileGrid& g) {
        // The list holds references to components and not the components themselves: when a tile's
        // object is destroyed, its entry stays in place and reads as empty. Tests below depend on
        // that.
        ItemList list(static_cast<std::size_t>(g.Rows()));
        for (int i = 0; i < g.Rows(); ++i)
            for (int j = 0; j < g.Cols(); ++j) {
                auto* item = engine::GameObject::Create("cell")->AddComponent<Item>();
                item->hasItem = g.HasTile(i, j);
                // Each item carries its own cell as its position, which the paths on this kind of
                // grid are expected to match.
                item->pos = Point(i, j);
                list[static_cast<std::size_t>(i)].emplace_back(item);
            }
        return list;
    }
};

// Runs the table used for the plain grid, so both kinds of grid are held to the same paths and the
// same order of preference.
TEST_F(GameModelItemListTest, GivesTheSamePathsAsThePlainGrid) {
    for (const PathCase& c : PATH_CASES) {
        const Picture picture = Parse(c.rows);
        const ItemList list = Build(picture.grid);
        EXPECT_EQ(GameModel::CheckLink(picture.a, picture.b, list), c.expected) << c.name;
    }
}

// BoardGrid is built from the list once and then asked instead of it. CanLink has to give the
// matching yes or no on the copy too.
TEST_F(GameModelItemListTest, ACopiedGridGivesTheSamePathsAsTheBoardGrid) {
    for (const PathCase& c : PATH_CASES) {
        const Picture picture = Parse(c.rows);
        const ItemList list = Build(picture.grid);
        const BoardGrid copy(list);
        EXPECT_EQ(GameModel::CheckLink(picture.a, picture.b, copy), c.expected) << c.name;
        EXPECT_EQ(GameModel::CanLink(picture.a, picture.b, copy), !c.expected.empty()) << c.name;
    }
}

TEST_F(GameModelItemListTest, ACopiedGridReadsEachCellAsTheBoardGridDid) {
    const Picture picture = Parse({
        "#..#",
        ".##.",
        "#.#.",
    });
    ItemList list = Build(picture.grid);
    engine::Destroy(list[0][0]->GetGameObject());  // gone: empty
    // Destroy is followed by one step of the loop, after which the reference to the object is
    // expected to be empty.
    engine::Loop::Step(1);
    list[1][1]->hasItem = false;    // taken off
    list[2][2]->pos = Point(7, 8);  // reports a point of its own
    // Takes the entry for (1, 3) out of the list, so row 1 has three entries while row 0 still has
    // four.
    list[1].pop_back();             // a short row
    auto* extra = engine::GameObject::Create("cell")->AddComponent<Item>();
    extra->hasItem = true;
    list[2].emplace_back(extra);  // past the width of row 0

    const BoardGrid copy(list);
    // The width comes from row 0: row 1 is shorter and row 2 has a fifth entry, yet the copy has
    // four columns. The sizes are asserted first because the loops below index the expected rows
    // with them.
    ASSERT_EQ(copy.Rows(), 3);
    ASSERT_EQ(copy.Cols(), 4);
    // Compared with the picture, (0, 0) is gone with its object and (1, 1) was taken off. The
    // missing entry (1, 3) reads as empty, and the extra tile in column 4 does not show.
    const std::vector<std::string> tiles = {"...#", "..#.", "#.#."};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(copy.HasTile(i, j), tiles[i][j] == '#') << Point(i, j);
            // Only (2, 2) reports the point stored in its item. The destroyed (0, 0) and the
            // missing (1, 3) have no item to ask and answer with their own row and column.
            EXPECT_EQ(copy.PosAt(i, j), i == 2 && j == 2 ? Point(7, 8) : Point(i, j))
                << Point(i, j);
        }
    std::vector<Item*> items;
    for (const auto& line : list)
        for (const auto& ref : line)
            if (Item* item = ref.Get()) items.push_back(item);
    // Items() lists the living items row by row and includes the extra one past the width, which
    // HasTile and PosAt are not asked about.
    EXPECT_EQ(copy.Items(), items);
    // Twelve cells, less the destroyed one and the removed entry, plus the extra one, make 11.
    EXPECT_EQ(copy.Items().size(), 11u);
    // Compares all 12 * 12 = 144 ordered pairs, so the copy must treat the gaps and the item with
    // the odd position just as the live list does.
    for (int ai = 0; ai < 3; ++ai)
        for (int aj = 0; aj < 4; ++aj)
            for (int bi = 0; bi < 3; ++bi)
                for (int bj = 0; bj < 4; ++bj)
                    EXPECT_EQ(GameModel::CheckLink({ai, aj}, {bi, bj}, copy),
                              GameModel::CheckLink({ai, aj}, {bi, bj}, list))
                        << Point(ai, aj) << " -> " << Point(bi, bj);

    // Later changes to the board do not reach the copy.
    list[0][1]->hasItem = true;
    EXPECT_FALSE(copy.HasTile(0, 1));
}

TEST_F(GameModelItemListTest, CellWhoseItemIsGoneReadsAsEmpty) {
    const Picture picture = Parse({
        ".....",
        ".A#B.",
        ".....",
    });
    ItemList list = Build(picture.grid);
    // The tile at (1, 2) blocks the straight run. Both ends share row 1, so no vertical middle
    // line is possible, and row 0 is tried before row 2.
    const PathList overTheTop = {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}};
    EXPECT_EQ(GameModel::CheckLink(picture.a, picture.b, list), overTheTop);

    engine::Destroy(list[1][2]->GetGameObject());
    engine::Loop::Step(1);
    // The entry must already be empty here, or the straight path below would prove nothing about
    // items that are gone.
    ASSERT_FALSE(list[1][2]);
    const PathList straight = {{1, 1}, {1, 2}, {1, 3}};
    EXPECT_EQ(GameModel::CheckLink(picture.a, picture.b, list), straight);

    EXPECT_FALSE(GameModel::IsFinish(list));
    // The two tiles left are removed in different ways, one by its flag and one by clearing the
    // reference. IsFinish has to read both as empty, along with the destroyed item between them.
    list[1][1]->hasItem = false;
    list[1][3] = nullptr;
    EXPECT_TRUE(GameModel::IsFinish(list));
}

}  // namespace
