// The pop-ups at the end of a level and around gold: the win form with its
// level gold, video doubling and lucky reward; the lose form; the gold shop;
// the lucky draw; and the hooks that open them.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EndOfLevelFormsFixture.h"
#include "app/GameHooks.h"
#include "board/BoardHooks.h"
#include "engine/Assets.h"
#include "engine/widgets/Image.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/LoseUI.h"
#include "screens/SurpriseRewardUI.h"
#include "screens/WinUI.h"

namespace endleveltest {
namespace {

// --- the win form

TEST_F(EndOfLevelTest, WinPaysTheLevelGoldSilentlyAndShowsItsSums) {
    // star and time go into the form; the three strings are the labels it should show. total also
    // serves as the number of gold paid, through std::stoi.
    struct Case {
        int star, time;
        std::string starGold, timeGold, total;
    };
    // The two quotients are rounded down separately and then added: 10 + 15 = 25. 2 stars and 5 s
    // both fall below one gold, 3 and 6 are the first values to earn one, and 44 / 3 gives 14 with
    // 2 left over.
    const std::vector<Case> cases = {
        {30, 95, "+10", "+15", "25"},  // 30 / 3 and 95 / 6, remainders dropped
        {2, 5, "+0", "+0", "0"},
        {3, 6, "+1", "+1", "2"},
        {44, 0, "+14", "+0", "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.star) + " stars, " + std::to_string(c.time) + " s");
        // The form names the level just won, which is one below the player's record: a record of 8
        // is shown as 7.
        Player().level = 8;  // the board already moved the record on
        // Read before Create, because the form credits its gold while it opens, not when a button
        // is pressed.
        const int before = Player().gold;
        auto win = WinUI::Create(c.star, c.time);
        EXPECT_EQ(Player().gold - before, std::stoi(c.total));
        EXPECT_EQ(SaveModel::GetPlayer().gold, Player().gold);
        EXPECT_EQ(win->totalAddGoldValue, std::stoi(c.total));
        EXPECT_EQ(TextOf(*win, "TitleText"), "胜利！");
        EXPECT_EQ(TextOf(*win, "CheckPointText"), "关卡 7");
        EXPECT_EQ(TextOf(*win, "StarBg/StarValue"), std::to_string(c.star));
        EXPECT_EQ(TextOf(*win, "StarBg/GoldValue"), c.starGold);
        EXPECT_EQ(TextOf(*win, "TimeBg/TimeValue"), std::to_string(c.time) + "s");
        EXPECT_EQ(TextOf(*win, "TimeBg/GoldValue"), c.timeGold);
        EXPECT_EQ(TextOf(*win, "AdBtn/Text"), c.total);
        EXPECT_EQ(TextOf(*win, "ReStartBtn/Text"), "继续");
        win->Close();
    }
    // The credits go round the gold pop-up hook. The -1 in the list below is what the fixture's
    // listener writes down for a message that carries no integer.
    EXPECT_TRUE(goldPopUps.empty());
    // Each silent credit tells the gold labels to show the record, without an amount to count.
    EXPECT_EQ(refreshed, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(MissingChildLogged());
}

TEST_F(EndOfLevelTest, WinPlaysTheFanfareAndAsksForTheInterstitialThenTheNativePanel) {
    auto win = WinUI::Create(30, 95);
    // Compared as a whole list, so the order counts too: the interstitial has to be asked for
    // before the panel.
    EXPECT_EQ(Requests(), (Names{"OnInsertScreen", "ShowNative"}));
    EXPECT_TRUE(log->Contains(engine::LogLevel::INFO, "InsertVideo"));
    EXPECT_EQ(AudioManager::playedEffects, (Names{"Sound/gameFinish"}));
    EXPECT_EQ(PopUps(), (Names{"WinUI"}));
    EXPECT_TRUE(win->IsShowing());
}

TEST_F(EndOfLevelTest, WinVideoDoublesTheGoldThenStartsTheNextLevel) {
    Player().level = 4;
    Open();
    auto board = TopScreen();
    const int start = Player().gold;
    auto win = WinUI::Create(30, 95);
    // A form opens with a punch of its scale, so some frames pass before the tap is aimed at the
    // button.
    Frames(20);
    TapChild(*win, "AdBtn");
    // Asked for, then the native panel goes at once; nothing paid yet.
    EXPECT_EQ(Requests(),
              (Names{"OnInsertScreen", "ShowNative", "showRewardedVideo", "CloseNative"}));
    // These 25 are the level gold from opening the form. The video adds the same sum again later,
    // which makes 50 over start.
    EXPECT_EQ(Player().gold, start + 25);
    EXPECT_TRUE(Registered("WinUI"));

    // The gold pop-up opens over the next level's screen, which is there by then.
    std::shared_ptr<UIBase> screenAtPopUp;
    // Runs inside the video report below. Noting the top screen at that moment is the only way to
    // see the order, as both steps are over when OnJavaBack returns.
    onGoldPopUp = [&] { screenAtPopUp = TopScreen(); };
    // Stands for the native side reporting a watched video. Within this one call the gold is paid,
    // the form goes, the next level opens and the pop-up hook runs.
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, start + 50);
    EXPECT_EQ(goldPopUps, (std::vector<int>{25}));
    // First the silent credit without an amount, then the video's 25 with one.
    EXPECT_EQ(refreshed, (std::vector<int>{-1, 25}));
    EXPECT_FALSE(Registered("WinUI"));
    EXPECT_TRUE(PopUps().empty());
    auto next = TopScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetTypeName(), "GameUI");
    // The type name alone cannot tell a new game screen from the old one. board still holds the
    // old screen, so a new one cannot reuse its address and the pointers have to differ.
    EXPECT_NE(next, board);
    EXPECT_EQ(screenAtPopUp, next);
    EXPECT_TRUE(next->IsShowing());
}

// The native side may report one video more than once; each of the three
// video buttons pays once and leaves once.
TEST_F(EndOfLevelTest, OneWatchedVideoPaysOnceEverywhere) {
    // name is both the trace text and the name the form is registered under; pays is the gold from
    // the video alone.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIBase>()> open;
        int pays;
    };
    const std::vector<Case> cases = {
        {"WinUI", [] { return WinUI::Create(30, 95); }, 25},
        {"LoseUI", [] { return LoseUI::Create(); }, 120},
        {"GoldNotEnoughUI", [] { return GoldNotEnoughUI::Create(); }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        auto form = c.open();
        // Taken after the form opens: the win form has already credited its level gold by then,
        // and counting from earlier would give 50 instead of 25.
        const int gold = Player().gold;
        goldPopUps.clear();
        Click(*form, "AdBtn");
        ads->OnJavaBack();
        // The screen left by the first report. The two repeats below must not replace it, which
        // the pointer comparison would show.
        auto next = TopScreen();
        ads->OnJavaBack();
        ads->OnJavaBack();
        EXPECT_EQ(Player().gold, gold + c.pays);
        EXPECT_EQ(goldPopUps, (std::vector<int>{c.pays}));
        EXPECT_FALSE(Registered(c.name));
        EXPECT_EQ(TopScreen(), next);
        EXPECT_TRUE(PopUps().empty());
        Frames(1);
    }
}

// A video reported after the player left the win form by "继续" still pays,
// but opens no second new screen over the one being played.
TEST_F(EndOfLevelTest, WinVideoReportedAfterContinuePaysAndKeepsTheScreen) {
    Open();
    auto win = WinUI::Create(30, 95);
    // Already includes the level gold, so the 25 expected below can come only from the late video.
    const int gold = Player().gold;
    Click(*win, "AdBtn");
    Click(*win, "ReStartBtn");
    // The screen that the continue button opened, noted before the report arrives so that a second
    // new one would be noticed.
    auto playing = TopScreen();
    ads->OnJavaBack();
    // Closing the form does not cancel the reward; only the step to the next level is left out.
    EXPECT_EQ(Player().gold, gold + 25);
    EXPECT_EQ(goldPopUps, (std::vector<int>{25}));
    EXPECT_EQ(TopScreen(), playing);
}

TEST_F(EndOfLevelTest, WinVideoOfNothingStillShowsTheGoldPopUp) {
    // 2 / 3 and 5 / 6 both round down to 0, so there is nothing to double.
    auto win = WinUI::Create(2, 5);
    const int start = Player().gold;
    Click(*win, "AdBtn");
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, start);
    // The hook still runs, with 0 as its amount; an empty list would mean that it was skipped.
    EXPECT_EQ(goldPopUps, (std::vector<int>{0}));
    EXPECT_EQ(refreshed, (std::vector<int>{-1, 0}));  // the silent credit, then the video's
}

TEST_F(EndOfLevelTest, WinVideoNotWatchedLeavesTheFormOpen) {
    auto win = WinUI::Create(30, 95);
    const int paid = Player().gold;
    Click(*win, "AdBtn");
    // No OnJavaBack comes, so these frames only let time pass: the form must not pay or close by
    // itself while it waits for the report.
    Frames(30);
    EXPECT_EQ(Player().gold, paid);
    EXPECT_TRUE(Registered("WinUI"));
    EXPECT_TRUE(goldPopUps.empty());
}

TEST_F(EndOfLevelTest, WinContinueClosesStartsTheNextLevelAndClosesTheNativePanel) {
    Open();
    auto board = TopScreen();
    auto win = WinUI::Create(30, 95);
    const int paid = Player().gold;
    Frames(20);
    TapChild(*win, "ReStartBtn");
    EXPECT_FALSE(Registered("WinUI"));
    // Only the last request matters here; the two made when the form opened come before it.
    EXPECT_EQ(Requests().back(), "CloseNative");
    // The level gold was paid on opening and must not be paid a second time on leaving.
    EXPECT_EQ(Player().gold, paid);
    auto next = TopScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetTypeName(), "GameUI");
    EXPECT_NE(next, board);
}

