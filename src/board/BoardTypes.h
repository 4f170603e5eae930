#pragma once

#include <cstddef>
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

// The board grid as plain data, the one grid every part of the game works on:
// one code per cell, row-major, cell (i, j) at i * cols + j. The screen's
// board model (BoardModel), the bot's picture of the board, the path finder's
// grids in tests and benchmarks and the copy of the scene grid (BoardGrid)
// are all this grid.
struct TileGrid {
    static constexpr int EMPTY = -1;  // a free cell (a removed tile)
    static constexpr int NONE = -2;   // a cell that never holds a tile (the ring, a gap)
    static constexpr int TILE = 0;    // a tile whose picture is not told (a grid of flags)
    // Any other value is the picture type of the tile standing there.

    int rows = 0;            // grid rows, the ring included
    int cols = 0;            // grid columns, the ring included
    std::vector<int> cells;  // row-major

    TileGrid() = default;
    // A grid of the given size, every cell NONE.
    TileGrid(int gridRows, int gridCols)
        : rows(gridRows < 0 ? 0 : gridRows),
          cols(gridCols < 0 ? 0 : gridCols),
          cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), NONE) {}

    int Rows() const { return rows; }
    int Cols() const { return cols; }
    bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < rows && j < cols; }
    int At(int i, int j) const { return cells[Index(i, j)]; }
    void Set(int i, int j, int value) { cells[Index(i, j)] = value; }
    // A tile of no particular picture, or a free cell.
    void Set(int i, int j, bool tile) { cells[Index(i, j)] = tile ? TILE : EMPTY; }
    bool HasTile(int i, int j) const { return cells[Index(i, j)] >= 0; }
    int TileCount() const {
        int count = 0;
        for (int v : cells)
            if (v >= 0) ++count;
        return count;
    }

  protected:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
               static_cast<std::size_t>(j);
    }
};
