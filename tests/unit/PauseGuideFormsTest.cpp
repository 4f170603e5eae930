// The pause, revive, guide and gold pop-ups: texts, switches, the words they
// hand the game screen and when, the revive countdown and its video, the gold
// pop-up's spin, and the guide's lifted copy.
#include <cmath>

#include "PauseGuideFormsFixture.h"
#include "board/GameModel.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/widgets/Button.h"
#include "screens/GetGoldUI.h"
#include "screens/GuideUI.h"
#include "screens/PauseUI.h"
#include "screens/RebornUI.h"

using namespace pauseguidetest;
using Words = std::vector<std::string>;

namespace {

engine::Json StoredRecord() {
    return engine::Json::parse(engine::Prefs::GetString(SaveModel::SAVE_KEY, "{}"));
}

// ------------------------------------------------------------------ building

TEST_F(PauseGuideFormsTest, FormsTakeTheirLayersAndShowModes) {
    Player().bobmGuide = true;
    Open();
    struct Case {
        std::shared_ptr<UIBase> form;
        UIFormsType layer;
        UIFormsShowMode mode;
    };
    std::vector<Case> cases = {
        {PauseUI::Create(nullptr), UIFormsType::PopUp, UIFormsShowMode::PopUp},
        {RebornUI::Create(nullptr), UIFormsType::PopUp, UIFormsShowMode::PopUp},
        {GetGoldUI::Create(1), UIFormsType::PopUp, UIFormsShowMode::PopUp},
        {GuideUI::Create(game->CellAt(1, 1)->GetGameObject(), nullptr, "tip"),
         UIFormsType::NoviceGuide, UIFormsShowMode::NoviceGuide},
    };
    engine::Transform* novice = UIManager::GetInstance()->LayerNode(UIFormsType::NoviceGuide);
    engine::Transform* popUp = UIManager::GetInstance()->LayerNode(UIFormsType::PopUp);
    for (auto& c : cases) {
        SCOPED_TRACE(c.form->uiName);
        EXPECT_EQ(c.form->CurrentUIType().UIForms_Type, c.layer);
        EXPECT_EQ(c.form->CurrentUIType().UIForms_ShowMode, c.mode);
        EXPECT_EQ(c.form->root->GetParent(), c.layer == UIFormsType::PopUp ? popUp : novice);
    }
    // The three pop-ups stack; the guide is not on the pop-up stack.
    EXPECT_EQ(UIManager::PopUpStack().size(), 3u);
}

// ------------------------------------------------------------------ pause

TEST_F(PauseGuideFormsTest, PauseShowsItsTextsAndExactlyOneImageOfEachSwitch) {
    Open();
    struct Case {
        bool sound, music;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
        SaveModel::SoundSwith(c.sound);
        SaveModel::MusicSwith(c.music);
        auto pause = PauseUI::Create(Record("PauseUI"));
        EXPECT_EQ(TextOf(pause, "TitleText"), "暂停");
        EXPECT_EQ(TextOf(pause, "Sound/Text"), "音效");
        EXPECT_EQ(TextOf(pause, "Music/Text"), "音乐");
        EXPECT_EQ(Active(pause, "Sound/SwitchBtn/OnImage"), c.sound);
        EXPECT_EQ(Active(pause, "Sound/SwitchBtn/OffImage"), !c.sound);
        EXPECT_EQ(Active(pause, "Music/SwitchBtn/OnImage"), c.music);
        EXPECT_EQ(Active(pause, "Music/SwitchBtn/OffImage"), !c.music);
        pause->Close();
        Frames(1);
    }
}

// Each reporting button closes the form before the game screen hears its one
// word; the switches report nothing.
TEST_F(PauseGuideFormsTest, ReportingButtonsCloseFirstThenSendOneWord) {
    struct Case {
        const char* button;
        const std::string& word;
    };
    for (Case c : {Case{"ContinueBtn", GameModel::BACK_GAME_CONTIUE},
                   Case{"HomeBtn", GameModel::BACK_GAME_CLOSE},
                   Case{"ReStarBtn", GameModel::BACK_GAME_RESTART}}) {
        SCOPED_TRACE(c.button);
        Open();
        recorder = std::make_shared<Recorder>();
        auto pause = PauseUI::Create(Record("PauseUI"));
        TapChild(pause, "Sound/SwitchBtn");
        TapChild(pause, "Music/SwitchBtn");
        EXPECT_TRUE(recorder->words.empty());
        TapChild(pause, c.button);
        Frames(30);
        EXPECT_EQ(recorder->words, Words{c.word});
        EXPECT_EQ(recorder->formOpenThen, std::vector<bool>{false});
        EXPECT_FALSE(Registered("PauseUI"));
        EXPECT_FALSE(OnPopUpStack("PauseUI"));
        EXPECT_FALSE(pause->root);
    }
}

// Through the game screen: its pause button stops the clock and opens the
// form; continuing runs the clock again.
TEST_F(PauseGuideFormsTest, PausingTheLevelAndContinuingRunsTheClockAgain) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 100});
    Tap(1, 1);
    Tap(1, 2);  // the first removal starts the clock
    ASSERT_TRUE(game->IsTiming);
    TapChild(game, "PauseBtn");
    auto pause = Form<PauseUI>("PauseUI");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->IsShowing());
    EXPECT_FALSE(game->IsTiming);
    const float left = ClockLeft();
    Seconds(2);
    EXPECT_NEAR(ClockLeft(), left, 0.01);  // stopped while paused

    TapChild(pause, "ContinueBtn");
    EXPECT_FALSE(Registered("PauseUI"));
    EXPECT_TRUE(game->IsTiming);
    Seconds(1);
    EXPECT_LT(ClockLeft(), left - 0.9f);
}