TEST_F(EndOfLevelTest, WinButtonsWithoutActionChangeNothing) {
    auto win = WinUI::Create(30, 95);
    const int paid = Player().gold;
    for (const char* path : {"EvaluateBtn", "NoAdBtn", "ShareBtn"}) {
        SCOPED_TRACE(path);
        Click(*win, path);
        EXPECT_TRUE(Registered("WinUI"));
    }
    EXPECT_EQ(Player().gold, paid);
    // Still just the two requests made on opening, so none of the three buttons reached the native
    // side.
    EXPECT_EQ(Requests(), (Names{"OnInsertScreen", "ShowNative"}));
}

TEST_F(EndOfLevelTest, LuckyRewardOpensAboveTheWinFormAfterTheConfiguredWins) {
    // wonAfter tells what the form does to the count: it stays as it was while too low and goes to
    // 0 once the reward opens.
    struct Case {
        int needed, wonBefore;
        bool opens;
        int wonAfter;
    };
    // The reward opens when the count is at least the number needed: 2 against 3 is too few, while
    // 3 and 5 are enough. A need of 0 or -1 is met without a single win. In the first case the
    // count stays at 2, so the win form itself adds nothing to it.
    const std::vector<Case> cases = {
        {3, 2, false, 2}, {3, 3, true, 0}, {3, 5, true, 0}, {0, 0, true, 0}, {-1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.needed) + " needed, " + std::to_string(c.wonBefore) + " won");
        UseCommon("luckyRewardsGameNum", c.needed);
        // Writes progress::gameNum itself, since won is a reference to it. It has to be set before
        // Create, which reads and may reset it.
        won = c.wonBefore;
        auto win = WinUI::Create(30, 95);
        EXPECT_EQ(won, c.wonAfter);
        if (c.opens)
            EXPECT_EQ(PopUps(), (Names{"WinUI", "SurpriseRewardUI"}));
        else
            EXPECT_EQ(PopUps(), (Names{"WinUI"}));
        // Clears the pop-ups so that the exact list compared in the next round holds only that
        // round's forms.
        formstest::ResetFormsFramework();
    }
}

