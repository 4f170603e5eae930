// The first-play tutorial and the help page: their templates, the tutorial's
// three steps and the game screen it ends in, the seen flag it stores as soon
// as it shows, and the help pop-up with its numbers and its close button.
#include <functional>
#include <vector>

#include "TutorialFormsFixture.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Log.h"
#include "screens/IntroductionUI.h"
#include "screens/NoviceGuideUI.h"

using namespace tutorialtest;

namespace {

// ------------------------------------------------------------------ building

TEST_F(TutorialFormsTest, FormsTakeTheirLayersAndShowModes) {
    auto tutorial = NoviceGuideUI::Create();
    EXPECT_EQ(tutorial->CurrentUIType().UIForms_Type, UIFormsType::Normal);
    EXPECT_EQ(tutorial->CurrentUIType().UIForms_ShowMode, UIFormsShowMode::Normal);
    EXPECT_EQ(tutorial->root->GetParent(),
              UIManager::GetInstance()->LayerNode(UIFormsType::Normal));
    EXPECT_EQ(CurrentScreen(), "NoviceGuide");

    auto help = IntroductionUI::Create();
    EXPECT_EQ(help->CurrentUIType().UIForms_Type, UIFormsType::PopUp);
    EXPECT_EQ(help->CurrentUIType().UIForms_ShowMode, UIFormsShowMode::PopUp);
    EXPECT_EQ(help->root->GetParent(), UIManager::GetInstance()->LayerNode(UIFormsType::PopUp));
    EXPECT_TRUE(OnPopUpStack("IntroductionUI"));
    EXPECT_EQ(CurrentScreen(), "NoviceGuide");  // a pop-up stacks over the screen
}

// ------------------------------------------------------------------ tutorial

TEST_F(TutorialFormsTest, TutorialShowsItsLabelsAndTheFirstStep) {
    auto tutorial = NoviceGuideUI::Create();
    Frames(1);
    EXPECT_EQ(TextOf(tutorial, "Title"), "新手引导");
    EXPECT_EQ(TextOf(tutorial, "ErrTipLabel"), "连接处不允许有3个及以上的拐点。");
    EXPECT_EQ(TextOf(tutorial, "TipLabel"), "单击以匹配同一块。");
    EXPECT_EQ(tutorial->state, 0);
    ASSERT_TRUE(tutorial->ani);
    EXPECT_EQ(tutorial->ani->GetGameObject(), tutorial->root->GetGameObject());
    EXPECT_EQ(StateOf(tutorial), 0);
    EXPECT_TRUE(Visible(tutorial, "Step1"));
    EXPECT_FALSE(Visible(tutorial, "Step2"));
    EXPECT_FALSE(Visible(tutorial, "Step3"));
    EXPECT_FALSE(Visible(tutorial, "OKBtn"));
}

// The flag is stored the moment the tutorial shows, before any tap.
TEST_F(TutorialFormsTest, SeenFlagIsStoredWhenTheTutorialAttaches) {
    ASSERT_FALSE(StoredRecord()["guide"].get<bool>());
    auto tutorial = NoviceGuideUI::Create();
    EXPECT_TRUE(Player().guide);
    EXPECT_TRUE(StoredRecord()["guide"].get<bool>());
    EXPECT_EQ(tutorial->state, 0);

    // Leaving without a single tap keeps it.
    tutorial->Close();
    Frames(1);
    EXPECT_TRUE(StoredRecord()["guide"].get<bool>());
}

// A step completes when both tiles of its pair have been tapped, in either
// order; one tile, even tapped again, keeps the step on show (the hand moves
// on to the other tile). The steps show one after the other, the last one
// shows the confirm button, and that opens the game. A player who has seen
// the tutorial already can still go through it.
TEST_F(TutorialFormsTest, ThreeStepsThenTheConfirmButtonOpensTheGame) {
    struct Case {
        bool seenBefore;
        std::vector<std::pair<const char*, const char*>> pairs;  // the taps of each step, in order
    };
    const std::vector<Case> cases = {
        {false,
         {{"Step1/Item2", "Step1/Item3"},
          {"Step2/Item1", "Step2/Item4"},
          {"Step3/Item2", "Step3/Item3"}}},
        {false,
         {{"Step1/Item3", "Step1/Item2"},
          {"Step2/Item4", "Step2/Item1"},
          {"Step3/Item3", "Step3/Item2"}}},
        {true,
         {{"Step1/Item2", "Step1/Item3"},
          {"Step2/Item4", "Step2/Item1"},
          {"Step3/Item3", "Step3/Item2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pairs[0].first) + (c.seenBefore ? " seen" : ""));
        ResetForms();
        Player().guide = c.seenBefore;
        SaveModel::ForceStorageSave();
        auto tutorial = NoviceGuideUI::Create();
        Frames(1);
        EXPECT_TRUE(StoredRecord()["guide"].get<bool>());
        for (int k = 0; k < 3; ++k) {
            const std::string shown = "Step" + std::to_string(k + 1);
            const auto& [first, second] = c.pairs[static_cast<size_t>(k)];
            EXPECT_EQ(StateOf(tutorial), k);
            EXPECT_TRUE(Visible(tutorial, shown));
            EXPECT_FALSE(Visible(tutorial, "OKBtn"));
            engine::Transform* hand = tutorial->root->Find(shown + "/Hand");
            ASSERT_NE(hand, nullptr);
            for (int again = 0; again < 2; ++again) {
                TapChild(tutorial, first);
                EXPECT_EQ(tutorial->state, k);
                EXPECT_EQ(StateOf(tutorial), k);
                EXPECT_TRUE(Visible(tutorial, shown));
            }
            // The hand now points beside the tile still to tap.
            engine::Transform* other = tutorial->root->Find(second);
            ASSERT_NE(other, nullptr);
            EXPECT_NEAR(hand->GetLocalPosition().x - other->GetLocalPosition().x, 24, 1);
            TapChild(tutorial, second);
            EXPECT_EQ(tutorial->state, k + 1);
            EXPECT_EQ(StateOf(tutorial), k + 1);
            EXPECT_FALSE(Visible(tutorial, shown));
            EXPECT_EQ(CurrentScreen(), "NoviceGuide");
        }
        EXPECT_TRUE(Visible(tutorial, "OKBtn"));
        EXPECT_FALSE(Registered("GameUI"));

        TapChild(tutorial, "OKBtn");
        EXPECT_EQ(CurrentScreen(), "GameUI");
        auto board = std::dynamic_pointer_cast<GameUI>(UIManager::Registry().Get("GameUI"));
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(board->IsShowing());
        // The tutorial stays behind as history; only its view went.
        EXPECT_TRUE(Registered("NoviceGuide"));
        EXPECT_FALSE(tutorial->root);
        EXPECT_TRUE(StoredRecord()["guide"].get<bool>());
    }
}

// No step of the tutorial can be got wrong, so the red tip about links with
// three turns shows on none of them, nor on the final card.
TEST_F(TutorialFormsTest, TheThreeTurnsTipShowsOnNoStep) {
    auto tutorial = NoviceGuideUI::Create();
    Frames(1);
    const char* pairs[][2] = {{"Step1/Item2", "Step1/Item3"},
                              {"Step2/Item1", "Step2/Item4"},
                              {"Step3/Item2", "Step3/Item3"}};
    for (int k = 0; k <= 3; ++k) {
        SCOPED_TRACE("state " + std::to_string(k));
        EXPECT_EQ(StateOf(tutorial), k);
        EXPECT_FALSE(Visible(tutorial, "ErrTipLabel"));
        EXPECT_EQ(Visible(tutorial, "TipLabel"), k < 3);
        if (k == 3) break;
        TapChild(tutorial, pairs[k][0]);
        TapChild(tutorial, pairs[k][1]);
    }
}

// A tile of the example board outside the marked pair, or a tile of a step
// not on show, moves nothing on.
TEST_F(TutorialFormsTest, OnlyTheMarkedPairOfTheStepOnShowCounts) {
    auto tutorial = NoviceGuideUI::Create();
    Frames(1);
    TapChild(tutorial, "Step1/Block1");
    TapChild(tutorial, "Title");
    EXPECT_EQ(tutorial->state, 0);
    EXPECT_EQ(StateOf(tutorial), 0);

    TapChild(tutorial, "Step1/Item2");
    TapChild(tutorial, "Step1/Item3");
    ASSERT_EQ(tutorial->state, 1);
    // Step 1's pair is hidden now: the same spot hits step 2's board instead.
    TapChild(tutorial, "Step2/Block2");
    EXPECT_EQ(tutorial->state, 1);
}

// A view built again (the form brought back from the history) carries on
// from the step reached instead of starting over.
TEST_F(TutorialFormsTest, RebuiltViewShowsTheStepReached) {
    auto tutorial = NoviceGuideUI::Create();
    Frames(1);
    TapChild(tutorial, "Step1/Item2");
    TapChild(tutorial, "Step1/Item3");
    TapChild(tutorial, "Step2/Item1");
    TapChild(tutorial, "Step2/Item4");
    TapChild(tutorial, "Step3/Item3");
    tutorial->Redisplay();
    Frames(1);
    EXPECT_EQ(tutorial->state, 2);
    EXPECT_EQ(StateOf(tutorial), 2);
    EXPECT_TRUE(Visible(tutorial, "Step3"));
    EXPECT_FALSE(Visible(tutorial, "Step1"));
    // The rebuilt view starts its step with no tile tapped.
    TapChild(tutorial, "Step3/Item2");
    EXPECT_EQ(tutorial->state, 2);
    TapChild(tutorial, "Step3/Item3");
    EXPECT_TRUE(Visible(tutorial, "OKBtn"));
}

// ------------------------------------------------------------------ help

TEST_F(TutorialFormsTest, HelpPageShowsTheGamesOwnNumbers) {
    auto help = IntroductionUI::Create();
    const GameUI fresh;
    EXPECT_EQ(TextOf(help, "HintRow/Price/Text"), std::to_string(fresh.hintPrice));
    EXPECT_EQ(TextOf(help, "ResetRow/Price/Text"), std::to_string(fresh.resetPrice));
    EXPECT_EQ(TextOf(help, "ImageRow/Price/Text"), std::to_string(fresh.changeImagePrice));
    EXPECT_EQ(TextOf(help, "HintRow/Price/Text"), "60");
    EXPECT_EQ(TextOf(help, "ResetRow/Price/Text"), "120");
    EXPECT_EQ(TextOf(help, "ImageRow/Price/Text"), "30");
    EXPECT_NE(TextOf(help, "Bomb/Text").find(std::to_string(Item::TOTAL_TIME) + "秒"),
              std::string::npos);
}

TEST_F(TutorialFormsTest, HelpOpensAsAPopUpAndItsCloseButtonClosesIt) {
    auto tutorial = NoviceGuideUI::Create();
    auto help = IntroductionUI::Create();
    Seconds(0.5);  // the pop-up's opening bounce is over
    EXPECT_TRUE(help->IsShowing());
    EXPECT_TRUE(OnPopUpStack("IntroductionUI"));
    EXPECT_TRUE(UIMaskMgr::GetInstance()->_GoPopLayerMask->ActiveSelf());

    TapChild(help, "CloseBtn");
    Frames(1);
    EXPECT_FALSE(Registered("IntroductionUI"));
    EXPECT_FALSE(OnPopUpStack("IntroductionUI"));
    EXPECT_FALSE(help->root);
    EXPECT_FALSE(UIMaskMgr::GetInstance()->_GoPopLayerMask->ActiveSelf());
    // The screen below is untouched.
    EXPECT_EQ(CurrentScreen(), "NoviceGuide");
    EXPECT_TRUE(tutorial->IsShowing());
    EXPECT_EQ(tutorial->state, 0);
}

}  // namespace
