// Dealing a level: grid sizes, pairs, odd boards, the bomb, resuming a stored
// level, the shuffle and storing the board.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "GameUITestFixture.h"

namespace gametest {
namespace {

std::map<int, int> TypeCounts(const Grid& grid) {
    std::map<int, int> counts;
    for (const auto& line : grid)
        for (int t : line)
            if (t != -1) ++counts[t];
    return counts;
}

int Tiles(const Grid& grid) {
    int n = 0;
    for (const auto& line : grid)
        n += static_cast<int>(
            std::count_if(line.begin(), line.end(), [](int t) { return t != -1; }));
    return n;
}

TEST_F(GameUITest, FreshLevelOfEightByFiveDealsTwentyPairsInATenBySevenGrid) {
    UseLevel({.rows = 8, .cols = 5, .size = "2"});
    Open();
    ASSERT_TRUE(game->ViewAlive());
    ASSERT_EQ(game->itemList.size(), 10u);
    for (const auto& line : game->itemList) EXPECT_EQ(line.size(), 7u);
    Grid grid = Board(game.get());
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 7; ++j) {
            bool border = i == 0 || j == 0 || i == 9 || j == 6;
            EXPECT_EQ(grid[i][j] == -1, border) << i << "," << j;
            EXPECT_EQ(game->CellAt(i, j)->pos, Point(i, j));
        }
    EXPECT_EQ(game->typeList.size(), 40u);
    const int pictures = GalleryModel::GetGalleryById(game->galleryId)->typeCount;
    for (auto [type, count] : TypeCounts(grid)) {
        EXPECT_EQ(count % 2, 0) << "type " << type;
        EXPECT_GE(type, 1);
        EXPECT_LE(type, pictures);
    }
    // Stored at once: 70 entries, the chosen (owned) picture set.
    const CurrentLevel& stored = Player().currentLevel;
    EXPECT_EQ(stored.itemTypeList.size(), 70u);
    EXPECT_EQ(stored.level, 1);
    EXPECT_EQ(stored.galleryId, game->galleryId);
    EXPECT_TRUE(SaveModel::IsGalleryUnlock(game->galleryId));
    EXPECT_EQ(game->itemContent->name, "ItemContent2");
    EXPECT_FALSE(game->canLinkList.empty());

    // The tile columns fill the container's width; the ring sits a quarter
    // cell closer than a full step.
    const float s = game->itemSize;
    EXPECT_FLOAT_EQ(s * 5, game->itemContent->GetAnchoredRect()->GetRect().width);
    EXPECT_FLOAT_EQ(game->GetItemPos(1, 2).x - game->GetItemPos(1, 1).x, s);
    EXPECT_FLOAT_EQ(game->GetItemPos(1, 1).y - game->GetItemPos(2, 1).y, s);
    EXPECT_FLOAT_EQ(game->GetItemPos(1, 1).x - game->GetItemPos(1, 0).x, s * 0.75f);
    EXPECT_FLOAT_EQ(game->GetItemPos(0, 1).y - game->GetItemPos(1, 1).y, s * 0.75f);
    EXPECT_FLOAT_EQ(game->GetItemPos(9, 6).x + game->GetItemPos(0, 0).x, 0);
}

TEST_F(GameUITest, OddBoardLeavesTheLastDealtTypeUnplaced) {
    UseLevel({.rows = 3, .cols = 3});
    Open();
    ASSERT_EQ(game->typeList.size(), 10u);
    Grid grid = Board(game.get());
    std::vector<int> placed;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) placed.push_back(grid[i][j]);
    EXPECT_EQ(placed, std::vector<int>(game->typeList.begin(), game->typeList.begin() + 9));
}

