#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/Ref.h"

class Item;

// A cell of the board grid: x is the row (0 = the top border row), y the
// column (0 = the left border column).
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    Point() = default;
    Point(int xx, int yy) : x(xx), y(yy) {}

    bool operator==(const Point&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << '(' << p.x << ',' << p.y << ')';
}

// A candidate middle segment of a two-turn link. For a vertical segment both
// ends share a column, a lies in the first tile's row and b in the second
// tile's row; for a horizontal one both ends share a row, a lies in the first
// tile's column and b in the second tile's column.
struct Line {
    static constexpr std::int32_t VERTICAL = 0;
    static constexpr std::int32_t HORIZONTAL = 1;

    Point a;
    Point b;
    std::int32_t direct = VERTICAL;

    Line() = default;
    Line(Point aa, Point bb, int dir) : a(aa), b(bb), direct(dir) {}

    bool operator==(const Line&) const = default;
};

// The cells a link crosses, first tile to second tile, both included; empty
// when the two tiles do not link.
using PathList = std::vector<Point>;

// The board grid: itemList[i][j] is the tile component of row i, column j.
// A level of R x C tiles has R+2 rows and C+2 columns; the outer ring never
// holds a tile. The handles are weak: a cell whose Item is gone reads as empty.
using ItemList = std::vector<std::vector<engine::Ref<Item>>>;

// A plain grid of "a tile stands here" flags, for working on boards without
// scene objects (tests, benchmarks, trial reshuffles).
class TileGrid {
  public:
    TileGrid() = default;
    TileGrid(int rows, int cols, bool filled = false)
        : _rows(rows < 0 ? 0 : rows),
          _cols(cols < 0 ? 0 : cols),
          _cells(static_cast<std::size_t>(_rows) * static_cast<std::size_t>(_cols),
                 filled ? 1 : 0) {}

    int Rows() const { return _rows; }
    int Cols() const { return _cols; }
    bool HasTile(int i, int j) const { return _cells[Index(i, j)] != 0; }
    void Set(int i, int j, bool tile) { _cells[Index(i, j)] = tile ? 1 : 0; }

  private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(_cols) +
               static_cast<std::size_t>(j);
    }

    int _rows = 0;
    int _cols = 0;
    std::vector<unsigned char> _cells;
};