TEST_F(PauseGuideFormsTest, SoundSwitchStoresAtOnceAndLeavesTheMusicAlone) {
    Open();
    AudioManager* audio = AudioManager::Instance();
    auto pause = PauseUI::Create(Record("PauseUI"));
    for (bool expected : {false, true, false}) {
        SCOPED_TRACE(expected);
        TapChild(pause, "Sound/SwitchBtn");
        EXPECT_EQ(SaveModel::SoundSwith(), expected);
        EXPECT_EQ(StoredRecord()["soundSwitch"].get<bool>(), expected);
        EXPECT_EQ(Active(pause, "Sound/SwitchBtn/OnImage"), expected);
        EXPECT_EQ(Active(pause, "Sound/SwitchBtn/OffImage"), !expected);
        EXPECT_TRUE(SaveModel::MusicSwith());
        EXPECT_FALSE(audio->musicSource->mute);
        EXPECT_TRUE(Active(pause, "Music/SwitchBtn/OnImage"));
    }
    EXPECT_TRUE(recorder->words.empty());
}

TEST_F(PauseGuideFormsTest, MusicSwitchMutesOnlyTheMusicAndStoresTheRecord) {
    Open();
    AudioManager* audio = AudioManager::Instance();
    audio->PlayBGM("Sound/bg");
    auto pause = PauseUI::Create(Record("PauseUI"));
    for (bool expected : {false, true}) {
        SCOPED_TRACE(expected);
        TapChild(pause, "Music/SwitchBtn");
        EXPECT_EQ(SaveModel::MusicSwith(), expected);
        EXPECT_EQ(StoredRecord()["musicSwitch"].get<bool>(), expected);
        EXPECT_EQ(audio->musicSource->mute, !expected);
        EXPECT_FALSE(audio->effectSource->mute);
        EXPECT_FALSE(audio->effectSource1->mute);
        EXPECT_TRUE(SaveModel::SoundSwith());
        EXPECT_EQ(Active(pause, "Music/SwitchBtn/OnImage"), expected);
        EXPECT_EQ(Active(pause, "Music/SwitchBtn/OffImage"), !expected);
        EXPECT_TRUE(Active(pause, "Sound/SwitchBtn/OnImage"));
    }
}

// ------------------------------------------------------------------ revive