TEST_F(GameUITest, FreshBombNeverSitsInTheLastTileRowOrColumn) {
    UseLevel({.rows = 4, .cols = 3, .haveBomb = true});
    for (int seed = 1; seed <= 12; ++seed) {
        engine::Random::Seed(static_cast<uint64_t>(seed));
        Player().currentLevel = CurrentLevel{};
        Open();
        Item* bomb = game->bombItem.Get();
        ASSERT_NE(bomb, nullptr);
        EXPECT_TRUE(bomb->isBomb);
        EXPECT_GE(bomb->pos.x, 1);
        EXPECT_LE(bomb->pos.x, 3);
        EXPECT_GE(bomb->pos.y, 1);
        EXPECT_LE(bomb->pos.y, 2);
        EXPECT_EQ(Player().currentLevel.bobmPos, bomb->pos.x * 5 + bomb->pos.y);
        EXPECT_EQ(Player().currentLevel.bobmTime, Item::TOTAL_TIME);
    }
    // The first bomb shows its guide once; the record remembers it.
    EXPECT_EQ(opened["guide"], 1);
    EXPECT_TRUE(Player().bobmGuide);
}

TEST_F(GameUITest, ResumedLevelShowsTheStoredBoardSetBombAndScore) {
    Grid tiles = {{1, 1, -1}, {2, 3, 2}, {3, -1, 5}};
    UseLevel({.rows = 3, .cols = 3, .time = 90, .haveBomb = true});
    StoreBoard(tiles, /*galleryId=*/2, /*bombPos=*/1 * 5 + 2, /*bombTime=*/17);
    Player().currentLevel.star = 12;
    Player().currentLevel.levelRemainTime = 33;
    Open();
    Grid grid = Board(game.get());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(grid[i + 1][j + 1], tiles[i][j]) << i << "," << j;
    EXPECT_EQ(game->galleryId, 2);
    ASSERT_NE(game->bombItem.Get(), nullptr);
    EXPECT_EQ(game->bombItem->pos, Point(1, 2));
    EXPECT_NEAR(game->bombItem->nowSec, 17, 0.1);
    EXPECT_EQ(game->_score, 12);
    EXPECT_EQ(game->scoreText->text, "12");
    EXPECT_NEAR(ClockLeft(), 33, 0.05);
    // A cell stored as empty is no tile and no free place.
    EXPECT_EQ(game->CellAt(1, 3)->itemType, -1);
    EXPECT_FALSE(game->CellAt(1, 3)->GetGameObject()->ActiveSelf());
}

TEST_F(GameUITest, ResumedLevelPictureSetRules) {
    Grid tiles = {{15, 15}, {12, 12}};
    UseLevel({.rows = 2, .cols = 2});
    // A set the player owns but has switched off stays.
    GalleryModel::UnlockGallery(4);
    Player().currentGalleryIds = {1, 2, 3};
    SaveModel::CheckSave();
    StoreBoard(tiles, 4);
    Open();
    EXPECT_EQ(game->galleryId, 4);
    EXPECT_EQ(Board(game.get())[1][1], 15);

    // A set the player does not own: a switched-on set is drawn and the stored
    // types are folded into its range (set 1 has 10 pictures).
    GalleryModel::currentGalleryData = Config::Instance()->GetGalleryDataByIds({1});
    StoreBoard(tiles, 6);
    Open();
    EXPECT_EQ(game->galleryId, 1);
    EXPECT_EQ(Player().currentLevel.galleryId, 1);
    Grid grid = Board(game.get());
    EXPECT_EQ(grid[1][1], grid[1][2]);
    EXPECT_GE(grid[1][1], 1);
    EXPECT_LE(grid[1][1], 10);
}