TEST_F(EndOfLevelTest, LuckyRewardCountsNoWinsAtTheStartOfARun) {
    // Here the count is not set by hand. Failing a need of 3 and then meeting a need of 0 shows
    // that a fresh run starts below 3 and not below zero.
    ResetHooks();
    UseCommon("luckyRewardsGameNum", 3);
    WinUI::Create(30, 95);
    EXPECT_EQ(PopUps(), (Names{"WinUI"}));
    formstest::ResetFormsFramework();
    UseCommon("luckyRewardsGameNum", 0);
    WinUI::Create(30, 95);
    EXPECT_EQ(PopUps(), (Names{"WinUI", "SurpriseRewardUI"}));
}

// --- the lose form

TEST_F(EndOfLevelTest, LoseShowsTheLevelJustLostAndItsVideoGold) {
    // The lose form shows this number unchanged, unlike the win form, which takes one off: the
    // record has not moved on after a loss.
    Player().level = 7;
    auto lose = LoseUI::Create();
    EXPECT_EQ(lose->addGoldValue, 120);
    EXPECT_EQ(TextOf(*lose, "AdBtn/Text"), "120");
    EXPECT_EQ(TextOf(*lose, "ReStartBtn/Text"), "重新开始");
    EXPECT_EQ(TextOf(*lose, "TitleText"), "失败!");
    EXPECT_EQ(TextOf(*lose, "CheckPointText"), "关卡 7");
    EXPECT_EQ(TextOf(*lose, "TimeOutText"), "时间到了!");
    EXPECT_EQ(Requests(), (Names{"OnInsertScreen", "ShowNative"}));
    EXPECT_EQ(PopUps(), (Names{"LoseUI"}));
    EXPECT_FALSE(MissingChildLogged());
}