TEST_F(PauseGuideFormsTest, ReviveOpensWithItsTextsAndAFullHeart) {
    Open();
    auto reborn = RebornUI::Create(Record("RebornUI"));
    EXPECT_EQ(TextOf(reborn, "TitleText"), "复活");
    EXPECT_EQ(TextOf(reborn, "HintText"), "时间到了!");
    EXPECT_EQ(TextOf(reborn, "CloseBtn/Text"), "不用了");
    EXPECT_EQ(TextOf(reborn, "AdRebornBtn/Text"), "免费复活");
    ASSERT_TRUE(reborn->textTimer);
    EXPECT_EQ(reborn->textTimer->GetGameObject(), reborn->root->GetGameObject());
    EXPECT_TRUE(reborn->startTiming);
    EXPECT_EQ(reborn->totalTime, 5);
    ASSERT_TRUE(reborn->heart);
    EXPECT_EQ(reborn->heart->GetTransform(), Child(reborn, "Heart/Image"));
    Frames(1);
    EXPECT_GT(reborn->heart->fillAmount, 0.99f);
}

// The heart drains to nearly nothing; at 5 seconds the form closes and the
// game screen hears "fail", once.
TEST_F(PauseGuideFormsTest, ReviveCountdownDrainsTheHeartThenFailsOnce) {
    Open();
    auto reborn = RebornUI::Create(Record("RebornUI"));
    Seconds(2.5);
    EXPECT_NEAR(reborn->heart->fillAmount, 0.5f, 0.02f);
    Seconds(2.4);  // 4.9 s
    EXPECT_GT(reborn->heart->fillAmount, 0.0f);
    EXPECT_LT(reborn->heart->fillAmount, 0.05f);
    EXPECT_TRUE(recorder->words.empty());
    EXPECT_TRUE(Registered("RebornUI"));

    Seconds(0.2);
    EXPECT_EQ(recorder->words, Words{GameModel::BACK_GAME_FAIL});
    EXPECT_EQ(recorder->formOpenThen, std::vector<bool>{false});
    EXPECT_FALSE(OnPopUpStack("RebornUI"));
    EXPECT_FALSE(reborn->root);
    EXPECT_FALSE(reborn->textTimer);  // the countdown went with the view
    Seconds(6);
    EXPECT_EQ(recorder->words.size(), 1u);
}

TEST_F(PauseGuideFormsTest, DecliningTheReviveFailsOnceAndStopsTheCountdown) {
    Open();
    auto reborn = RebornUI::Create(Record("RebornUI"));
    Seconds(1);
    TapChild(reborn, "CloseBtn");
    EXPECT_EQ(recorder->words, Words{GameModel::BACK_GAME_FAIL});
    EXPECT_EQ(recorder->formOpenThen, std::vector<bool>{false});
    Seconds(6);
    EXPECT_EQ(recorder->words.size(), 1u);
}

// The video button only asks for the video; the countdown goes on until the
// native side reports it watched, which closes the form and sends "addTime".
TEST_F(PauseGuideFormsTest, WatchedVideoRevivesOnceWithExtraTime) {
    Open();
    auto reborn = RebornUI::Create(Record("RebornUI"));
    TapChild(reborn, "AdRebornBtn");
    EXPECT_EQ(DesktopBridge::Requests(), Words{"showRewardedVideo"});
    EXPECT_TRUE(recorder->words.empty());
    EXPECT_TRUE(reborn->IsShowing());
    Seconds(2);
    EXPECT_LT(reborn->heart->fillAmount, 0.6f);  // still counting

    ads->OnJavaBack();
    EXPECT_EQ(recorder->words, Words{GameModel::BACK_GAME_ADDTIME});
    EXPECT_EQ(recorder->formOpenThen, std::vector<bool>{false});
    EXPECT_FALSE(OnPopUpStack("RebornUI"));
    // The native side repeats the report; the countdown would have run out.
    ads->OnJavaBack();
    Seconds(6);
    EXPECT_EQ(recorder->words, Words{GameModel::BACK_GAME_ADDTIME});
}