// Damaged stored boards: a type no picture set has, or a tile on the ring,
// deals the level afresh; a bomb stored off the tiles is placed afresh.
TEST_F(GameUITest, DamagedStoredBoardsAreDealtAfreshAndStrayBombsPlacedAgain) {
    struct Case {
        const char* what;
        Grid tiles;
        int bombPos;
        bool dealtAfresh;
        const char* warning;
    };
    const int cols = 2 + 2;
    const std::vector<Case> cases = {
        {"the lowest int as a type",
         {{INT_MIN, 1}, {1, INT_MIN}},
         1 * cols + 1,
         true,
         "dealt afresh"},
        {"a type past every set", {{1000, 1000}, {1, 1}}, 1 * cols + 1, true, "dealt afresh"},
        {"zero as a type", {{0, 0}, {1, 1}}, 1 * cols + 1, true, "dealt afresh"},
        {"a bomb on the ring", {{1, 1}, {2, 2}}, 0, false, "placed afresh"},
        {"a bomb past the board", {{1, 1}, {2, 2}}, 999, false, "placed afresh"},
        {"a negative bomb", {{1, 1}, {2, 2}}, -7, false, "placed afresh"},
    };
    for (const Case& c : cases) {
        UseLevel({.rows = 2, .cols = 2, .haveBomb = true});
        StoreBoard(c.tiles, 1, c.bombPos, 20);
        engine::LogCapture capture;
        Open();
        EXPECT_TRUE(capture.Contains(engine::LogLevel::WARNING, c.warning)) << c.what;
        Grid grid = Board(game.get());
        EXPECT_EQ(Tiles(grid), 4) << c.what;
        for (const auto& line : grid)
            for (int t : line) EXPECT_TRUE(t == -1 || (t >= 1 && t <= 10)) << c.what << ": " << t;
        if (!c.dealtAfresh) {
            EXPECT_EQ(grid[1][1], c.tiles[0][0]) << c.what;
        }
        ASSERT_NE(game->bombItem.Get(), nullptr) << c.what;
        const Point bomb = game->bombItem->pos;
        EXPECT_TRUE(bomb.x >= 1 && bomb.x <= 2 && bomb.y >= 1 && bomb.y <= 2) << c.what;
    }
}

// The numbers a resumed level takes from the record: out of range they are
// repaired with a warning, and playing on from any of them neither wraps the
// score nor the clock's resume point.
TEST_F(GameUITest, StoredScoreClockAndBombTimeOutOfRangeAreRepaired) {
    struct Case {
        const char* what;
        int star, remain, bombTime;
        int score;            // the score the level resumes with
        float clock;          // seconds on the clock when it opens
        float bomb;           // seconds on the bomb when it opens
        const char* warning;  // nullptr: nothing to repair
    };
    const std::vector<Case> cases = {
        {"in range", 7, 90, 30, 7, 90, 30, nullptr},
        {"the top score", INT_MAX, 90, 30, GameUI::MAX_STORED_SCORE, 90, 30, "stored score"},
        {"a negative score", -5, 90, 30, 0, 90, 30, "stored score"},
        {"the longest clock", 7, INT_MAX, 30, 7, 120, 30, "stored level clock"},
        {"the lowest clock", 7, INT_MIN, 30, 7, 100, 30, nullptr},
        {"the longest bomb", 7, 90, INT_MAX, 7, 90, Item::TOTAL_TIME, "stored bomb time"},
        {"the lowest bomb", 7, 90, INT_MIN, 7, 90, Item::TOTAL_TIME, nullptr},
    };
    for (const Case& c : cases) {
        UseLevel({.rows = 2, .cols = 2, .time = 100, .haveBomb = true});
        StoreBoard({{1, 1}, {2, 2}}, 1, 1 * 4 + 1, c.bombTime);
        Player().currentLevel.star = c.star;
        Player().currentLevel.levelRemainTime = c.remain;
        SaveModel::ForceStorageSave();
        engine::LogCapture capture;
        Open();
        EXPECT_EQ(game->_score, c.score) << c.what;
        EXPECT_NEAR(ClockLeft(), c.clock, 0.05) << c.what;
        ASSERT_NE(game->bombItem.Get(), nullptr) << c.what;
        EXPECT_NEAR(game->bombItem->nowSec, c.bomb, 0.05) << c.what;
        if (c.warning)
            EXPECT_TRUE(capture.Contains(engine::LogLevel::WARNING, c.warning)) << c.what;
        else
            EXPECT_EQ(capture.Count(engine::LogLevel::WARNING), 0) << c.what;
        // Play on: a removal, its stars and a few seconds of clock.
        Tap(1, 1);
        Tap(1, 2);
        Seconds(3);
        EXPECT_GE(game->_score, c.score) << c.what;
        EXPECT_LE(std::abs(Player().currentLevel.levelRemainTime -
                           static_cast<int>(std::floor(ClockLeft()))),
                  2)
            << c.what;
        game.reset();
        ResetForms();
    }
}

