// Keeping a pair linkable, the hints and what they cost, the paid reshuffle
// and the change of picture set.
#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "GameUITestFixture.h"
#include "board/GameModel.h"
#include "board/LineItem.h"
#include "engine/Log.h"

namespace gametest {
namespace {

std::map<int, int> Counts(const Grid& grid) {
    std::map<int, int> counts;
    for (const auto& line : grid)
        for (int t : line)
            if (t != -1) ++counts[t];
    return counts;
}

Grid Bordered(const Grid& tiles) {
    Grid grid(tiles.size() + 2, std::vector<int>(tiles[0].size() + 2, -1));
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = 0; j < tiles[i].size(); ++j) grid[i + 1][j + 1] = tiles[i][j];
    return grid;
}

Grid Occupied(const Grid& grid) {
    Grid cells = grid;
    for (auto& line : cells)
        for (int& t : line) t = t == -1 ? 0 : 1;
    return cells;
}

int Lines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text == text;
    return n;
}

// Every listed pair really matches and links.
void ExpectPairsLink(const GameUI* ui) {
    for (const auto& pair : ui->canLinkList) {
        EXPECT_EQ(pair[0]->itemType, pair[1]->itemType);
        EXPECT_FALSE(GameModel::CheckLink(pair[0]->pos, pair[1]->pos, ui->itemList).empty());
    }
}

TEST_F(GameUITest, ReshuffleKeepsEveryPicturesCountAndTheOccupiedCells) {
    UseLevel({.rows = 6, .cols = 4, .time = 100});
    Open();
    // Some tiles already gone.
    for (Point p : {Point(1, 1), Point(3, 2), Point(6, 4)}) {
        game->CellAt(p.x, p.y)->hasItem = false;
        game->CellAt(p.x, p.y)->fly();
    }
    const Grid before = Board(game.get());
    game->ResetCard();
    const Grid after = Board(game.get());
    EXPECT_EQ(Counts(after), Counts(before));
    EXPECT_EQ(Occupied(after), Occupied(before));
    EXPECT_NE(after, before);
    EXPECT_FALSE(game->canLinkList.empty());
    ExpectPairsLink(game.get());
}

TEST_F(GameUITest, DeadlockedBoardIsReshuffledBeforeThePlayerCanTap) {
    engine::LogCapture log;
    // A B / B A: no pair links.
    OpenBoard({{1, 2}, {2, 1}});
    EXPECT_GE(Lines(log, GameUI::RESHUFFLE_LOG), 1);
    EXPECT_FALSE(game->canLinkList.empty());
    ExpectPairsLink(game.get());
    EXPECT_EQ(Counts(Board(game.get())), (std::map<int, int>{{1, 2}, {2, 2}}));
}

TEST_F(GameUITest, ReshuffleStopsAtItsLimitAndLinksAPairOnPurpose) {
    GameUI::reshuffleLimit = 0;
    // A B / B A; and a board whose 3s and 4s are both kept apart.
    const Grid crossed = {{1, 2}, {2, 1}};
    const Grid apart = {{1, 3, 2}, {4, 6, 4}, {8, 9, 3}, {5, 10, 7}};
    for (const Grid& tiles : {crossed, apart}) {
        engine::LogCapture log;
        OpenBoard(tiles);
        EXPECT_EQ(Lines(log, GameUI::RESHUFFLE_LOG), 1);
        ASSERT_FALSE(game->canLinkList.empty());
        ExpectPairsLink(game.get());
        const Grid after = Board(game.get());
        EXPECT_EQ(Counts(after), Counts(tiles));
        EXPECT_EQ(Occupied(after), Occupied(Bordered(tiles)));
    }
}

// The list as a walk over every cell A and every later cell B, asking the
// finder on the board grid itself for each equal pair, gives it.
std::vector<std::pair<Item*, Item*>> WalkedPairs(const GameUI* ui) {
    std::vector<Item*> cells;
    for (const auto& line : ui->itemList)
        for (const auto& ref : line)
            if (Item* cell = ref.Get()) cells.push_back(cell);
    std::vector<std::pair<Item*, Item*>> pairs;
    for (size_t a = 0; a < cells.size(); ++a)
        for (size_t b = a + 1; b < cells.size(); ++b)
            if (cells[a]->hasItem && cells[b]->hasItem &&
                cells[a]->itemType == cells[b]->itemType &&
                !GameModel::CheckLink(cells[a]->pos, cells[b]->pos, ui->itemList).empty())
                pairs.emplace_back(cells[a], cells[b]);
    return pairs;
}

std::vector<std::pair<Item*, Item*>> Listed(const GameUI* ui) {
    std::vector<std::pair<Item*, Item*>> pairs;
    for (const auto& pair : ui->canLinkList) pairs.emplace_back(pair[0].Get(), pair[1].Get());
    return pairs;
}

