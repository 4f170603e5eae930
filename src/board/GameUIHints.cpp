// Keeping a pair linkable, the hint, the paid reshuffle and the change of
// picture set.
#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "board/LineItem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "services/TaskRunner.h"

namespace {
// Counted in seconds from the last tap or the last automatic hint; a tap starts the wait again.
constexpr float AUTO_HINT_DELAY = 3.0f;
// Bounds the redraw loop of OnClickImage: should each draw return the set already shown, the loop
// ends and that set stays.
constexpr int GALLERY_DRAWS = 1000;
constexpr float VIEW_MASK_FADE = 0.5f;
}  // namespace

// The list holds the tiles, not their cells, so it describes the board as the model last saw it
// and has to be rebuilt after a removal or reshuffle.
void GameUI::SetCanLinkList(const std::vector<TilePair>& pairs) {
    canLinkList.clear();
    for (const TilePair& pair : pairs)
        canLinkList.push_back({engine::Ref<Item>(CellAt(pair.first.x, pair.first.y)),
                               engine::Ref<Item>(CellAt(pair.second.x, pair.second.y))});
}

void GameUI::ShowPictures(const BoardModel& model, const std::vector<Point>& cells) {
    for (const Point& p : cells)
        if (Item* cell = CellAt(p.x, p.y)) cell->SetItemType(galleryId, model.At(p.x, p.y));
}

// KeepLinkable works on a copy of the grid and calls back with the cells it changed, so the tiles
// are repainted from the same model. The pairs it ends with become the stock that OnClickHint
// draws from.
void GameUI::CheckHaveCanLink() {
    BoardModel model = ReadModel();
    const BoardModel::Unblocking done =
        model.KeepLinkable(reshuffleLimit, [&](const std::vector<Point>& cells, bool reshuffled) {
            ShowPictures(model, cells);
            // The reshuffle's scratch list is used up.
            if (reshuffled) typeList.clear();
            AllItemCancleClick();
        });
    SetCanLinkList(done.pairs);
}

void GameUI::ShuffleRemaining() {
    BoardModel model = ReadModel();
    model.Reshuffle();
    ShowPictures(model, model.TileCells());
    typeList.clear();
}

// The shuffle comes before the deadlock check, because the check reads the pictures off the tiles
// and refills canLinkList for the new arrangement.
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
    // Stored last, since the deadlock check inside ResetCard may have changed pictures once more.
    SaveModel::ResetItemList(ToStoredBoard(itemList));
}

void GameUI::OnClickHint(bool needGold) {
    // While a hint is on show, a further request neither draws a second line nor costs gold. The
    // repeating automatic hint also ends here until a tap clears the line.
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
    // The upper end is exclusive: with 4 pairs the index is 0 to 3.
    const int index = engine::Random::Range(0, static_cast<int>(canLinkList.size()));
    const auto& pair = canLinkList[static_cast<size_t>(index)];
    Item* first = pair[0].Get();
    Item* second = pair[1].Get();
    if (!first || !second) return;
    first->Twinkle();
    second->Twinkle();
    CreatLine(first->pos, second->pos);
    // Remembered so that ClearTip can stop these two twinkling.
    tipItem.emplace_back(first);
    tipItem.emplace_back(second);
}

// Works on levels up to 1. With true it shows a free hint first; either way it then arms a wait
// that calls it again with true, so it keeps itself going. ClickItem passes false, which merely
// puts the next hint off.
void GameUI::AutoHint(bool hint) {
    if (SaveModel::GetPlayer().level > 1) return;
    if (hint) OnClickHint(false);
    TaskRunner* runner = TaskRunner::Instance();
    // The pending wait is cancelled before a new one is armed; otherwise every tap would add
    // another chain of hints.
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
    // CreateItems reads the set from the record, so a resumed level comes back with the pictures
    // paid for here.
    if (currentLevel) currentLevel->galleryId = galleryId;
    SaveModel::ResetItemList(ToStoredBoard(itemList));

    engine::Image* mask = viewMask.Get();
    // The mask turns opaque and the tiles invisible at once. The new pictures are put on when the
    // half-second fade ends, or immediately when there is no mask to wait for.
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
        engine::FadeTo(mask, 0, VIEW_MASK_FADE).OnComplete(redraw);
    else
        redraw();
}
