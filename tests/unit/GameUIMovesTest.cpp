// Playing through taps: selection rules, removals and their stars, a level
// won, a level lost and revived, and a level left and resumed.
#include <algorithm>
#include <cmath>

#include "GameUITestFixture.h"
#include "board/GameAutomation.h"
#include "board/GameModel.h"
#include "board/Star.h"

namespace gametest {
namespace {

std::vector<Point> Selected(const GameUI* ui) {
    std::vector<Point> cells;
    for (const auto& ref : ui->clickList)
        if (const Item* cell = ref.Get()) cells.push_back(cell->pos);
    return cells;
}

// 4s at (2,1) and (2,3) are kept apart by the 5; the 6s link below the board.
const Grid TAP_BOARD = {{1, 2, 3}, {4, 5, 4}, {6, 7, 6}};

TEST_F(GameUITest, SelectionRulesOfTheSecondTap) {
    OpenBoard(TAP_BOARD, {.time = 90});
    Tap(2, 1);
    EXPECT_EQ(Selected(game.get()), (std::vector<Point>{{2, 1}}));
    EXPECT_TRUE(game->CellAt(2, 1)->checkMark->ActiveSelf());

    Tap(2, 1);  // the same tile again keeps it selected
    EXPECT_EQ(Selected(game.get()), (std::vector<Point>{{2, 1}}));

    Tap(1, 2);  // another picture: the new tile is the only selection
    EXPECT_EQ(Selected(game.get()), (std::vector<Point>{{1, 2}}));
    EXPECT_FALSE(game->CellAt(2, 1)->checkMark->ActiveSelf());
    EXPECT_TRUE(game->CellAt(1, 2)->checkMark->ActiveSelf());

    Tap(2, 1);
    Tap(2, 3);  // same picture, no link
    EXPECT_EQ(Selected(game.get()), (std::vector<Point>{{2, 3}}));
    EXPECT_EQ(Board(game.get())[2][1], 4);
    EXPECT_FALSE(game->IsTiming);
    EXPECT_NEAR(ClockLeft(), 90, 0.01);

    Tap(3, 1);
    Tap(3, 3);  // linked under the board: five cells
    Grid grid = Board(game.get());
    EXPECT_EQ(grid[3][1], -1);
    EXPECT_EQ(grid[3][3], -1);
    EXPECT_TRUE(Selected(game.get()).empty());
    EXPECT_EQ(game->needAddStarCount, 5);
    EXPECT_TRUE(game->IsTiming);
    EXPECT_EQ(AudioManager::playedEffects, (std::vector<std::string>{"Sound/clear"}));
    EXPECT_EQ(Player().currentLevel.itemTypeList[3 * 5 + 1], -1);
    // The 4s now link around the bottom.
    ASSERT_EQ(game->canLinkList.size(), 1u);
    EXPECT_EQ(game->canLinkList[0][0]->pos, Point(2, 1));

    EXPECT_EQ(game->_score, 0);
    Seconds(2);
    EXPECT_EQ(game->addStarCount, 5);
    EXPECT_EQ(game->_score, 5);
    EXPECT_EQ(Player().currentLevel.star, 5);
}

TEST_F(GameUITest, StarsLandRowByRowAndTheScoreArrivesStarByStar) {
    // (1,1) and (3,1) link through the left border: rows 1, 1, 2, 3, 3.
    OpenBoard({{1}, {5}, {1}});
    Tap(1, 1);
    Tap(3, 1);
    ASSERT_EQ(game->needAddStarCount, 5);
    std::vector<std::pair<int, int>> arrivals;  // (frame, score) at each change
    int last = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        Frames(1);
        if (game->_score != last) arrivals.emplace_back(frame, last = game->_score);
    }
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].second, 2);
    EXPECT_EQ(arrivals[1].second, 3);
    EXPECT_EQ(arrivals[2].second, 5);
    // 0.05 s (three frames) more per row.
    EXPECT_NEAR(arrivals[1].first - arrivals[0].first, 3, 1);
    EXPECT_NEAR(arrivals[2].first - arrivals[1].first, 3, 1);
    // Half a second on the cell, then 0.55 s from row 1.
    EXPECT_NEAR(arrivals[0].first / 60.0, 1.05, 0.05);
}

