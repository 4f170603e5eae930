// The level clock and its resume point, the bomb as the level sees it, the
// gold counter's counting and the clean-up when the view goes.
#include <cmath>
#include <set>

#include "GameUITestFixture.h"
#include "board/GameModel.h"

namespace gametest {
namespace {

TEST_F(GameUITest, ClockRunsFromTheFirstRemovalAndStoresItsResumePointEveryTwoSeconds) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 100});
    Seconds(3);
    EXPECT_NEAR(ClockLeft(), 100, 0.01);
    EXPECT_FALSE(game->IsTiming);

    Tap(1, 1);
    Tap(1, 2);
    EXPECT_TRUE(game->IsTiming);
    for (int frame = 0; frame < 6 * 60; ++frame) {
        Frames(1);
        const int whole = static_cast<int>(std::floor(ClockLeft()));
        ASSERT_LE(std::abs(whole - Player().currentLevel.levelRemainTime), 2) << "frame " << frame;
    }
    EXPECT_NEAR(ClockLeft(), 94, 0.1);
    // The stored text carries it too.
    EXPECT_NE(
        engine::Prefs::GetString(SaveModel::SAVE_KEY)
            .find("\"levelRemainTime\":" + std::to_string(Player().currentLevel.levelRemainTime)),
        std::string::npos);

    // Pausing keeps the remaining time.
    game->OnClickPause();
    EXPECT_FALSE(game->IsTiming);
    const float paused = ClockLeft();
    Seconds(2);
    EXPECT_FLOAT_EQ(ClockLeft(), paused);
    backToGame(GameModel::BACK_GAME_CONTIUE);
    Seconds(1);
    EXPECT_NEAR(ClockLeft(), paused - 1, 0.05);
}

TEST_F(GameUITest, UseTimeIsTheLevelTimeLessTheWholeSecondsLeft) {
    OpenBoard({{1, 1}, {2, 2}}, {.time = 60});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(7.5);
    Tap(2, 1);
    Tap(2, 2);
    ASSERT_TRUE(game->win);
    const int left = static_cast<int>(game->textTimer->getTime()) / 10000;
    EXPECT_EQ(game->useTime, 60 - left);
    EXPECT_EQ(game->useTime, 8);
}

TEST_F(GameUITest, BombCountsBeforeTheClockAndItsTimeOutOpensOneReviveForm) {
    // The bomb (3 s left) sits at (1,3); the level clock has 2 s.
    UseLevel({.rows = 2, .cols = 3, .time = 2, .haveBomb = true});
    StoreBoard({{1, 1, 3}, {2, 2, 3}}, 1, 1 * 5 + 3, 3);
    Open();
    ASSERT_NE(game->bombItem.Get(), nullptr);
    Seconds(0.5);
    EXPECT_NEAR(ClockLeft(), 2, 0.01);        // the clock waits for a removal
    EXPECT_LT(game->bombItem->nowSec, 2.6f);  // the bomb does not

    Tap(1, 1);
    Tap(1, 2);
    Seconds(2);  // the clock runs out first
    EXPECT_EQ(opened["reborn"], 1);
    Seconds(1);  // then the bomb goes off behind the revive form
    EXPECT_FALSE(game->bombItem->isBomb);
    EXPECT_EQ(opened["reborn"], 1);

    // The revive sets exactly 120 s; the bomb that went off stays defused.
    backToGame(GameModel::BACK_GAME_ADDTIME);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    Seconds(2);
    EXPECT_EQ(opened["reborn"], 1);
}

TEST_F(GameUITest, ReviveSetsTheClockToExactly120SecondsWhateverWasLeft) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 300});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(1);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);  // a bomb
    ASSERT_EQ(opened["reborn"], 1);
    EXPECT_NEAR(ClockLeft(), 299, 0.05);
    backToGame(GameModel::BACK_GAME_ADDTIME);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    EXPECT_EQ(Player().currentLevel.levelRemainTime, 120);
}

TEST_F(GameUITest, LevelSetUpAnewAfterATimeOutOpensTheReviveFormAgain) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 50});
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    ASSERT_EQ(opened["reborn"], 1);
    // The forms manager returns to the screen: the level is built again.
    game->Redisplay();
    Frames(1);
    ASSERT_TRUE(game->ViewAlive());
    EXPECT_FALSE(game->IsLevelOver());
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    EXPECT_EQ(opened["reborn"], 2);
}

struct GoldCase {
    int add;
    int steps;       // labels shown, the last one the new amount
    int firstShown;  // what the label shows at once
};

// The amount added, for the test lists and the failure messages.
[[maybe_unused]] void PrintTo(const GoldCase& c, std::ostream* out) {
    *out << "add " << c.add;
}

class GameUIGoldTest : public GameUITest, public ::testing::WithParamInterface<GoldCase> {};

TEST_P(GameUIGoldTest, CountsUpToTheNewAmount) {
    const GoldCase& c = GetParam();
    Player().level = 2;
    OpenBoard({{1, 1}});
    SaveModel::AddGold(c.add, false);  // the sender adds first, then announces
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, c.add);
    std::vector<std::string> shown = {GoldLabel()};
    EXPECT_EQ(shown[0], std::to_string(c.firstShown));
    for (int frame = 0; frame < 4 * 60; ++frame) {
        Frames(1);
        if (GoldLabel() != shown.back()) shown.push_back(GoldLabel());
    }
    EXPECT_EQ(static_cast<int>(shown.size()), c.steps);
    EXPECT_EQ(shown.back(), std::to_string(300 + c.add));
    const int step = c.add > GameUI::GOLD_ANI_MAX_NUM ? c.add / GameUI::GOLD_ANI_MAX_NUM : 1;
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(std::stoi(shown[i]) - std::stoi(shown[i - 1]), step);
}