TEST_F(EndOfLevelTest, LoseRetryStartsTheSameLevelAgain) {
    Player().level = 3;
    Open();
    auto board = TopScreen();
    const int gold = Player().gold;
    auto lose = LoseUI::Create();
    Frames(20);
    TapChild(*lose, "ReStartBtn");
    EXPECT_FALSE(Registered("LoseUI"));
    EXPECT_EQ(Requests().back(), "CloseNative");
    EXPECT_EQ(Player().gold, gold);
    // The cast gives null for any other kind of screen, so the check below also proves the type
    // before nowLevel is read.
    auto next = std::dynamic_pointer_cast<GameUI>(TopScreen());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, board);
    // The level stays at 3: losing starts a new board but does not advance the record.
    EXPECT_EQ(next->nowLevel, 3);
}

TEST_F(EndOfLevelTest, LoseVideoPaysItsGoldThenRetries) {
    Open();
    auto board = TopScreen();
    const int gold = Player().gold;
    auto lose = LoseUI::Create();
    Click(*lose, "AdBtn");
    EXPECT_EQ(Requests(),
              (Names{"OnInsertScreen", "ShowNative", "showRewardedVideo", "CloseNative"}));
    EXPECT_TRUE(Registered("LoseUI"));
    // Opening the lose form credits nothing, and neither does asking for the video; the gold waits
    // for the report.
    EXPECT_EQ(Player().gold, gold);
    std::shared_ptr<UIBase> screenAtPopUp;
    onGoldPopUp = [&] { screenAtPopUp = TopScreen(); };
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, gold + 120);
    EXPECT_EQ(goldPopUps, (std::vector<int>{120}));
    // One message only, because this form has no silent credit on opening as the win form has.
    EXPECT_EQ(refreshed, (std::vector<int>{120}));
    EXPECT_FALSE(Registered("LoseUI"));
    EXPECT_EQ(screenAtPopUp, TopScreen());
    // Two null pointers would pass the comparison above, so the top screen has to exist as well.
    ASSERT_NE(TopScreen(), nullptr);
    EXPECT_EQ(TopScreen()->GetTypeName(), "GameUI");
    EXPECT_NE(TopScreen(), board);
}

// --- the gold shop

TEST_F(EndOfLevelTest, GoldShopShowsTheConfiguredVideoGold) {
    auto shop = GoldNotEnoughUI::Create();
    EXPECT_EQ(shop->gold, 100);
    EXPECT_EQ(TextOf(*shop, "AdBtn/Text"), "+100");
    EXPECT_EQ(TextOf(*shop, "TitleText"), "商城");
    EXPECT_EQ(TextOf(*shop, "HintText"), "你需要金币吗!");
    EXPECT_EQ(PopUps(), (Names{"GoldNotEnoughUI"}));
    // Unlike the win and lose forms, the shop opens without an interstitial or a native panel, so
    // there is no panel to close later either.
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(MissingChildLogged());
}

