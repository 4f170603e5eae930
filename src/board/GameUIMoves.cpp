// The player's move: selecting a tile, removing a linked pair, and the path
// pieces drawn for a hint and for a removal.
#include <cmath>

#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "board/LineItem.h"
#include "board/Star.h"
#include "engine/Log.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "services/PlatformHelper.h"
#include "services/ViewUtils.h"

namespace {
constexpr const char* CLEAR_SOUND = "Sound/clear";
}

// The first tap puts the tile into clickList and the second settles it: a linkable pair of the
// same picture is removed, otherwise the second tile becomes the new selection.
void GameUI::ClickItem(Item* item) {
    if (!item) return;
    ClearTip();
    AutoHint(false);
    // A list that does not hold exactly one living tile counts as no selection.
    Item* first = clickList.size() == 1 ? clickList.front().Get() : nullptr;
    if (first) {
        if (first == item) return;
        // HideTwoItem takes the tiles to remove from clickList, so the second one has to be in it
        // before the call.
        clickList.emplace_back(item);
        AllItemCancleClick();
        if (first->itemType == item->itemType) {
            PathList path = GameModel::CheckLink(first->pos, item->pos, itemList);
            if (!path.empty()) {
                // InitTime leaves the clock stopped, so thinking time before the first pair is
                // free. For later pairs StartTiming sees no change and returns.
                StartTiming(true);
                HideTwoItem(std::move(path));
                return;
            }
        }
        clickList.clear();
        // The tile shows its mark again and comes back here as the only selection.
        item->OnClickItem();
        return;
    }
    clickList.clear();
    clickList.emplace_back(item);
}

// The order matters: the stars are placed while the path still matches the grid, the tiles are
// marked as gone before the slide, and the board is stored and searched for pairs after it.
void GameUI::HideTwoItem(PathList path) {
    // Counts the cells of the path, not the tiles: a path of 5 cells adds 5.
    needAddStarCount += static_cast<int>(path.size());
    CreateAllStar(path);
    // ReadModel turns a cell without hasItem into EMPTY, which is how the slide learns of the two
    // gaps.
    for (auto& ref : clickList)
        if (Item* tile = ref.Get()) tile->hasItem = false;
    for (auto& ref : clickList)
        if (Item* tile = ref.Get()) tile->fly();
    DoMoveAni();
    clickList.clear();
    path.clear();
    AudioManager::Instance()->PlaySingle(CLEAR_SOUND);
    // An emptied board ends the level. One with tiles left is searched again, because the removal
    // and the slide can open links as well as break them.
    if (GameModel::IsFinish(itemList)) {
        // Nothing is left to link; a hint asked for now finds no pair.
        canLinkList.clear();
        SaveModel::ResetItemList();
        GameFinish();
    } else {
        SaveModel::ResetItemList(ToStoredBoard(itemList));
        CheckHaveCanLink();
    }
}

void GameUI::AllItemCancleClick() {
    ForEachCell([](Item* cell) { cell->CancleClick(); });
}

// Drops the old pieces from the list without destroying them, so ClearTip has to run first, as
// OnClickHint does.
void GameUI::CreateTipLine(const PathList& path) {
    tipItemList.clear();
    _hintPath.clear();
    engine::GameObject* content = itemContent.Get();
    if (!content) return;
    const int height = static_cast<int>(std::ceil(itemSize + 1));
    for (size_t k = 0; k < path.size(); ++k) {
        Item* cell = CellAt(path[k].x, path[k].y);
        // A missing cell gets no piece, but k still counts it, so the other pieces keep their true
        // index in the path.
        if (!cell) continue;
        engine::GameObject* go =
            ViewUtils::CreateFromTemplateAndSetParent(content->GetTransform(), "TipItem");
        if (!go) {
            engine::Log::Error("The hint piece template TipItem could not be built");
            return;
        }
        go->GetTransform()->SetLocalPosition(cell->GetTransform()->GetLocalPosition());
        // Behind the tiles.
        go->GetTransform()->SetSiblingIndex(1);
        // A component already on the template is used; one is added if there is none.
        LineItem* piece = go->GetComponent<LineItem>();
        if (!piece) piece = go->AddComponent<LineItem>();
        piece->initLine(static_cast<int>(k), path, height, cell);
        tipItemList.emplace_back(piece);
        _hintPath.push_back(path[k]);
    }
}

void GameUI::CreateAllStar(const PathList& path) {
    engine::GameObject* content = itemContent.Get();
    if (!content) return;
    engine::Transform* starNode = PlatformHelper::FindTheChild(root.Get(), "StarNode");
    // Without a StarNode in the view the stars are given the zero position as their target.
    const engine::Vector3 flyPos = starNode ? starNode->GetPosition() : engine::Vector3{};
    const int height = static_cast<int>(std::ceil(itemSize + 1));
    for (size_t k = 0; k < path.size(); ++k) {
        Item* cell = CellAt(path[k].x, path[k].y);
        if (!cell) continue;
        engine::GameObject* go =
            ViewUtils::CreateFromTemplateAndSetParent(content->GetTransform(), "StarItem");
        if (!go) {
            engine::Log::Error("The star template StarItem could not be built");
            return;
        }
        // Stars and tiles share the container as parent, so the local position can be copied as it
        // is.
        go->GetTransform()->SetLocalPosition(cell->GetTransform()->GetLocalPosition());
        Star* star = go->GetComponent<Star>();
        if (!star) star = go->AddComponent<Star>();
        star->initLine(static_cast<int>(k), path, height, flyPos, cell);
    }
}