TEST_F(GameUITest, LevelIsWonThroughTapsAndTheWinFormWaitsForTheLastStar) {
    OpenBoard({{1, 1}, {2, 2}}, {.time = 80});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(1);
    Tap(2, 1);
    Tap(2, 2);
    EXPECT_TRUE(game->win);
    EXPECT_TRUE(game->IsLevelOver());
    EXPECT_FALSE(game->IsTiming);
    EXPECT_EQ(Player().level, 2);
    EXPECT_EQ(progress::gameNum, 1);
    EXPECT_EQ(Player().currentLevel.level, 0);
    EXPECT_TRUE(Player().currentLevel.itemTypeList.empty());
    EXPECT_EQ(opened["win"], 0);  // the last stars are still on the board

    Seconds(2);
    EXPECT_EQ(opened["win"], 1);
    EXPECT_EQ(winScore, 4);
    EXPECT_EQ(winUseTime, 80 - static_cast<int>(game->textTimer->getTime()) / 10000);
    EXPECT_GE(winUseTime, 1);
    // The score keeps arriving after the win, but the dropped level is not stored again.
    EXPECT_EQ(Player().currentLevel.star, 0);
}

TEST_F(GameUITest, LevelIsLostOnTimeRevivedAndLostAgain) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 2});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(2.5);
    EXPECT_EQ(opened["reborn"], 1);
    EXPECT_FALSE(game->IsTiming);
    EXPECT_EQ(Player().currentLevel.level, 0);  // a time-out drops the stored level
    EXPECT_TRUE(Player().currentLevel.itemTypeList.empty());

    // A bomb going off behind the open revive form is the same loss.
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    EXPECT_EQ(opened["reborn"], 1);

    ASSERT_TRUE(backToGame);
    backToGame(GameModel::BACK_GAME_ADDTIME);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    EXPECT_TRUE(game->IsTiming);
    const CurrentLevel& stored = Player().currentLevel;
    EXPECT_EQ(stored.level, 1);
    EXPECT_EQ(stored.levelRemainTime, 120);
    EXPECT_EQ(stored.star, game->_score);
    EXPECT_EQ(stored.itemTypeList.size(), 20u);
    EXPECT_EQ(stored.itemTypeList[1 * 5 + 1], -1);
    EXPECT_EQ(stored.itemTypeList[2 * 5 + 1], 2);

    // After a revive, pausing stops the clock and continuing runs it again.
    game->OnClickPause();
    EXPECT_EQ(opened["pause"], 1);
    Seconds(1);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    backToGame(GameModel::BACK_GAME_CONTIUE);
    Seconds(1);
    EXPECT_NEAR(ClockLeft(), 119, 0.05);

    // A new loss after the revive opens the revive form again; giving up loses.
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    EXPECT_EQ(opened["reborn"], 2);
    backToGame(GameModel::BACK_GAME_FAIL);
    EXPECT_EQ(opened["lose"], 1);
    backToGame("something else");
    EXPECT_EQ(opened["lose"], 1);
}