// A video reported after the level was already lost (the countdown ran out,
// or the player declined) must not revive it.
TEST_F(PauseGuideFormsTest, VideoWatchedAfterTheReviveEndedSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<RebornUI>&)> end;
    };
    std::vector<Case> cases = {
        {"countdown ran out", [this](auto&) { Seconds(5.2); }},
        {"declined", [this](auto& form) { TapChild(form, "CloseBtn"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        recorder = std::make_shared<Recorder>();
        auto reborn = RebornUI::Create(Record("RebornUI"));
        TapChild(reborn, "AdRebornBtn");
        c.end(reborn);
        ASSERT_EQ(recorder->words, Words{GameModel::BACK_GAME_FAIL});
        ads->OnJavaBack();
        Frames(2);
        ads->OnJavaBack();
        EXPECT_EQ(recorder->words, Words{GameModel::BACK_GAME_FAIL});
        EXPECT_TRUE(reborn->Answered());
    }
}

// A reward for a revive whose screen is gone (the player left for a new
// screen) revives nothing either.
TEST_F(PauseGuideFormsTest, VideoWatchedAfterTheReviveWasClearedAwaySendsNothing) {
    Open();
    auto reborn = RebornUI::Create(Record("RebornUI"));
    TapChild(reborn, "AdRebornBtn");
    UIManagerTestPeer::ClearPopUpStack(*UIManager::GetInstance());
    Frames(1);
    ads->OnJavaBack();
    EXPECT_TRUE(recorder->words.empty());
}

// Through the game screen: a time-out opens the revive form, whose video
// gives the level 120 seconds; a second time-out whose countdown runs out
// opens the lose form.
TEST_F(PauseGuideFormsTest, TimeOutOpensTheReviveAndItsAnswersReachTheGame) {
    OpenBoard({{1, 1, 3}, {2, 2, 3}}, {.time = 2});
    Tap(1, 1);
    Tap(1, 2);
    Seconds(2.2);
    auto reborn = Form<RebornUI>("RebornUI");
    ASSERT_NE(reborn, nullptr);
    EXPECT_TRUE(game->IsLevelOver());
    TapChild(reborn, "AdRebornBtn");
    ads->OnJavaBack();
    EXPECT_FALSE(Registered("RebornUI"));
    EXPECT_FALSE(game->IsLevelOver());
    EXPECT_NEAR(ClockLeft(), 120, 0.05);
    EXPECT_TRUE(game->IsTiming);

    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);  // a bomb
    reborn = Form<RebornUI>("RebornUI");
    ASSERT_NE(reborn, nullptr);
    Seconds(5.2);
    EXPECT_FALSE(Registered("RebornUI"));
    EXPECT_TRUE(Registered("LoseUI"));
}

// ------------------------------------------------------------------ gold pop-up

TEST_F(PauseGuideFormsTest, GoldPopUpShowsTheAmountAndSpinsItsRaysWithoutEnd) {
    Open();
    auto gold = GetGoldUI::Create(35);
    EXPECT_EQ(gold->gold, 35);
    EXPECT_EQ(TextOf(gold, "Value"), "x35");
    engine::Transform* rays = Child(gold, "Bg");
    ASSERT_NE(rays, nullptr);
    // Linear, a full turn in 3 s, restarting from 0 each round.
    struct Sample {
        double at;  // seconds since opening
        float angle;
    };
    double now = 0;
    for (Sample s :
         {Sample{0.75, 90}, Sample{1.2, 144}, Sample{3.6, 72}, Sample{6.3, 36}, Sample{9.75, 90}}) {
        Seconds(s.at - now);
        now = s.at;
        float z = std::fmod(rays->GetEulerAngles().z + 360.0f, 360.0f);
        EXPECT_NEAR(z, s.angle, 1.0f) << s.at;
    }
    EXPECT_TRUE(engine::Tweens::IsTweening(rays));
}

TEST_F(PauseGuideFormsTest, TappingTheGoldPopUpAnywhereClosesIt) {
    Open();
    for (const char* where : {"Value", "Bg", ""}) {
        SCOPED_TRACE(where);
        auto gold = GetGoldUI::Create(10);
        TapChild(gold, where);
        EXPECT_FALSE(Registered(gold->uiName));
        EXPECT_FALSE(gold->root);
    }
    EXPECT_TRUE(UIManager::PopUpStack().empty());
}

// The record's gold pop-up hook opens one gold pop-up per gain with the pop-up
// asked for; a gain without it opens none.
TEST_F(PauseGuideFormsTest, GoldGainsWithThePopUpOpenOneEach) {
    Open();
    SaveModel::AddGold(50, true);
    SaveModel::AddGold(7, false);
    SaveModel::AddGold(20, true);
    ASSERT_EQ(UIManager::PopUpStack().size(), 2u);
    auto first = std::dynamic_pointer_cast<GetGoldUI>(UIManager::PopUpStack()[0]);
    auto second = std::dynamic_pointer_cast<GetGoldUI>(UIManager::PopUpStack()[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TextOf(first, "Value"), "x50");
    EXPECT_EQ(TextOf(second, "Value"), "x20");
    EXPECT_TRUE(second->IsShowing());
    TapChild(second, "Value");
    EXPECT_TRUE(first->IsShowing());
}

// ------------------------------------------------------------------ guide

// The first bomb of the game is guided: the tile is hidden, a copy of it sits
// on the guide above its first child, and a tap closes the guide and shows
// the tile again.
TEST_F(PauseGuideFormsTest, BombGuideLiftsACopyOfTheBombAndHidesTheTile) {
    UseLevel({.rows = 4, .cols = 3, .time = 100, .haveBomb = true});
    Open();
    Item* bomb = game->bombItem.Get();
    ASSERT_NE(bomb, nullptr);
    auto guide = Form<GuideUI>("GuideUI");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(TextOf(guide, "GuideTipLabel"), GameUI::BOMB_GUIDE_TEXT);
    EXPECT_EQ(guide->oriObj.Get(), bomb->GetGameObject());
    EXPECT_FALSE(bomb->GetGameObject()->ActiveSelf());

    engine::GameObject* copy = guide->copy.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform()->GetParent(), guide->root.Get());
    EXPECT_EQ(copy->GetTransform()->GetSiblingIndex(), 1);
    EXPECT_TRUE(copy->ActiveInHierarchy());
    engine::Vector3 at = copy->GetTransform()->GetPosition();
    engine::Vector3 tile = bomb->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x, tile.x, 0.01f);
    EXPECT_NEAR(at.y, tile.y, 0.01f);

    TapChild(guide, "GuideTip");  // anywhere on the guide
    EXPECT_FALSE(Registered("GuideUI"));
    EXPECT_FALSE(guide->root);
    EXPECT_TRUE(bomb->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Player().bobmGuide);
}