TEST_F(EndOfLevelTest, GoldShopVideoPaysWithTheGoldPopUpBeforeTheShopCloses) {
    const int gold = Player().gold;
    auto shop = GoldNotEnoughUI::Create();
    Frames(20);
    bool shopOpenAtPopUp = false;
    // The order is the reverse of the win and lose forms: here the pop-up comes while the shop is
    // still registered. It must be noted inside the hook, since the shop is gone once the report
    // returns.
    onGoldPopUp = [&] { shopOpenAtPopUp = Registered("GoldNotEnoughUI"); };
    TapChild(*shop, "AdBtn");
    EXPECT_EQ(Requests(), (Names{"showRewardedVideo"}));
    EXPECT_EQ(Player().gold, gold);
    EXPECT_TRUE(Registered("GoldNotEnoughUI"));

    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, gold + 100);
    EXPECT_EQ(goldPopUps, (std::vector<int>{100}));
    EXPECT_TRUE(shopOpenAtPopUp);
    EXPECT_EQ(refreshed, (std::vector<int>{100}));
    EXPECT_FALSE(Registered("GoldNotEnoughUI"));
}

TEST_F(EndOfLevelTest, GoldShopTwoVideoRequestsBeforeOneCallbackPayOnce) {
    const int gold = Player().gold;
    auto shop = GoldNotEnoughUI::Create();
    Click(*shop, "AdBtn");
    Click(*shop, "AdBtn");
    // The second click is not held back, so two requests go out; the limit lies in the payment,
    // where one report brings 100 and not 200.
    EXPECT_EQ(Requests(), (Names{"showRewardedVideo", "showRewardedVideo"}));
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, gold + 100);
    EXPECT_EQ(goldPopUps, (std::vector<int>{100}));
    // A repeated report of the same video pays nothing more.
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, gold + 100);
    EXPECT_EQ(goldPopUps, (std::vector<int>{100}));
}

TEST_F(EndOfLevelTest, GoldShopWithoutConfiguredGoldOffersAndPaysNothing) {
    // Must come before Create, because the form reads the amount, and logs the missing key, while
    // it opens.
    Config::Instance()->data["Common"].erase("adGold");
    const int gold = Player().gold;
    auto shop = GoldNotEnoughUI::Create();
    EXPECT_TRUE(log->Contains(engine::LogLevel::WARNING, "The jsondata dont have key:adGold"));
    EXPECT_EQ(TextOf(*shop, "AdBtn/Text"), "+0");
    Click(*shop, "AdBtn");
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, gold);
    // A payment of 0 still goes through the pop-up hook.
    EXPECT_EQ(goldPopUps, (std::vector<int>{0}));
}

TEST_F(EndOfLevelTest, GoldShopCloseButtonClosesWithoutPaying) {
    const int gold = Player().gold;
    auto shop = GoldNotEnoughUI::Create();
    Frames(20);
    TapChild(*shop, "CloseBtn");
    EXPECT_FALSE(Registered("GoldNotEnoughUI"));
    EXPECT_EQ(Player().gold, gold);
    EXPECT_TRUE(Requests().empty());
}

// --- the lucky reward