TEST_F(GameUITest, LevelLeftForTheLobbyResumesFromTheStoredRecord) {
    UseLevel({.rows = 4, .cols = 4, .time = 100, .haveBomb = true});
    Open();
    ASSERT_NE(game->bombItem.Get(), nullptr);
    // A pair without the bomb.
    auto pair =
        std::find_if(game->canLinkList.begin(), game->canLinkList.end(), [&](const auto& p) {
            return p[0].Get() != game->bombItem.Get() && p[1].Get() != game->bombItem.Get();
        });
    ASSERT_NE(pair, game->canLinkList.end());
    Point a = (*pair)[0]->pos, b = (*pair)[1]->pos;
    Tap(a.x, a.y);
    Tap(b.x, b.y);
    Seconds(5.3);
    const Grid board = Board(game.get());
    const int score = game->_score;
    const float left = ClockLeft();
    const float bomb = game->bombItem->nowSec;
    ASSERT_GT(score, 0);

    game->BackToGame(GameModel::BACK_GAME_CLOSE);  // the lobby; the stored level stays
    EXPECT_EQ(Player().currentLevel.level, 1);
    Open();
    EXPECT_EQ(Board(game.get()), board);
    EXPECT_EQ(game->_score, score);
    EXPECT_LE(std::abs(ClockLeft() - left), 2.0f);
    EXPECT_FALSE(game->IsTiming);
    ASSERT_NE(game->bombItem.Get(), nullptr);
    EXPECT_LE(std::abs(game->bombItem->nowSec - bomb), 1.5f);

    // A restart is a fresh attempt: new board, score 0, full time.
    game->BackToGame(GameModel::BACK_GAME_RESTART);
    Frames(1);
    std::shared_ptr<GameUI> fresh = FindOpenGameUI();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, game);
    EXPECT_EQ(fresh->_score, 0);
    EXPECT_NEAR(fresh->textTimer->getTime() / 10000.0f, 100, 0.01);
    EXPECT_FALSE(game->ViewAlive());
    game = fresh;
}

// A restart replaces the screen while its stars fly and its bomb ticks: what
// the old board reports in that very frame (stars landing, the bomb going
// off) reaches neither the new screen nor the record.
TEST_F(GameUITest, StarsAndTheBombOfAReplacedScreenReachNothing) {
    UseLevel({.rows = 2, .cols = 3, .haveBomb = true});
    StoreBoard({{1, 1, 3}, {2, 2, 3}}, 1, 1 * 5 + 3, 30);
    Open();
    Tap(1, 1);
    Tap(1, 2);
    std::vector<engine::Ref<Star>> stars;
    for (Star* star : game->itemContent->GetComponentsInChildren<Star>(true))
        stars.emplace_back(star);
    ASSERT_EQ(stars.size(), 2u);
    Item* bomb = game->bombItem.Get();
    ASSERT_NE(bomb, nullptr);

    auto old = game;
    game = GameUI::Create();
    ASSERT_FALSE(old->ViewAlive());
    ASSERT_TRUE(game->ViewAlive());
    const int storedScore = Player().currentLevel.star;
    for (auto& ref : stars) {
        Star* star = ref.Get();
        ASSERT_NE(star, nullptr);
        star->fly();
        engine::Tweens::Kill(star->GetTransform(), true);
    }
    bomb->SendGameOverMessage();
    EXPECT_EQ(game->_score, 0);
    EXPECT_EQ(game->addStarCount, 0);
    EXPECT_EQ(game->needAddStarCount, 0);
    EXPECT_EQ(Player().currentLevel.star, storedScore);
    EXPECT_EQ(opened["reborn"], 0);
    EXPECT_FALSE(game->IsLevelOver());
    Seconds(2);
    EXPECT_EQ(game->_score, 0);
    EXPECT_EQ(opened["reborn"], 0);
}

// Only the stars the attempt launched score, and the win form opens once.
TEST_F(GameUITest, TheWinFormOpensOnceWhateverLandsAfterIt) {
    OpenBoard({{1, 1}});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(2);
    ASSERT_EQ(opened["win"], 1);
    ASSERT_EQ(game->_score, 2);
    for (int k = 0; k < 3; ++k)
        MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_STAR);
    EXPECT_EQ(opened["win"], 1);
    EXPECT_EQ(game->_score, 2);
    EXPECT_EQ(game->addStarCount, game->needAddStarCount);
}

}  // namespace
}  // namespace gametest