INSTANTIATE_TEST_SUITE_P(Amounts, GameUIGoldTest,
                         ::testing::Values(GoldCase{1, 1, 301}, GoldCase{30, 30, 301},
                                           GoldCase{600, 60, 310}),
                         [](const ::testing::TestParamInfo<GoldCase>& info) {
                             return "Add" + std::to_string(info.param.add);
                         });

TEST_F(GameUITest, GoldCountTakesAboutThreeSecondsAndAMessageWithoutAmountShowsTheGold) {
    Player().level = 2;
    OpenBoard({{1, 1}});
    SaveModel::AddGold(30, false);
    game->RefreshGold(30);
    Seconds(2.5);
    EXPECT_NE(GoldLabel(), "330");
    Seconds(1);  // 29 waits of 3/29 s, each ending on a frame
    EXPECT_EQ(GoldLabel(), "330");

    Player().gold = 77;
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES);
    EXPECT_EQ(GoldLabel(), "77");
}

TEST_F(GameUITest, AfterTheViewIsGoneNoHintNoGoldStepAndNoMessagesReachIt) {
    OpenBoard({{1, 1}, {2, 2}});
    ASSERT_EQ(game->tipItem.size(), 2u);
    SaveModel::AddGold(600, false);
    game->RefreshGold(600);
    engine::Destroy(game->root->GetGameObject());
    Frames(1);
    EXPECT_FALSE(game->ViewAlive());
    game->tipItem.clear();
    game->tipItemList.clear();
    const int score = game->_score;
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_STAR);
    EXPECT_EQ(game->_score, score);
    EXPECT_FALSE(game->hintTask.IsRunning());
    EXPECT_FALSE(game->goldAniCoro.IsRunning());
    Seconds(4);
    EXPECT_TRUE(game->tipItem.empty());
    EXPECT_EQ(MessageCenter::dicMessages[MyMessageType::GAME_UI].size(), 0u);
}

TEST_F(GameUITest, ScreenButtonsCallTheirActions) {
    Player().level = 2;
    OpenBoard({{1, 1}, {2, 2}});
    auto tapButton = [&](const char* path) {
        engine::Transform* button = game->FindAChild(path);
        ASSERT_NE(button, nullptr) << path;
        engine::Vector2 pixel;
        ASSERT_TRUE(engine::EventSystem::CenterPixel(button, pixel)) << path;
        engine::Input::InjectPointerDown(pixel);
        Frames(1);
        engine::Input::InjectPointerUp(pixel);
        Frames(1);
    };
    tapButton("HintBtn");
    EXPECT_EQ(Player().gold, 240);
    EXPECT_EQ(game->tipItem.size(), 2u);
    tapButton("TopArea/Gold");  // the gold pop-up, without pausing
    EXPECT_EQ(opened["goldShop"], 1);
    tapButton("TopArea/Level");  // nothing
    tapButton("PauseBtn");
    EXPECT_EQ(opened["pause"], 1);
    tapButton("ResetBtn");
    EXPECT_EQ(Player().gold, 120);
    tapButton("ImageBtn");
    EXPECT_EQ(Player().gold, 90);
    EXPECT_EQ(game->resetText->text, "120");
    EXPECT_EQ(game->changeImageText->text, "30");
    EXPECT_EQ(game->hintText->text, "60");
}

// A paused game stays paused until "contiue": the bomb waits under the pause
// form, and a revive answered while the pause form is still open (it opened
// first) sets the fresh clock without running it.
TEST_F(GameUITest, PauseHoldsTheBombAndAReviveBehindItWaitsForContinue) {
    UseLevel({.rows = 2, .cols = 3, .time = 60, .haveBomb = true});
    StoreBoard({{1, 1, 3}, {2, 2, 3}}, 1, 1 * 5 + 3, 5);
    Open();
    Tap(1, 1);
    Tap(1, 2);
    Item* bomb = game->bombItem.Get();
    ASSERT_NE(bomb, nullptr);
    game->OnClickPause();
    ASSERT_EQ(opened["pause"], 1);
    auto pauseAnswer = backToGame;
    const float held = bomb->nowSec;
    Seconds(8);
    EXPECT_FLOAT_EQ(bomb->nowSec, held);
    EXPECT_TRUE(bomb->isBomb);
    EXPECT_EQ(opened["reborn"], 0);

    pauseAnswer(GameModel::BACK_GAME_CONTIUE);
    Seconds(1);
    EXPECT_LT(bomb->nowSec, held - 0.5f);
    EXPECT_TRUE(game->IsTiming);

    // Out of time, then the pause form over the revive form's answer.
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    ASSERT_EQ(opened["reborn"], 1);
    auto reviveAnswer = backToGame;
    game->OnClickPause();
    pauseAnswer = backToGame;
    reviveAnswer(GameModel::BACK_GAME_ADDTIME);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    EXPECT_FALSE(game->IsTiming);
    Seconds(3);
    EXPECT_NEAR(ClockLeft(), 120, 0.01);
    pauseAnswer(GameModel::BACK_GAME_CONTIUE);
    Seconds(1);
    EXPECT_TRUE(game->IsTiming);
    EXPECT_NEAR(ClockLeft(), 119, 0.05);
}

}  // namespace
}  // namespace gametest