TEST(SurpriseRewardDrawTest, TheWalkTakesTheFirstEntryThatBringsTheDrawToZero) {
    // prize is the position in the table, not an amount of gold, and -1 stands for no prize. r
    // counts from 1.
    struct Case {
        std::vector<int> weights;
        int r;
        int prize;
    };
    // Weights are taken off the draw in turn until it is zero or less. With 50, 30, 20 a draw of
    // 50 ends at the first entry (50 - 50 = 0), while 51 leaves 1, and 1 - 30 is below zero at the
    // second. A weight of 0 takes nothing off, so it cannot win.
    const std::vector<Case> cases = {
        {{1, 0, 0}, 1, 0},                              // every draw pays the first
        {{0, 0, 5}, 1, 2},     {{0, 0, 5}, 5, 2},       // the zeros are passed
        {{50, 30, 20}, 1, 0},  {{50, 30, 20}, 50, 0},   // 1 to 50
        {{50, 30, 20}, 51, 1}, {{50, 30, 20}, 80, 1},   // 51 to 80
        {{50, 30, 20}, 81, 2}, {{50, 30, 20}, 100, 2},  // 81 to 100
        {{0, 0, 0}, 1, -1},    {{}, 1, -1},             // nothing to win
    };
    for (const Case& c : cases) {
        std::vector<LuckyReward> table;
        for (int w : c.weights) table.push_back({.gold = 10 * w, .probability = w});
        EXPECT_EQ(SurpriseRewardUI::Draw(table, c.r), c.prize)
            << ::testing::PrintToString(c.weights) << " r=" << c.r;
    }
    // Adds the weights only, 50 + 30 + 20; the gold amounts differ so that a mix-up would give
    // another sum.
    EXPECT_EQ(SurpriseRewardUI::TotalProbability({{.gold = 5, .probability = 50},
                                                  {.gold = 6, .probability = 30},
                                                  {.gold = 7, .probability = 20}}),
              100);
}

TEST_F(EndOfLevelTest, LuckyRewardShowsItsTextsAndReadsTheTable) {
    auto lucky = SurpriseRewardUI::Create();
    EXPECT_EQ(TextOf(*lucky, "TitleText"), "Lucky Reward");
    EXPECT_EQ(TextOf(*lucky, "HintText"), "Pick you daily gift!");
    // Asserted, not just expected: a shorter table ends the test here instead of being indexed
    // past its end below.
    ASSERT_EQ(lucky->luckyRewards.size(), 3u);  // 50 / 60, 100 / 30, 200 / 10
    EXPECT_EQ(lucky->luckyRewards[1].gold, 100);
    EXPECT_EQ(lucky->luckyRewards[1].probability, 30);
    EXPECT_FALSE(MissingChildLogged());
}

TEST_F(EndOfLevelTest, EveryGiftPaysTheDrawnPrizeAndCloses) {
    // Only the last prize has a weight, so a draw from 1 to 5 lands on 200 and the result is
    // certain in spite of the random draw.
    UseRewards({{50, 0}, {100, 0}, {200, 5}});
    for (const char* gift : {"Gift1", "Gift2", "Gift3"}) {
        SCOPED_TRACE(gift);
        // Both records grow over the whole test, so they are emptied for the exact lists compared
        // below.
        goldPopUps.clear();
        refreshed.clear();
        const int gold = Player().gold;
        auto lucky = SurpriseRewardUI::Create();
        Frames(20);
        TapChild(*lucky, gift);
        EXPECT_EQ(Player().gold, gold + 200);
        EXPECT_EQ(goldPopUps, (std::vector<int>{200}));
        EXPECT_EQ(refreshed, (std::vector<int>{200}));
        EXPECT_FALSE(Registered("SurpriseRewardUI"));
    }
}

TEST_F(EndOfLevelTest, GiftDrawsFromOneToTheTotalWeight) {
    UseRewards({{50, 50}, {100, 30}, {200, 20}});
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        auto lucky = SurpriseRewardUI::Create();
        // Seeded only after the form is open, so numbers drawn while opening cannot shift the
        // sequence.
        engine::Random::Seed(seed);
        // The weights add up to 100, and the upper bound is given as one more than that. A draw of
        // 60, for example, leaves 10 after the first weight and ends at the second entry, which
        // pays 100.
        const int r = engine::Random::Range(1, 101);
        const int expected =
            lucky->luckyRewards[SurpriseRewardUI::Draw(lucky->luckyRewards, r)].gold;
        // Rewinds the generator, so the gift's own draw gives the same r. This holds only while
        // the gift draws once over the same range, with no other draw before it.
        engine::Random::Seed(seed);
        const int gold = Player().gold;
        // Clicked directly, so no frames run between the seeding and the draw.
        Click(*lucky, "Gift2");
        EXPECT_EQ(Player().gold - gold, expected) << "r=" << r;
        EXPECT_FALSE(Registered("SurpriseRewardUI"));
    }
}

