// The slide after a removal: the grid changes at once, the tiles glide to
// their new cells a moment later. Which tile goes where is the board model's
// slide; this unit moves the tiles as it says.
#include <utility>
#include <vector>

#include "board/BoardModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Tween.h"

void GameUI::DoMoveAni() {
    if (config.moveType == SlideRule::NONE) return;
    moveType = SlideRule::Next(config.moveType, moveType);
    switch (moveType) {
        case SlideRule::DOWN:
            MoveVet(false);
            break;
        case SlideRule::LEFT:
            MoveHor(true);
            break;
        case SlideRule::UP:
            MoveVet(true);
            break;
        case SlideRule::RIGHT:
            MoveHor(false);
            break;
        default:
            break;
    }
}

void GameUI::MoveVet(bool toMin) {
    BoardModel model = ReadModel();
    ApplySlide(model.PackLanes(true, toMin), true);
}

void GameUI::MoveHor(bool toMin) {
    BoardModel model = ReadModel();
    ApplySlide(model.PackLanes(false, toMin), false);
}

void GameUI::ApplySlide(const std::vector<SlideMove>& moves, bool vertical) {
    for (const SlideMove& move : moves) {
        auto& from = itemList[static_cast<size_t>(move.from.x)][static_cast<size_t>(move.from.y)];
        auto& to = itemList[static_cast<size_t>(move.to.x)][static_cast<size_t>(move.to.y)];
        // The empty cell and the tile exchange places.
        std::swap(from, to);
        if (Item* tile = to.Get())
            engine::LocalMoveTo(tile->GetTransform(), GetItemPos(move.to.x, move.to.y),
                                ITEM_MOVE_TIME)
                .SetDelay(ITEM_MOVE_DELAY);
    }
    // Every cell reports the cell it now stands in; an empty one is there at once.
    const size_t width = itemList.empty() ? 0 : itemList.front().size();
    for (size_t i = 0; i < itemList.size(); ++i)
        for (size_t j = 0; j < itemList[i].size(); ++j) {
            if (vertical && j >= width) continue;
            Item* cell = itemList[i][j].Get();
            if (!cell) continue;
            if (vertical)
                cell->pos.x = static_cast<int>(i);
            else
                cell->pos.y = static_cast<int>(j);
            if (!cell->hasItem)
                cell->GetTransform()->SetLocalPosition(GetItemPos(cell->pos.x, cell->pos.y));
        }
}
