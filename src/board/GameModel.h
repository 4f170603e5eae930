#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/BoardTypes.h"

// What the link finder needs to know of a board: its size and whether a cell
// holds a tile. A grid may also answer PosAt(i, j), the Point its cell
// reports for itself; without it the cell's own coordinates are used.
template <class G>
concept LinkGrid = requires(const G& grid, int i, int j) {
    { grid.Rows() } -> std::convertible_to<int>;
    { grid.Cols() } -> std::convertible_to<int>;
    { grid.HasTile(i, j) } -> std::convertible_to<bool>;
};

// A copy of the board grid for many questions in a row: the plain grid of
// the tiles standing in each cell (their pictures; TILE for a tile of no
// picture), with the Point each cell's Item reports, read through every
// handle once. It answers as the board grid it was copied from did at that
// moment: its width is that of row 0, and a cell whose Item is gone, or that
// a short row lacks, reads as empty and reports its own coordinates.
class BoardGrid : public TileGrid {
  public:
    explicit BoardGrid(const ItemList& itemList);

    Point PosAt(int i, int j) const { return _pos[Index(i, j)]; }
    // Every Item still there when the copy was made, rows top to bottom, each
    // left to right (cells past the width of row 0 included).
    const std::vector<Item*>& Items() const { return _items; }

  private:
    std::vector<Point> _pos;
    std::vector<Item*> _items;
};

// The link finder: can two tiles be joined by at most three straight segments
// (two turns) through empty cells, and along which cells. Stateless; every
// operation reads the grid and never changes it. The first tile steers every
// trial order, so CheckLink(a, b) and CheckLink(b, a) may give different paths
// for one pair. A point outside the grid is logged and answered with nothing.
class GameModel {
  public:
    // The answers of the pause and revive forms to the game screen.
    static inline const std::string BACK_GAME_CONTIUE = "contiue";
    static inline const std::string BACK_GAME_CLOSE = "close";
    static inline const std::string BACK_GAME_RESTART = "restart";
    static inline const std::string BACK_GAME_ADDTIME = "addTime";
    static inline const std::string BACK_GAME_FAIL = "fail";

    // On the board grid. A cell is empty when its Item is gone or its hasItem
    // is false; path cells between the corners report the Item's pos.

    // The path from a to b: straight, else one turn, else two turns; empty
    // when they do not link.
    static PathList CheckLink(Point a, Point b, const ItemList& itemList);
    // Row a.x is clear strictly between columns a.y and b.y; false for one cell.
    static bool CheckHorizon(Point a, Point b, const ItemList& itemList);
    // Column a.y is clear strictly between rows a.x and b.x; false for one cell.
    static bool CheckVertical(Point a, Point b, const ItemList& itemList);
    // The cells strictly between a and b, walking from a: along row a.x when
    // the rows are equal, else along column a.y.
    static PathList CheckPathList(Point a, Point b, const ItemList& itemList);
    // A one-turn path, turning at (b.x, a.y) when it can, else at (a.x, b.y).
    static PathList CheckOneCorner(Point a, Point b, const ItemList& itemList);
    // The candidate middle segments of two-turn paths, in trial order:
    // vertical ones from column a.y toward column 0, then from a.y toward the
    // last column; then horizontal ones from row a.x toward row 0, then
    // toward the last row.
    static std::vector<Line> Scan(Point a, Point b, const ItemList& itemList);
    // The path through the first line of Scan that both tiles reach.
    static PathList CheckTwoCorner(Point a, Point b, const ItemList& itemList);
    // No cell holds a tile.
    static bool IsFinish(const ItemList& itemList);

    // The same operations on any grid.

    template <LinkGrid G>
    static PathList CheckLink(Point a, Point b, const G& grid) {
        if (!CheckPoints("CheckLink", a, b, grid)) return {};
        return Link(a, b, grid);
    }
    // Whether CheckLink(a, b, grid) finds a path, without building it; the
    // answer of the deadlock scan.
    template <LinkGrid G>
    static bool CanLink(Point a, Point b, const G& grid) {
        if (!CheckPoints("CanLink", a, b, grid)) return false;
        return Links(a, b, grid);
    }
    template <LinkGrid G>
    static bool CheckHorizon(Point a, Point b, const G& grid) {
        return CheckPoints("CheckHorizon", a, b, grid) && HorizonClear(a, b, grid);
    }
    template <LinkGrid G>
    static bool CheckVertical(Point a, Point b, const G& grid) {
        return CheckPoints("CheckVertical", a, b, grid) && VerticalClear(a, b, grid);
    }
    template <LinkGrid G>
    static PathList CheckPathList(Point a, Point b, const G& grid) {
        PathList list;
        if (CheckPoints("CheckPathList", a, b, grid)) AppendBetween(list, a, b, grid);
        return list;
    }
    template <LinkGrid G>
    static PathList CheckOneCorner(Point a, Point b, const G& grid) {
        if (!CheckPoints("CheckOneCorner", a, b, grid)) return {};
        return OneCorner(a, b, grid);
    }
    template <LinkGrid G>
    static std::vector<Line> Scan(Point a, Point b, const G& grid) {
        std::vector<Line> lines;
        if (!CheckPoints("Scan", a, b, grid)) return lines;
        ForEachLine(a, b, grid, [&](const Line& line) {
            lines.push_back(line);
            return false;
        });
        return lines;
    }
    template <LinkGrid G>
    static PathList CheckTwoCorner(Point a, Point b, const G& grid) {
        if (!CheckPoints("CheckTwoCorner", a, b, grid)) return {};
        return TwoCorner(a, b, grid);
    }
    template <LinkGrid G>
    static bool IsFinish(const G& grid) {
        const int rows = grid.Rows();
        const int cols = grid.Cols();
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                if (grid.HasTile(i, j)) return false;
        return true;
    }

