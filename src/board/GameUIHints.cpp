// Keeping a pair linkable, the hint, the paid reshuffle and the change of
// picture set.
#include <algorithm>
#include <map>

#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "board/LineItem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "services/TaskRunner.h"

namespace {
constexpr float AUTO_HINT_DELAY = 3.0f;
constexpr int GALLERY_DRAWS = 1000;
constexpr float VIEW_MASK_FADE = 0.5f;
}  // namespace

void GameUI::RebuildCanLinkList() {
    canLinkList.clear();
    // One copy of the board for every question; the pairs come out in the
    // order of a walk over every cell A and every later cell B.
    const BoardGrid board(itemList);
    struct Tile {
        Item* item;
        int type;
        Point pos;
    };
    std::vector<Tile> tiles;
    for (Item* cell : board.Items())
        if (cell->hasItem) tiles.push_back({cell, cell->itemType, cell->pos});
    // The tiles grouped by picture, each group in cell order.
    std::vector<size_t> byType(tiles.size());
    for (size_t k = 0; k < byType.size(); ++k) byType[k] = k;
    std::stable_sort(byType.begin(), byType.end(),
                     [&](size_t m, size_t n) { return tiles[m].type < tiles[n].type; });
    std::vector<size_t> place(tiles.size());
    for (size_t k = 0; k < byType.size(); ++k) place[byType[k]] = k;
    for (size_t a = 0; a < tiles.size(); ++a) {
        const Tile& first = tiles[a];
        for (size_t k = place[a] + 1; k < byType.size(); ++k) {
            const Tile& second = tiles[byType[k]];
            if (second.type != first.type) break;
            if (GameModel::CanLink(first.pos, second.pos, board))
                canLinkList.push_back(
                    {engine::Ref<Item>(first.item), engine::Ref<Item>(second.item)});
        }
    }
}

bool GameUI::AnyTypeTwice() const {
    std::map<int, int> counts;
    bool twice = false;
    ForEachCell([&](Item* cell) {
        if (cell->hasItem && ++counts[cell->itemType] >= 2) twice = true;
    });
    return twice;
}

void GameUI::CheckHaveCanLink() {
    for (int shuffles = 0;; ++shuffles) {
        RebuildCanLinkList();
        if (!canLinkList.empty()) return;
        if (!AnyTypeTwice()) {
            // A board with an odd tile count can end with one tile that has no
            // partner; no reshuffle can help it.
            engine::Log::Error(NO_PARTNER_LOG);
            return;
        }
        engine::Log::Info(RESHUFFLE_LOG);
        if (shuffles >= reshuffleLimit) {
            MakeOnePairLinkable();
            AllItemCancleClick();
            RebuildCanLinkList();
            return;
        }
        ShuffleRemaining();
        AllItemCancleClick();
    }
}

void GameUI::ShuffleRemaining() {
    typeList.clear();
    ForEachCell([&](Item* cell) {
        if (cell->hasItem) typeList.push_back(cell->itemType);
    });
    RandomSort1(typeList);
    size_t next = 0;
    ForEachCell([&](Item* cell) {
        if (!cell->hasItem || next >= typeList.size()) return;
        cell->SetItemType(galleryId, typeList[next++]);
    });
    typeList.erase(typeList.begin(), typeList.begin() + static_cast<std::ptrdiff_t>(next));
}

bool GameUI::MakeOnePairLinkable() {
    // Tile a: the first whose picture some other tile shares. Tile b: the first
    // tile a reaches. Tile c: another tile with a's picture. b and c exchange
    // pictures, so a and b match and every picture keeps its count.
    const BoardGrid board(itemList);
    std::vector<Item*> tiles;
    for (Item* cell : board.Items())
        if (cell->hasItem) tiles.push_back(cell);
    for (Item* a : tiles) {
        Item* c = nullptr;
        for (Item* other : tiles)
            if (other != a && other->itemType == a->itemType) {
                c = other;
                break;
            }
        if (!c) continue;
        for (Item* b : tiles) {
            if (b == a || b->itemType == a->itemType) continue;
            if (!GameModel::CanLink(a->pos, b->pos, board)) continue;
            const int bType = b->itemType;
            b->SetItemType(galleryId, a->itemType);
            c->SetItemType(galleryId, bType);
            return true;
        }
    }
    return false;
}