TEST_F(GameUITest, CanLinkListHoldsEveryLinkedEqualPairInCellOrder) {
    UseLevel({.rows = 12, .cols = 7, .time = 100});
    Open();
    std::vector<Item*> tiles;
    for (const auto& line : game->itemList)
        for (const auto& ref : line)
            if (Item* cell = ref.Get(); cell && cell->hasItem) tiles.push_back(cell);
    ASSERT_EQ(tiles.size(), 84u);
    std::mt19937 random(11u);
    std::shuffle(tiles.begin(), tiles.end(), random);
    // From the full board to a nearly empty one, a few tiles at a time.
    for (size_t gone = 0; gone < tiles.size(); gone += 7) {
        for (size_t k = gone; k < gone + 7 && k < tiles.size(); ++k) tiles[k]->hasItem = false;
        game->CheckHaveCanLink();
        const auto expected = WalkedPairs(game.get());
        EXPECT_EQ(Listed(game.get()), expected) << gone + 7 << " tiles gone";
        if (gone == 0) {
            EXPECT_GT(expected.size(), 10u);
        }
    }
}

TEST_F(GameUITest, BoardWithoutTwoEqualPicturesStopsWithAnError) {
    engine::LogCapture log;
    OpenBoard({{1, 2, 3}});
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, GameUI::NO_PARTNER_LOG));
    EXPECT_EQ(Lines(log, GameUI::RESHUFFLE_LOG), 0);
    EXPECT_TRUE(game->canLinkList.empty());
    EXPECT_EQ(Board(game.get())[1], (std::vector<int>{-1, 1, 2, 3, -1}));
}

TEST_F(GameUITest, HintChargesOncePerShownHintAndOnlyWhenItCanPay) {
    Player().level = 2;  // no automatic hints
    OpenBoard({{1, 1}, {2, 2}});
    ASSERT_TRUE(game->tipItem.empty());
    game->OnClickHint(true);
    EXPECT_EQ(Player().gold, 240);
    ASSERT_EQ(game->tipItem.size(), 2u);
    EXPECT_EQ(game->tipItemList.size(), 2u);
    EXPECT_EQ(game->HintPath().size(), 2u);
    EXPECT_EQ(game->goldText->text, "240");

    game->OnClickHint(true);  // a hint is showing: nothing is charged
    EXPECT_EQ(Player().gold, 240);

    Tap(2, 1);  // a tap clears the hint
    EXPECT_TRUE(game->tipItem.empty());
    EXPECT_TRUE(game->tipItemList.empty());
    Frames(1);

    Player().gold = 59;
    game->OnClickHint(true);
    EXPECT_EQ(opened["goldShop"], 1);
    EXPECT_EQ(Player().gold, 59);
    EXPECT_TRUE(game->tipItem.empty());
    // A tile selected before a hint is still the first tile of the next tap.
    game->OnClickHint(false);
    EXPECT_EQ(game->tipItem.size(), 2u);
    EXPECT_EQ(Player().gold, 59);
    EXPECT_FALSE(game->CellAt(2, 1)->checkMark->ActiveSelf());
    ASSERT_EQ(game->clickList.size(), 1u);
    Tap(2, 2);
    EXPECT_EQ(Board(game.get())[2][1], -1);
    EXPECT_EQ(Board(game.get())[2][2], -1);
}

TEST_F(GameUITest, HintWithoutALinkablePairDoesNothingAndChargesNothing) {
    Player().level = 2;
    OpenBoard({{1, 1}});
    Tap(1, 1);
    Tap(1, 2);
    ASSERT_TRUE(game->win);  // the win form waits for the stars
    game->OnClickHint(true);
    EXPECT_EQ(Player().gold, 300);
    EXPECT_TRUE(game->tipItem.empty());
    EXPECT_TRUE(game->tipItemList.empty());
    EXPECT_EQ(opened["goldShop"], 0);
}

TEST_F(GameUITest, AutomaticHintOnLevelOneOnly) {
    OpenBoard({{1, 1}, {2, 2}});
    EXPECT_EQ(game->tipItem.size(), 2u);  // at the start
    EXPECT_EQ(Player().gold, 300);
    Tap(1, 1);
    EXPECT_TRUE(game->tipItem.empty());
    Seconds(2.5);
    EXPECT_TRUE(game->tipItem.empty());
    Seconds(1);
    EXPECT_EQ(game->tipItem.size(), 2u);  // 3 s after the tap
    EXPECT_EQ(Player().gold, 300);

    Player().level = 2;
    Player().currentLevel = CurrentLevel{};
    StoreBoard({{1, 1}, {2, 2}});
    Open();
    EXPECT_TRUE(game->tipItem.empty());
    Seconds(4);
    EXPECT_TRUE(game->tipItem.empty());
}