  private:
    // Writes the error line for a point that lies outside the grid.
    static void LogOutside(const char* operation, Point a, Point b, int rows, int cols);

    template <LinkGrid G>
    static bool Inside(const G& grid, Point p) {
        return p.x >= 0 && p.y >= 0 && p.x < grid.Rows() && p.y < grid.Cols();
    }
    template <LinkGrid G>
    static bool CheckPoints(const char* operation, Point a, Point b, const G& grid) {
        if (Inside(grid, a) && Inside(grid, b)) return true;
        LogOutside(operation, a, b, grid.Rows(), grid.Cols());
        return false;
    }
    template <LinkGrid G>
    static bool Empty(const G& grid, Point p) {
        return !grid.HasTile(p.x, p.y);
    }
    template <LinkGrid G>
    static Point CellPos(const G& grid, int i, int j) {
        if constexpr (requires {
                          { grid.PosAt(i, j) } -> std::convertible_to<Point>;
                      })
            return grid.PosAt(i, j);
        else
            return Point(i, j);
    }

    // Below, both points are known to lie inside the grid.

    template <LinkGrid G>
    static bool HorizonClear(Point a, Point b, const G& grid) {
        if (a == b) return false;
        const int from = a.y < b.y ? a.y : b.y;
        const int to = a.y < b.y ? b.y : a.y;
        for (int j = from + 1; j < to; ++j)
            if (grid.HasTile(a.x, j)) return false;
        return true;
    }
    template <LinkGrid G>
    static bool VerticalClear(Point a, Point b, const G& grid) {
        if (a == b) return false;
        const int from = a.x < b.x ? a.x : b.x;
        const int to = a.x < b.x ? b.x : a.x;
        for (int i = from + 1; i < to; ++i)
            if (grid.HasTile(i, a.y)) return false;
        return true;
    }
    // Appends the cells strictly between a and b in walking order.
    template <LinkGrid G>
    static void AppendBetween(PathList& list, Point a, Point b, const G& grid) {
        if (a.x == b.x) {
            if (a.y == b.y) return;
            const int step = b.y > a.y ? 1 : -1;
            for (int j = a.y + step; j != b.y; j += step) list.push_back(CellPos(grid, a.x, j));
        } else {
            const int step = b.x > a.x ? 1 : -1;
            for (int i = a.x + step; i != b.x; i += step) list.push_back(CellPos(grid, i, a.y));
        }
    }
    // a, the cells to each corner in turn, every corner, b.
    template <LinkGrid G>
    static PathList Join(Point a, std::initializer_list<Point> corners, Point b, const G& grid) {
        PathList list;
        list.push_back(a);
        Point from = a;
        for (Point corner : corners) {
            AppendBetween(list, from, corner, grid);
            list.push_back(corner);
            from = corner;
        }
        AppendBetween(list, from, b, grid);
        list.push_back(b);
        return list;
    }

