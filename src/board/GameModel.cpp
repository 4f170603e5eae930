/*
 * Runs the link finder's templates on the scene's board grid. Each ItemList overload wraps the
 * list in an ItemGrid, which reads the weak handles afresh at every question, and hands it to the
 * template of the same name. BoardGrid instead reads each handle once and keeps the result, so
 * later changes to the items do not show in it.
 */
#include "board/GameModel.h"

#include <sstream>

#include "board/Item.h"
#include "engine/Log.h"

namespace {

// The board grid as the finder sees it. Its width is that of row 0; a cell
// whose Item is gone, or that a short row lacks, reads as empty and reports
// its own coordinates.
class ItemGrid {
  public:
    explicit ItemGrid(const ItemList& list)
        : _list(list), _cols(list.empty() ? 0 : static_cast<int>(list.front().size())) {}

    int Rows() const { return static_cast<int>(_list.size()); }
    int Cols() const { return _cols; }
    bool HasTile(int i, int j) const {
        const Item* item = At(i, j);
        return item && item->hasItem;
    }
    Point PosAt(int i, int j) const {
        const Item* item = At(i, j);
        return item ? item->pos : Point(i, j);
    }

  private:
    const Item* At(int i, int j) const {
        // Only the column is checked, because rows may differ in length; the caller must keep i
        // below Rows().
        const auto& row = _list[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(j) < row.size() ? row[static_cast<std::size_t>(j)].Get()
                                                        : nullptr;
    }

    // A reference, so the list must outlive this object; the temporaries made below last just for
    // one call.
    const ItemList& _list;
    int _cols;
};

}  // namespace

BoardGrid::BoardGrid(const ItemList& itemList)
    : TileGrid(static_cast<int>(itemList.size()),
               itemList.empty() ? 0 : static_cast<int>(itemList.front().size())),
      _pos(cells.size()) {
    for (int i = 0; i < rows; ++i) {
        const auto& row = itemList[static_cast<std::size_t>(i)];
        const int width = static_cast<int>(row.size());
        // Runs to the longer of this row and row 0. With row 0 five wide, a row of seven adds its
        // last two Items to _items only, and a row of three gets NONE in columns 3 and 4.
        for (int j = 0; j < width || j < cols; ++j) {
            Item* item = j < width ? row[static_cast<std::size_t>(j)].Get() : nullptr;
            if (item) _items.push_back(item);
            if (j >= cols) continue;
            // A tile of type 4 gives 4, and a tile with a negative type gives TILE, since HasTile
            // needs a code of at least 0. Without a tile, type 4 gives EMPTY and a negative type
            // stays NONE.
            int code = NONE;
            if (item && item->hasItem)
                code = item->itemType >= 0 ? item->itemType : TILE;
            else if (item && item->itemType >= 0)
                code = EMPTY;
            Set(i, j, code);
            _pos[Index(i, j)] = item ? item->pos : Point(i, j);
        }
    }
}

// Both points are printed, even if just one is outside, as in "GameModel.Scan: point outside the
// 10x8 grid: (3,9) (2,2)".
void GameModel::LogOutside(const char* operation, Point a, Point b, int rows, int cols) {
    std::ostringstream text;
    text << "GameModel." << operation << ": point outside the " << rows << "x" << cols
         << " grid: " << a << " " << b;
    engine::Log::Error(text.str());
}

PathList GameModel::CheckLink(Point a, Point b, const ItemList& itemList) {
    // The wrapper also picks the overload: passing itemList itself would call this function again
    // without end.
    return CheckLink(a, b, ItemGrid(itemList));
}

bool GameModel::CheckHorizon(Point a, Point b, const ItemList& itemList) {
    return CheckHorizon(a, b, ItemGrid(itemList));
}

bool GameModel::CheckVertical(Point a, Point b, const ItemList& itemList) {
    return CheckVertical(a, b, ItemGrid(itemList));
}

PathList GameModel::CheckPathList(Point a, Point b, const ItemList& itemList) {
    return CheckPathList(a, b, ItemGrid(itemList));
}

PathList GameModel::CheckOneCorner(Point a, Point b, const ItemList& itemList) {
    return CheckOneCorner(a, b, ItemGrid(itemList));
}

std::vector<Line> GameModel::Scan(Point a, Point b, const ItemList& itemList) {
    return Scan(a, b, ItemGrid(itemList));
}

PathList GameModel::CheckTwoCorner(Point a, Point b, const ItemList& itemList) {
    return CheckTwoCorner(a, b, ItemGrid(itemList));
}

// A list with no rows counts as finished too.
bool GameModel::IsFinish(const ItemList& itemList) {
    return IsFinish(ItemGrid(itemList));
}