TEST_F(EndOfLevelTest, GiftWithNothingToWinPaysNothingAndStaysOpen) {
    // Weights that are all zero and a table without entries both total 0, so there is no prize to
    // look up.
    for (auto table : {std::vector<std::pair<int, int>>{{50, 0}, {100, 0}, {200, 0}},
                       std::vector<std::pair<int, int>>{}}) {
        SCOPED_TRACE(table.size());
        // Set before Create, which copies the table into the form's luckyRewards.
        UseRewards(table);
        const int gold = Player().gold;
        auto lucky = SurpriseRewardUI::Create();
        Click(*lucky, "Gift1");
        Click(*lucky, "Gift3");
        EXPECT_EQ(Player().gold, gold);
        EXPECT_TRUE(goldPopUps.empty());
        EXPECT_TRUE(refreshed.empty());
        // A gift that finds no prize does not close the form, even after a second try, so the
        // reset below has to remove it before the next round.
        EXPECT_TRUE(Registered("SurpriseRewardUI"));
        EXPECT_TRUE(lucky->IsShowing());
        formstest::ResetFormsFramework();
    }
}

// --- the hooks and the templates

TEST_F(EndOfLevelTest, InstalledHooksOpenTheForms) {
    InstallHooks();
    board::hooks.openWinUI(30, 95);
    EXPECT_EQ(PopUps(), (Names{"WinUI"}));
    auto win = std::dynamic_pointer_cast<WinUI>(UIManager::PopUpStack().back());
    ASSERT_NE(win, nullptr);
    // The two values differ, so swapped arguments in the hook would show.
    EXPECT_EQ(win->starValue, 30);
    EXPECT_EQ(win->timeValue, 95);
    formstest::ResetFormsFramework();

    board::hooks.openLoseUI();
    EXPECT_EQ(PopUps(), (Names{"LoseUI"}));
    formstest::ResetFormsFramework();

    // A purchase the player cannot pay opens the shop.
    EXPECT_FALSE(SaveModel::CheckGold(Player().gold + 1, true));
    // One gold short is enough: the check answers false and opens the shop in the same call.
    EXPECT_EQ(PopUps(), (Names{"GoldNotEnoughUI"}));
}

TEST_F(EndOfLevelTest, ClearedBoardOpensTheWinFormWithTheLevelScore) {
    InstallHooks();
    const int gold = Player().gold;
    // Two pairs, one in each row; the taps below take row 1 and then row 2.
    OpenBoard({{1, 1}, {2, 2}}, {.time = 80});
    Tap(1, 1);
    Tap(1, 2);
    // Time for the first pair to be dealt with before the next is tapped; the longer wait after
    // the last pair also covers the opening of the win form.
    Seconds(1);
    Tap(2, 1);
    Tap(2, 2);
    Seconds(3);
    // Has to hold before back() is called, which is undefined on an empty stack.
    ASSERT_EQ(PopUps(), (Names{"WinUI"}));
    auto win = std::dynamic_pointer_cast<WinUI>(UIManager::PopUpStack().back());
    // Compared with the game's own score and time, not with fixed numbers, as both come out of the
    // play above.
    EXPECT_EQ(win->starValue, game->_score);
    EXPECT_EQ(win->timeValue, game->useTime);
    EXPECT_EQ(TextOf(*win, "CheckPointText"), "关卡 1");
    EXPECT_EQ(Player().gold, gold + win->totalAddGoldValue);
    // The silent credit shows on the game screen's gold label at once.
    EXPECT_EQ(GoldLabel(), std::to_string(Player().gold));
}