// The copy only shows: while the guide stays open its countdown ends without
// setting off the bomb behind it.
TEST_F(PauseGuideFormsTest, TheBombsCopyGoesOffForNobody) {
    UseLevel({.rows = 2, .cols = 3, .time = 100, .haveBomb = true});
    StoreBoard({{1, 1, 3}, {2, 2, 3}}, 1, 1 * 5 + 3, 2);
    Open();
    auto guide = Form<GuideUI>("GuideUI");
    ASSERT_NE(guide, nullptr);
    Seconds(4);
    EXPECT_FALSE(Registered("RebornUI"));
    EXPECT_FALSE(game->IsLevelOver());
    // Tiles of the board are destroyed while the copy lives on.
    game = GameUI::Create();
    Seconds(1);
    EXPECT_FALSE(Registered("RebornUI"));
}

// The tip box sits 200 above the object, kept inside the screen sideways and
// never above the top edge.
TEST_F(PauseGuideFormsTest, TipBoxFollowsTheObjectInsideTheScreen) {
    Open();
    engine::Transform* screen = game->root.Get();
    auto* screenRect = dynamic_cast<engine::AnchoredRect*>(screen);
    ASSERT_NE(screenRect, nullptr);
    const engine::Vector2 r = screenRect->GetSize();
    for (auto [name, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"middle", 0, 0},
             {"left edge", -r.x / 2 + 40, -300},
             {"right edge", r.x / 2 - 40, 100},
             {"top edge", 60, r.y / 2 - 80},
             {"bottom left", -r.x / 2, -r.y / 2 + 50}}) {
        SCOPED_TRACE(name);
        engine::GameObject* target = engine::GameObject::Create("Target", true);
        target->GetTransform()->SetParent(screen, false);
        target->GetAnchoredRect()->sizeDelta = {100, 100};
        target->GetTransform()->SetLocalPosition({x, y, 0});
        target->GetTransform()->SetLocalScale({0.5f, 0.75f, 1});
        int calls = 0;
        auto guide = GuideUI::Create(
            target, [&calls] { ++calls; }, "tip");
        auto* box = dynamic_cast<engine::AnchoredRect*>(Child(guide, "GuideTip"));
        ASSERT_NE(box, nullptr);
        const engine::Vector2 t = box->GetSize();
        engine::Vector3 copyAt = guide->copy->GetTransform()->GetLocalPosition();
        EXPECT_NEAR(copyAt.x, x, 0.01f);
        EXPECT_NEAR(copyAt.y, y, 0.01f);
        EXPECT_EQ(guide->copy->GetTransform()->GetLocalScale(), (engine::Vector3{0.5f, 0.75f, 1}));
        const float half = (r.x - t.x) / 2;
        const float expectX = x < -half ? -half : (x > half ? half : x);
        const float expectY = std::min(y + GuideUI::TIP_RAISE, (r.y - t.y) / 2);
        engine::Vector3 tipAt = box->GetLocalPosition();
        EXPECT_NEAR(tipAt.x, expectX, 0.01f);
        EXPECT_NEAR(tipAt.y, expectY, 0.01f);
        // The hand points at the object from below.
        engine::Vector3 hand = Child(guide, "Hand")->GetLocalPosition();
        EXPECT_NEAR(hand.x, x, 0.01f);
        EXPECT_LT(hand.y, y);
        EXPECT_GT(hand.y, y - 100);

        EXPECT_FALSE(target->ActiveSelf());
        guide->Close();
        EXPECT_EQ(calls, 0);  // the view goes at the end of the frame
        Frames(1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(target->ActiveSelf());
        engine::Destroy(target);
        Frames(1);
    }
}