void GameUI::ResetCard() {
    // The hint joined two cells whose pictures are about to move.
    ClearTip();
    ShuffleRemaining();
    AllItemCancleClick();
    CheckHaveCanLink();
}

void GameUI::OnClickReset() {
    // An empty board (the last pair just went) has nothing to reshuffle: nothing is charged.
    if (GameModel::IsFinish(itemList)) return;
    if (!SaveModel::CheckGold(resetPrice, true)) return;
    SaveModel::UseGold(resetPrice);
    RefreshGold(-1);
    ResetCard();
    SaveModel::ResetItemList(ToStoredBoard(itemList));
}

void GameUI::OnClickHint(bool needGold) {
    if (!tipItemList.empty()) return;
    // No pair to show (the board was just cleared): nothing happens and nothing is charged.
    if (canLinkList.empty()) return;
    if (needGold) {
        if (!SaveModel::CheckGold(hintPrice, true)) return;
        SaveModel::UseGold(hintPrice);
    }
    ClearTip();
    RefreshGold(-1);
    AllItemCancleClick();
    const int index = engine::Random::Range(0, static_cast<int>(canLinkList.size()));
    const auto& pair = canLinkList[static_cast<size_t>(index)];
    Item* first = pair[0].Get();
    Item* second = pair[1].Get();
    if (!first || !second) return;
    first->Twinkle();
    second->Twinkle();
    CreatLine(first->pos, second->pos);
    tipItem.emplace_back(first);
    tipItem.emplace_back(second);
}

void GameUI::AutoHint(bool hint) {
    if (SaveModel::GetPlayer().level > 1) return;
    if (hint) OnClickHint(false);
    TaskRunner* runner = TaskRunner::Instance();
    runner->Stop(hintTask);
    std::weak_ptr<GameUI> weak = WeakSelf();
    hintTask = runner->WaitForSeconds(AUTO_HINT_DELAY, [weak] {
        if (auto self = weak.lock(); self && self->ViewAlive()) self->AutoHint(true);
    });
}

void GameUI::ClearTip() {
    if (!tipItemList.empty()) {
        for (auto& ref : tipItemList)
            if (LineItem* piece = ref.Get()) piece->DestroyThis();
        tipItemList.clear();
    }
    _hintPath.clear();
    if (!tipItem.empty()) {
        for (auto& ref : tipItem)
            if (Item* tile = ref.Get()) tile->StopTwinkle();
        tipItem.clear();
    }
}

void GameUI::CreatLine(Point a, Point b) {
    CreateTipLine(GameModel::CheckLink(a, b, itemList));
}

void GameUI::OnClickImage() {
    if (GalleryModel::alreadyGalleryData.size() < 2) return;
    // An empty board has no picture to redraw: nothing is charged.
    if (GameModel::IsFinish(itemList)) return;
    if (!SaveModel::CheckGold(changeImagePrice, true)) return;
    SaveModel::UseGold(changeImagePrice);
    RefreshGold(-1);
    // The hint's tiles are about to show other pictures.
    ClearTip();
    int drawn = galleryId;
    for (int n = 0; n < GALLERY_DRAWS; ++n) {
        drawn = GalleryModel::GetRandomGallery();
        if (drawn != galleryId) break;
    }
    galleryId = drawn;
    if (currentLevel) currentLevel->galleryId = galleryId;
    SaveModel::ResetItemList(ToStoredBoard(itemList));

    engine::Image* mask = viewMask.Get();
    if (mask) mask->color = engine::Color{1, 1, 1, 1};
    ForEachCell([](Item* cell) { cell->SetAlpha(0); });
    std::weak_ptr<GameUI> weak = WeakSelf();
    auto redraw = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->ForEachCell(
            [&](Item* cell) { cell->ChangeGallery(self->galleryId, cell->itemType); });
    };
    if (mask)
        engine::DOFade(mask, 0, VIEW_MASK_FADE).OnComplete(redraw);
    else
        redraw();
}