TEST_F(GameUITest, StoredBoardOfAnotherSizeStartsFreshButKeepsScoreAndClock) {
    UseLevel({.rows = 2, .cols = 2});
    StoreBoard({{1, 1}, {2, 2}});
    Player().currentLevel.star = 5;
    Player().currentLevel.levelRemainTime = 40;
    UseLevel({.rows = 4, .cols = 4});
    Open();
    EXPECT_EQ(Tiles(Board(game.get())), 16);
    EXPECT_EQ(Player().currentLevel.itemTypeList.size(), 36u);
    EXPECT_EQ(game->_score, 5);
    EXPECT_NEAR(ClockLeft(), 40, 0.05);
}

TEST_F(GameUITest, AnotherLevelsStoredStateIsReplaced) {
    UseLevel({.rows = 2, .cols = 2, .time = 70});
    StoreBoard({{1, 1}, {2, 2}});
    Player().currentLevel.level = -1;  // a restart marked it stale
    Player().currentLevel.star = 9;
    Open();
    EXPECT_EQ(Player().currentLevel.level, 1);
    EXPECT_EQ(game->_score, 0);
    EXPECT_NEAR(ClockLeft(), 70, 0.05);
}

TEST(GameUIShuffle, RandomSort1MovesEveryEntryToALaterPlace) {
    std::vector<int> two = {1, 2};
    GameUI::RandomSort1(two);
    EXPECT_EQ(two, (std::vector<int>{2, 1}));
    for (uint64_t seed = 1; seed < 20; ++seed) {
        engine::Random::Seed(seed);
        std::vector<int> three = {1, 2, 3};
        GameUI::RandomSort1(three);
        EXPECT_EQ(three, (std::vector<int>{2, 3, 1}));
    }
    std::vector<int> empty;
    GameUI::RandomSort1(empty);
    EXPECT_TRUE(empty.empty());
}

// Two rows of three cells: the middle of the second row is empty and the first
// cell of the first row is a bomb with 7.8 s left.
TEST_F(GameUITest, StoringABoardKeepsCellTypesEmptyCellsAndTheBombsWholeSeconds) {
    ItemList board(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            Item* cell = engine::GameObject::Create("Cell")->AddComponent<Item>();
            cell->itemType = 1 + i * 3 + j;
            cell->hasItem = !(i == 1 && j == 1);
            board[i].emplace_back(cell);
        }
    board[0][0]->isBomb = true;
    board[0][0]->nowSec = 7.8f;
    SaveModel::ResetItemList(ToStoredBoard(board));
    const CurrentLevel& stored = Player().currentLevel;
    EXPECT_EQ(stored.itemTypeList, (std::vector<int>{1, 2, 3, 4, -1, 6}));
    EXPECT_EQ(stored.bobmPos, 0);
    EXPECT_EQ(stored.bobmTime, 7);
    EXPECT_NE(engine::Prefs::GetString(SaveModel::SAVE_KEY).find("[1,2,3,4,-1,6]"),
              std::string::npos);

    // Without a board only the list empties; the bomb's place stays.
    SaveModel::ResetItemList();
    EXPECT_TRUE(Player().currentLevel.itemTypeList.empty());
    EXPECT_EQ(Player().currentLevel.bobmPos, 0);
}

}  // namespace
}  // namespace gametest