TEST_F(GameUITest, PaidReshuffle) {
    Player().level = 2;
    UseLevel({.rows = 4, .cols = 4});
    Open();
    const Grid before = Board(game.get());
    game->OnClickReset();
    EXPECT_EQ(Player().gold, 180);
    EXPECT_EQ(Counts(Board(game.get())), Counts(before));
    std::vector<int> stored;
    for (const auto& line : Board(game.get()))
        stored.insert(stored.end(), line.begin(), line.end());
    EXPECT_EQ(Player().currentLevel.itemTypeList, stored);

    Player().gold = 119;
    const Grid kept = Board(game.get());
    game->OnClickReset();
    EXPECT_EQ(opened["goldShop"], 1);
    EXPECT_EQ(Player().gold, 119);
    EXPECT_EQ(Board(game.get()), kept);
    game->RefreshGold(-1);
    EXPECT_EQ(game->resetText->color, (engine::Color{1, 0, 0, 1}));  // no longer affordable
    EXPECT_EQ(game->hintText->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(game->goldText->text, "119");
}

TEST_F(GameUITest, PictureChange) {
    Player().level = 2;
    OpenBoard({{1, 1}, {2, 2}});
    ASSERT_EQ(game->galleryId, 1);

    // One owned set: nothing happens and the gold stays.
    auto owned = GalleryModel::alreadyGalleryData;
    GalleryModel::alreadyGalleryData.resize(1);
    game->OnClickImage();
    EXPECT_EQ(Player().gold, 300);
    EXPECT_EQ(game->galleryId, 1);
    GalleryModel::alreadyGalleryData = owned;

    game->OnClickImage();
    EXPECT_EQ(Player().gold, 270);
    EXPECT_NE(game->galleryId, 1);
    EXPECT_EQ(Player().currentLevel.galleryId, game->galleryId);
    const Grid types = Board(game.get());
    Seconds(1.5);
    EXPECT_EQ(Board(game.get()), types);
    const std::string set = game->galleryId == 2 ? "animal" : "food";
    EXPECT_EQ(game->CellAt(1, 1)->image->GetGameObject()->name, "img_" + set + "_1");
    EXPECT_EQ(game->viewMask->color.a, 0);
}

// A reshuffle or a change of pictures moves the pictures the hint joined: the
// hint line goes and its tiles stop blinking, and a new hint can be bought.
TEST_F(GameUITest, ReshuffleAndPictureChangeTakeTheHintAndItsBlinkAway) {
    struct Case {
        const char* button;
        void (GameUI::*press)();
        int price;
    };
    for (const Case& c : {Case{"ResetBtn", &GameUI::OnClickReset, 120},
                          Case{"ImageBtn", &GameUI::OnClickImage, 30}}) {
        SCOPED_TRACE(c.button);
        Player().level = 2;
        Player().gold = 1000;
        UseLevel({.rows = 4, .cols = 4});
        Open();
        game->OnClickHint(true);
        ASSERT_EQ(game->tipItem.size(), 2u);
        std::vector<engine::Ref<Item>> hinted = game->tipItem;
        Seconds(0.25);
        ((*game).*c.press)();
        EXPECT_EQ(Player().gold, 1000 - 60 - c.price);
        EXPECT_TRUE(game->tipItem.empty());
        EXPECT_TRUE(game->tipItemList.empty());
        EXPECT_TRUE(game->HintPath().empty());
        Seconds(0.25);
        for (auto& ref : hinted) {
            ASSERT_NE(ref.Get(), nullptr);
            EXPECT_FLOAT_EQ(ref->GetTransform()->GetLocalScale().x, 1);
        }
        game->OnClickHint(true);
        EXPECT_EQ(game->tipItem.size(), 2u);
        EXPECT_EQ(Player().gold, 1000 - 120 - c.price);
    }
}

// Between the last removal and the win form the board is empty: neither paid
// button has anything to do, so neither charges or complains.
TEST_F(GameUITest, PaidButtonsOnAnEmptyBoardChargeNothing) {
    for (void (GameUI::*press)() : {&GameUI::OnClickReset, &GameUI::OnClickImage}) {
        Player().level = 2;
        Player().gold = 1000;
        OpenBoard({{1, 1}});
        Tap(1, 1);
        Tap(1, 2);
        ASSERT_TRUE(game->win);
        const int galleryId = game->galleryId;
        engine::LogCapture log;
        ((*game).*press)();
        EXPECT_EQ(Player().gold, 1000);
        EXPECT_EQ(game->galleryId, galleryId);
        EXPECT_EQ(opened["goldShop"], 0);
        for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::ERROR);
    }
}

}  // namespace
}  // namespace gametest