    template <LinkGrid G>
    static PathList Link(Point a, Point b, const G& grid) {
        if ((a.x == b.x && HorizonClear(a, b, grid)) || (a.y == b.y && VerticalClear(a, b, grid)))
            return Join(a, {}, b, grid);
        PathList path = OneCorner(a, b, grid);
        if (!path.empty()) return path;
        return TwoCorner(a, b, grid);
    }
    // The cells a tile reaches along its row (or column): from lo to hi, its
    // own cell included, every other one empty.
    struct Reach {
        int lo;
        int hi;
    };
    template <LinkGrid G>
    static Reach AlongRow(Point p, const G& grid) {
        Reach r{p.y, p.y};
        while (r.lo > 0 && !grid.HasTile(p.x, r.lo - 1)) --r.lo;
        const int cols = grid.Cols();
        while (r.hi + 1 < cols && !grid.HasTile(p.x, r.hi + 1)) ++r.hi;
        return r;
    }
    template <LinkGrid G>
    static Reach AlongColumn(Point p, const G& grid) {
        Reach r{p.x, p.x};
        while (r.lo > 0 && !grid.HasTile(r.lo - 1, p.y)) --r.lo;
        const int rows = grid.Rows();
        while (r.hi + 1 < rows && !grid.HasTile(r.hi + 1, p.y)) ++r.hi;
        return r;
    }
    // Link(a, b, grid) is not empty, without building the path.
    template <LinkGrid G>
    static bool Links(Point a, Point b, const G& grid) {
        if ((a.x == b.x && HorizonClear(a, b, grid)) || (a.y == b.y && VerticalClear(a, b, grid)))
            return true;
        const Point c1(b.x, a.y);
        if (Empty(grid, c1) && HorizonClear(b, c1, grid) && VerticalClear(a, c1, grid)) return true;
        const Point c2(a.x, b.y);
        if (Empty(grid, c2) && HorizonClear(a, c2, grid) && VerticalClear(b, c2, grid)) return true;
        return FirstServingLine(a, b, grid, [](const Line&) {});
    }
    template <LinkGrid G>
    static PathList OneCorner(Point a, Point b, const G& grid) {
        const Point c1(b.x, a.y);
        if (Empty(grid, c1) && HorizonClear(b, c1, grid) && VerticalClear(a, c1, grid))
            return Join(a, {c1}, b, grid);
        const Point c2(a.x, b.y);
        if (Empty(grid, c2) && HorizonClear(a, c2, grid) && VerticalClear(b, c2, grid))
            return Join(a, {c2}, b, grid);
        return {};
    }
    // Offers the candidate lines to visit in trial order until it answers true;
    // true when it did.
    template <LinkGrid G, class Visit>
    static bool ForEachLine(Point a, Point b, const G& grid, Visit&& visit) {
        const int rows = grid.Rows();
        const int cols = grid.Cols();
        auto column = [&](int k) {
            const Point p(a.x, k);
            const Point q(b.x, k);
            return Empty(grid, p) && Empty(grid, q) && VerticalClear(p, q, grid) &&
                   visit(Line(p, q, Line::VERTICAL));
        };
        auto row = [&](int r) {
            const Point p(r, a.y);
            const Point q(r, b.y);
            return Empty(grid, p) && Empty(grid, q) && HorizonClear(p, q, grid) &&
                   visit(Line(p, q, Line::HORIZONTAL));
        };
        for (int k = a.y; k >= 0; --k)
            if (column(k)) return true;
        for (int k = a.y; k < cols; ++k)
            if (column(k)) return true;
        for (int r = a.x; r >= 0; --r)
            if (row(r)) return true;
        for (int r = a.x; r < rows; ++r)
            if (row(r)) return true;
        return false;
    }
    // The first line of Scan(a, b) that serves a two-turn path, handed to use;
    // false when none does. A vertical line in column k serves exactly when
    // both tiles reach column k along their own rows (k being neither tile's
    // column) and the column is clear between the two rows; a horizontal line
    // likewise. So only the columns (rows) both tiles reach are looked at, in
    // the order Scan lists them: from the first tile's column toward column 0,
    // then from it toward the last column.
    template <LinkGrid G, class Use>
    static bool FirstServingLine(Point a, Point b, const G& grid, Use&& use) {
        if (a.x != b.x) {
            const Reach ra = AlongRow(a, grid);
            const Reach rb = AlongRow(b, grid);
            const int from = ra.lo > rb.lo ? ra.lo : rb.lo;
            const int to = ra.hi < rb.hi ? ra.hi : rb.hi;
            auto serves = [&](int k) {
                if (k == a.y || k == b.y || !VerticalClear(Point(a.x, k), Point(b.x, k), grid))
                    return false;
                use(Line(Point(a.x, k), Point(b.x, k), Line::VERTICAL));
                return true;
            };
            for (int k = a.y < to ? a.y : to; k >= from; --k)
                if (serves(k)) return true;
            for (int k = a.y > from ? a.y : from; k <= to; ++k)
                if (serves(k)) return true;
        }
        if (a.y != b.y) {
            const Reach ra = AlongColumn(a, grid);
            const Reach rb = AlongColumn(b, grid);
            const int from = ra.lo > rb.lo ? ra.lo : rb.lo;
            const int to = ra.hi < rb.hi ? ra.hi : rb.hi;
            auto serves = [&](int r) {
                if (r == a.x || r == b.x || !HorizonClear(Point(r, a.y), Point(r, b.y), grid))
                    return false;
                use(Line(Point(r, a.y), Point(r, b.y), Line::HORIZONTAL));
                return true;
            };
            for (int r = a.x < to ? a.x : to; r >= from; --r)
                if (serves(r)) return true;
            for (int r = a.x > from ? a.x : from; r <= to; ++r)
                if (serves(r)) return true;
        }
        return false;
    }
    template <LinkGrid G>
    static PathList TwoCorner(Point a, Point b, const G& grid) {
        PathList path;
        FirstServingLine(a, b, grid, [&](const Line& line) {
            path = Join(a, {line.a, line.b}, b, grid);
        });
        return path;
    }
};