TEST_F(EndOfLevelTest, EveryFormPunchesOpenInTheMiddleWithEveryChildItsCodeUses) {
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<UIBase>()>>> forms = {
        {"WinUI", [] { return WinUI::Create(30, 95); }},
        {"LoseUI", [] { return LoseUI::Create(); }},
        {"GoldNotEnoughUI", [] { return GoldNotEnoughUI::Create(); }},
        {"SurpriseRewardUI", [] { return SurpriseRewardUI::Create(); }},
    };
    for (const auto& [name, create] : forms) {
        SCOPED_TRACE(name);
        // Over a game screen that has been drawn, as after a level.
        Open();
        // Drops what opening the game screen logged, so that the checks below judge only the
        // form's own creation.
        log->Clear();
        auto form = create();
        ASSERT_TRUE(form->root);
        EXPECT_EQ(form->root->GetGameObject()->name, name);
        EXPECT_FALSE(MissingChildLogged());
        for (const auto& line : log->Lines())
            EXPECT_NE(line.level, engine::LogLevel::ERROR) << line.text;
        // It opens with a punch of its scale, then settles in the middle of the screen.
        Frames(3);
        // Three frames in, the scale is still above its resting size of 1; without the animation
        // this would fail.
        EXPECT_GT(form->root->GetLocalScale().x, 1.001f);
        Frames(30);
        EXPECT_FLOAT_EQ(form->root->GetLocalScale().x, 1);
        engine::Vector2 centre;
        // Gives the panel's centre in screen pixels, which may be off by up to 2 from half the
        // screen's width and height.
        ASSERT_TRUE(engine::EventSystem::CenterPixel(Child(*form, "Panel"), centre));
        EXPECT_NEAR(centre.x, engine::Screen::Width() / 2.0f, 2);
        EXPECT_NEAR(centre.y, engine::Screen::Height() / 2.0f, 2);
        formstest::ResetFormsFramework();
    }
}

// The win form's figures stand out from the wells they sit in: each label's
// colour against the middle of its well's picture reaches 4.5 : 1, the
// contrast small text needs to be read at a glance.
TEST_F(EndOfLevelTest, WinFiguresReadClearlyOnTheirWells) {
    // Relative luminance as contrast ratios use it. The three weights add up to 1, so black gives
    // 0 and white gives 1.
    auto luminance = [](float r, float g, float b) {
        // Undoes the sRGB curve for a channel from 0 to 1; the darkest values lie on a straight
        // piece, the rest on a power curve.
        auto linear = [](float c) {
            return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
    };
    struct Case {
        std::string label, well;
    };
    // The level number has no well of its own, so it is measured against the panel behind it.
    const std::vector<Case> cases = {{"StarBg/StarValue", "StarBg"},
                                     {"StarBg/GoldValue", "StarBg"},
                                     {"TimeBg/TimeValue", "TimeBg"},
                                     {"TimeBg/GoldValue", "TimeBg"},
                                     {"CheckPointText", "Panel"}};
    auto win = WinUI::Create(30, 54);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::Transform* label = Child(*win, c.label);
        engine::Transform* well = Child(*win, c.well);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(well, nullptr);
        auto* text = label->GetGameObject()->GetComponent<engine::Text>();
        auto* image = well->GetGameObject()->GetComponent<engine::Image>();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->sprite, nullptr);
        SDL_Surface* pixels = image->sprite->surface.Get();
        ASSERT_NE(pixels, nullptr);
        Uint32 value = 0;
        // Finds the middle pixel: half the rows at pitch bytes, then half the columns at 4 bytes.
        // With 100 x 40 pixels and a pitch of 400 that is 20 * 400 + 50 * 4 = 8200. Rows go by
        // pitch because they may be padded, and the 4 requires a 32-bit surface.
        std::memcpy(
            &value,
            static_cast<Uint8*>(pixels->pixels) + pixels->h / 2 * pixels->pitch + pixels->w / 2 * 4,
            4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(value, pixels->format, &r, &g, &b, &a);
        // Behind a see-through pixel other colours would mix in, and the contrast below would be
        // measured against the wrong one.
        ASSERT_EQ(a, 255) << "the well is opaque in its middle";
        // The picture is multiplied by the image's tint, as it appears on screen: a full channel
        // under a tint of 0.5 counts as 0.5.
        const float back = luminance(r / 255.0f * image->color.r, g / 255.0f * image->color.g,
                                     b / 255.0f * image->color.b);
        const float front = luminance(text->color.r, text->color.g, text->color.b);
        // The lighter one goes on top, so light on dark and dark on light are treated alike. Equal
        // colours give 1, and white on black gives 1.05 / 0.05 = 21; the 0.05 also keeps the
        // divisor above zero.
        const float ratio = (std::max(back, front) + 0.05f) / (std::min(back, front) + 0.05f);
        EXPECT_GE(ratio, 4.5f);
    }
    win->Close();
}

}  // namespace
}  // namespace endleveltest