TEST_F(PauseGuideFormsTest, TipBoxStaysAtTheTopEdgeAndTheSides) {
    Open();
    // Spelled out once for the reference screen, as the designer reads it.
    auto* screenRect = dynamic_cast<engine::AnchoredRect*>(game->root.Get());
    ASSERT_NE(screenRect, nullptr);
    if (screenRect->GetSize() != engine::Vector2{1080, 1920}) GTEST_SKIP();
    engine::GameObject* target = engine::GameObject::Create("Target", true);
    target->GetTransform()->SetParent(game->root.Get(), false);
    target->GetTransform()->SetLocalPosition({-520, 900, 0});
    auto guide = GuideUI::Create(target, nullptr, "tip");
    engine::Vector3 tipAt = Child(guide, "GuideTip")->GetLocalPosition();
    EXPECT_NEAR(tipAt.x, -180, 0.01f);  // (1080 - 720) / 2
    EXPECT_NEAR(tipAt.y, 850, 0.01f);   // (1920 - 220) / 2
}

// The object that went away while the guide was open is not shown again; the
// callback still runs once.
TEST_F(PauseGuideFormsTest, GuideOutlivesTheObjectItPointsAt) {
    Open();
    engine::GameObject* target = engine::GameObject::Create("Target", true);
    target->GetTransform()->SetParent(game->root.Get(), false);
    int calls = 0;
    auto guide = GuideUI::Create(
        target, [&calls] { ++calls; }, "tip");
    engine::Destroy(target);
    Frames(1);
    EXPECT_FALSE(guide->oriObj);
    EXPECT_TRUE(guide->copy);
    TapChild(guide, "Button");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Registered("GuideUI"));
}

}  // namespace
