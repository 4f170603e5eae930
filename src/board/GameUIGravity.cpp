// The slide after a removal: the grid changes at once, the tiles glide to
// their new cells a moment later.
#include <deque>
#include <vector>

#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Tween.h"

namespace {

enum MoveRule { NONE = 0, DOWN = 1, LEFT = 2, UP = 3, RIGHT = 4, ROTATING = 5 };

// One column or row of the grid while it is packed: the cells in index order
// and where each index lives in the grid.
struct Lane {
    std::vector<engine::Ref<Item>*> slots;
};

// Packs the tiles of one lane toward the start of the scan, into the cells that
// were empty. Cells without a picture (the border, cells stored as empty) are
// neither tiles nor free places: they stay, and tiles pass over them. glide(t,
// k) sends tile t on its way to index k of the lane; place(e) puts an empty
// cell where it now belongs.
template <class Index, class Glide>
void PackLane(Lane& lane, bool toMin, Index indexOf, Glide glide) {
    const int n = static_cast<int>(lane.slots.size());
    std::deque<int> free;
    for (int step = 0; step < n; ++step) {
        const int k = toMin ? step : n - 1 - step;
        Item* t = lane.slots[static_cast<size_t>(k)]->Get();
        if (!t || t->itemType == -1) continue;
        if (!t->hasItem) {
            free.push_back(indexOf(t));
            continue;
        }
        if (free.empty()) continue;
        const int f = free.front();
        if (f < 0 || f >= n) {
            free.pop_front();
            continue;
        }
        // The empty cell at f and the tile exchange places.
        std::swap(*lane.slots[static_cast<size_t>(f)], *lane.slots[static_cast<size_t>(k)]);
        glide(t, f);
        free.push_back(indexOf(t));
        free.pop_front();
    }
}

}  // namespace

void GameUI::DoMoveAni() {
    if (config.moveType == NONE) return;
    if (config.moveType == ROTATING) moveType = (moveType % 4) + 1;
    switch (moveType) {
        case DOWN:
            MoveVet(false);
            break;
        case LEFT:
            MoveHor(true);
            break;
        case UP:
            MoveVet(true);
            break;
        case RIGHT:
            MoveHor(false);
            break;
        default:
            break;
    }
}

void GameUI::MoveVet(bool toMin) {
    if (itemList.empty()) return;
    const size_t width = itemList.front().size();
    for (size_t c = 0; c < width; ++c) {
        Lane lane;
        for (auto& line : itemList)
            if (c < line.size()) lane.slots.push_back(&line[c]);
        const int column = static_cast<int>(c);
        PackLane(
            lane, toMin, [](Item* t) { return t->pos.x; },
            [&](Item* t, int f) {
                engine::DOLocalMove(t->GetTransform(), GetItemPos(f, column), ITEM_MOVE_TIME)
                    .SetDelay(ITEM_MOVE_DELAY);
            });
        for (size_t k = 0; k < lane.slots.size(); ++k) {
            Item* cell = lane.slots[k]->Get();
            if (!cell) continue;
            cell->pos.x = static_cast<int>(k);
            if (!cell->hasItem)
                cell->GetTransform()->SetLocalPosition(GetItemPos(cell->pos.x, cell->pos.y));
        }
    }
}

void GameUI::MoveHor(bool toMin) {
    for (size_t r = 0; r < itemList.size(); ++r) {
        Lane lane;
        for (auto& cell : itemList[r]) lane.slots.push_back(&cell);
        const int line = static_cast<int>(r);
        PackLane(
            lane, toMin, [](Item* t) { return t->pos.y; },
            [&](Item* t, int f) {
                engine::DOLocalMove(t->GetTransform(), GetItemPos(line, f), ITEM_MOVE_TIME)
                    .SetDelay(ITEM_MOVE_DELAY);
            });
        for (size_t k = 0; k < lane.slots.size(); ++k) {
            Item* cell = lane.slots[k]->Get();
            if (!cell) continue;
            cell->pos.y = static_cast<int>(k);
            if (!cell->hasItem)
                cell->GetTransform()->SetLocalPosition(GetItemPos(cell->pos.x, cell->pos.y));
        }
    }
}
