/*
 * Drives the forms manager through openings and closings and compares the registry, both stacks,
 * the mask and the camera depth with expected values; later tests cover the waiting panel, the
 * input block, the queue of pop-up actions and the Map container. Most expectations on the stacks
 * hold in the same frame as the call, whereas a destroyed view is looked for only after
 * engine::Loop::Step has run a frame. Test forms report what happened to them through their own
 * counters. Private parts of the manager are reached through UIManagerTestPeer.
 */
#include <cmath>
#include <set>

#include "FormsFixture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/PopUpManager.h"
#include "ui/SysDefine.h"
#include "ui/UINoticeBase.h"
#include "ui/WaitingPanel.h"

using namespace formstest;
using NameList = std::vector<std::string>;

namespace {

// The flags are checked in two groups, those on by default and those off. Forms in the other tests
// set only their layer and mode, so they rely on these values, such as NeedBind and the
// Translucence mask.
TEST(UITypeTest, NewFormHasTheDefaults) {
    UIType t;
    EXPECT_TRUE(t.IsNeedPush && t.IsOverAllPop && t.NeedBind && t.PopUpNeedAnime &&
                t.IsNeedHideWhenGuiding);
    EXPECT_FALSE(t.IsClearAllOtherView || t.IsClearReverseChange || t.IsClearPopUp ||
                 t.NoHidePopUp || t.IsGuide || t.CanPopMessage ||
                 t.IsRefreshCurrentNormalViewWhenIsLastPopClosed || t.IsLobbyView ||
                 t.IsForcedPop || t.IsHideNormalView);
    EXPECT_EQ(t.UIForms_Type, UIFormsType::Normal);
    EXPECT_EQ(t.UIForms_ShowMode, UIFormsShowMode::Normal);
    EXPECT_EQ(t.UIForms_LucencyType, UIFormsLucencyType::Translucence);
    EXPECT_TRUE(t.LinkUIName.empty());
}

// Lobby, game, pause, back to the lobby and into a new game: the registry, the
// stacks and the camera depth after each step.
TEST_F(FormsTest, LobbyGamePauseLobbyGameKeepsRegistryStacksAndDepth) {
    // An action and the state expected one frame after it. Registry and stacks are compared in
    // order, oldest entry first.
    struct Step {
        std::function<void()> run;
        NameList registry, normal, popup;
        float depth;
    };
    // Declared outside the steps because the lambdas capture them by reference and the checks
    // after the loop still need the forms.
    std::shared_ptr<RebuildingForm> main1, game1, pause1, main2, game2;
    std::vector<Step> steps = {
        {[&] { main1 = OpenNormal("MainUI"); }, {"MainUI"}, {"MainUI"}, {}, 100},
        {[&] { game1 = OpenNormal("GameUI"); },
         {"MainUI", "GameUI"},
         {"MainUI", "GameUI"},
         {},
         100},
        {[&] { pause1 = OpenPopUp("PauseUI"); },
         {"MainUI", "GameUI", "PauseUI"},
         {"MainUI", "GameUI"},
         {"PauseUI"},
         200},
        {[&] {
             // The pop-up is closed first. The second MainUI then takes the place of the first:
             // the old entry leaves the front of the lists and the new one joins at the end, which
             // gives GameUI, MainUI.
             pause1->Close();
             main2 = OpenNormal("MainUI");
         },
         {"GameUI", "MainUI"},
         {"GameUI", "MainUI"},
         {},
         100},
        {[&] { game2 = OpenNormal("GameUI"); },
         {"MainUI", "GameUI"},
         {"MainUI", "GameUI"},
         {},
         100},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        steps[i].run();
        // Lets the views destroyed by the step go before the next step opens another form of the
        // same name.
        engine::Loop::Step(1);
        EXPECT_EQ(Registry(), steps[i].registry);
        EXPECT_EQ(NormalStack(), steps[i].normal);
        EXPECT_EQ(PopUpStack(), steps[i].popup);
        // The depth rests at 100 and a pop-up on show adds 100, hence 200 in the pause step alone.
        EXPECT_FLOAT_EQ(CameraDepth(), steps[i].depth);
    }
    // The forms behind the names.
    EXPECT_EQ(UIManager::NormalStack()[0], main2);
    EXPECT_EQ(UIManager::NormalStack()[1], game2);
    EXPECT_FALSE(main1->root);
    EXPECT_FALSE(game1->root);
    EXPECT_TRUE(game2->IsShowing());
    EXPECT_FALSE(main2->root);  // history without a view
    EXPECT_EQ(game1->destroyedRoots, 1);
}

// Each place on the pop-up stack has its own slot: sorting orders lie 5 apart and z positions 200
// apart, which leaves room for the mask between two pop-ups.
TEST_F(FormsTest, StackedPopUpsGetSortingOrderAndDepthByPosition) {
    OpenNormal("GameUI");
    auto first = OpenPopUp("PauseUI");
    auto second = OpenPopUp("WinUI");
    int base = UIManager::GetInstance()->GetBaseNodeSortingOrder(UIFormsType::PopUp);
    auto canvasOf = [](const std::shared_ptr<RebuildingForm>& f) {
        return f->root->GetGameObject()->GetComponent<engine::Canvas>();
    };
    // First place: base + 1 and z -100. Second place: 5 higher, base + 6, and 200 nearer, z -300.
    EXPECT_EQ(canvasOf(first)->sortingOrder, base + 1);
    EXPECT_EQ(canvasOf(second)->sortingOrder, base + 6);
    EXPECT_FLOAT_EQ(first->root->GetLocalPosition().z, -100);
    EXPECT_FLOAT_EQ(second->root->GetLocalPosition().z, -300);
    // The first is hidden, the mask lies just under the second.
    EXPECT_FALSE(first->IsShowing());
    EXPECT_TRUE(second->IsShowing());
    engine::GameObject* mask = PopMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->ActiveSelf());
    // One below the second pop-up's base + 6 and above the first's base + 1, so the mask covers
    // the first and not the second. Its z of -200 lies between theirs in the same way.
    EXPECT_EQ(mask->GetComponent<engine::Canvas>()->sortingOrder, base + 5);
    EXPECT_FLOAT_EQ(mask->GetTransform()->GetLocalPosition().z, -200);
    // Hiding the first reset the depth before the second's show added 100.
    EXPECT_FLOAT_EQ(CameraDepth(), 200);
}

TEST_F(FormsTest, MaskColourByLucencyAndPenetrateRaisesDepthWithoutMask) {
    struct Case {
        UIFormsLucencyType type;
        bool active;
        engine::Color color;
    };
    // The alpha values are bytes over 255: 180 gives about 0.71 and 200 about 0.78. Penetrate has
    // no mask, so its colour is left at the default and not compared.
    std::vector<Case> cases = {
        {UIFormsLucencyType::Lucency, true, {1, 1, 1, 0}},
        {UIFormsLucencyType::Translucence, true, {0, 0, 0, 180.0f / 255}},
        {UIFormsLucencyType::Impenetrable, true, {0, 0, 0, 200.0f / 255}},
        {UIFormsLucencyType::OpaqueBlack, true, {0, 0, 0, 1}},
        {UIFormsLucencyType::Penetrate, false, {}},
    };
    OpenNormal("GameUI");
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto pop =
            std::make_shared<RebuildingForm>("PauseUI", UIFormsType::PopUp, UIFormsShowMode::PopUp);
        // Has to be set before Redisplay(), since the mask is chosen while the form is being
        // shown.
        pop->CurrentUIType().UIForms_LucencyType = c.type;
        pop->Redisplay();
        EXPECT_EQ(PopMask()->ActiveSelf(), c.active);
        if (c.active) {
            EXPECT_EQ(PopMask()->GetComponent<engine::Image>()->color, c.color);
        }
        // Holds for Penetrate as well: the camera depth rises with the pop-up, whether or not a
        // mask is shown.
        EXPECT_FLOAT_EQ(CameraDepth(), 200);
        pop->Close();
        // Mask and depth go back at the close itself, without waiting for a frame. The frame below
        // is for the old view, so the next round starts without it.
        EXPECT_FALSE(PopMask()->ActiveSelf());
        EXPECT_FLOAT_EQ(CameraDepth(), 100);
        engine::Loop::Step(1);
    }
}

// Pop-ups may be open twice, but registry keys are unique, so the second takes its hash code as a
// suffix: with hash 42 it would be "GetGoldUI&&42". The view still comes from the template of the
// plain name.
TEST_F(FormsTest, SecondPopUpOfOneTemplateGetsASuffixedName) {
    auto a = OpenInitialising("GetGoldUI");
    auto b = OpenInitialising("GetGoldUI");
    EXPECT_EQ(a->uiName, "GetGoldUI");
    EXPECT_EQ(b->uiName, "GetGoldUI&&" + std::to_string(b->HashCode()));
    EXPECT_TRUE(b->root);  // same template
    // No form is called "Gold", so this also shows that the query accepts part of a name.
    EXPECT_TRUE(UIManager::GetInstance()->IsShowingPopView("Gold"));
    EXPECT_EQ(Registry(), (NameList{"GetGoldUI", b->uiName}));
}

TEST_F(FormsTest, ClosingPopUpsRedisplaysTheOneBelowOrShowsTheScreen) {
    auto game = OpenNormal("GameUI");
    auto lower = OpenInitialising("WinUI");
    auto upper = OpenInitialising("GetGoldUI");
    EXPECT_FALSE(lower->IsShowing());
    upper->Close();
    EXPECT_TRUE(lower->IsShowing());
    // Last among its siblings means drawn in front, so the lower form was moved up and not just
    // made active.
    EXPECT_EQ(lower->root->GetSiblingIndex(), lower->root->GetParent()->ChildCount() - 1);
    EXPECT_TRUE(PopMask()->ActiveSelf());
    EXPECT_EQ(PopUpStack(), (NameList{"WinUI"}));
    // Hidden by hand, so the check below can pass only if closing the last pop-up shows the screen
    // again.
    game->Hide();
    lower->Close();
    EXPECT_TRUE(PopUpStack().empty());
    EXPECT_FALSE(PopMask()->ActiveSelf());
    EXPECT_TRUE(game->IsShowing());
    EXPECT_EQ(Registry(), (NameList{"GameUI"}));
}

// A pop-up closed once more (a late callback of a form already gone) holds no
// mask any longer: the mask under the pop-up on show stays, in the frame of
// the second close and after its view is gone.
TEST_F(FormsTest, ClosingAClosedPopUpAgainKeepsTheMaskOfThePopUpOnShow) {
    OpenNormal("GameUI");
    auto shop = OpenInitialising("WinUI");
    auto gold = OpenInitialising("GetGoldUI");
    // The shop lies under the gold form, so this takes it out from below the top, and the later
    // closes find it gone from the stack.
    shop->Close();
    ASSERT_TRUE(gold->IsShowing());
    ASSERT_TRUE(PopMask()->ActiveSelf());
    auto second = OpenInitialising("GetGoldUI");
    // Still the frame of the first close.
    shop->Close();
    EXPECT_TRUE(PopMask()->ActiveSelf());
    engine::Loop::Step(1);
    shop->Close();
    EXPECT_TRUE(PopMask()->ActiveSelf());
    EXPECT_TRUE(second->IsShowing());
    // The two late closes must leave the stack alone as well, with the suffixed name of the second
    // form in its place.
    EXPECT_EQ(PopUpStack(), (NameList{"GetGoldUI", second->uiName}));
}

// The pop-up on show isn't the one being closed, so it must stay on show and keep its entry.
TEST_F(FormsTest, ClosingAPopUpBelowTheTopRemovesExactlyIt) {
    OpenNormal("GameUI");
    auto a = OpenInitialising("WinUI");
    auto b = OpenInitialising("GetGoldUI");
    a->Close();
    EXPECT_EQ(PopUpStack(), (NameList{"GetGoldUI"}));
    EXPECT_TRUE(b->IsShowing());
}

TEST_F(FormsTest, RebuildingPopUpKeepsOneRegistrationAndOneStackEntry) {
    OpenNormal("GameUI");
    auto pause = OpenPopUp("PauseUI");
    auto gold = OpenInitialising("GetGoldUI");
    gold->Close();  // the pause form is redisplayed, and so rebuilt
    // One view from OpenPopUp and one from the redisplay. A rebuild goes through the same opening
    // code as a new form, so the registry and stack checks below guard against a second entry or a
    // suffixed name.
    EXPECT_EQ(pause->attached, 2);
    EXPECT_EQ(Registry(), (NameList{"GameUI", "PauseUI"}));
    EXPECT_EQ(PopUpStack(), (NameList{"PauseUI"}));
    EXPECT_TRUE(pause->IsShowing());
    pause->Close();
    EXPECT_TRUE(PopUpStack().empty());
    EXPECT_EQ(Registry(), (NameList{"GameUI"}));
    // Views are counted after a frame. Two were built, and two must be gone: the one the rebuild
    // replaced and the one closed.
    engine::Loop::Step(1);
    EXPECT_EQ(pause->destroyedRoots, 2);
}

TEST_F(FormsTest, RebuildingPopUpThatClearsThePopUpStackOpensAsANewPopUp) {
    OpenNormal("GameUI");
    auto pause = OpenPopUp("PauseUI");
    // Set after the first opening, so only the second Redisplay() clears the stack. The form then
    // gets the suffix of a pop-up whose plain name is taken, although it is the same object.
    pause->CurrentUIType().IsClearPopUp = true;
    pause->Redisplay();  // the clearing takes it off the stack: it opens like any pop-up
    EXPECT_EQ(pause->uiName, "PauseUI&&" + std::to_string(pause->HashCode()));
    EXPECT_EQ(PopUpStack(), (NameList{pause->uiName}));
    EXPECT_TRUE(pause->IsShowing());
    EXPECT_TRUE(PopMask()->ActiveSelf());
}

// HideOther hides everything and its closing rebuilds the form below; Mixed
// replaces the form of its name; Fixed raises the fixed mask and goes when a
// normal form opens.
TEST_F(FormsTest, HideOtherMixedAndFixedForms) {
    auto game = OpenNormal("GameUI");
    auto other = OpenInitialising("OtherUI", UIFormsType::Normal, UIFormsShowMode::HideOther);
    EXPECT_FALSE(game->IsShowing());
    EXPECT_EQ(NormalStack(), (NameList{"GameUI", "OtherUI"}));
    other->Close();
    EXPECT_EQ(NormalStack(), (NameList{"GameUI"}));
    EXPECT_EQ(Registry(), (NameList{"GameUI"}));
    // The second view was built when the form above closed; the first came from OpenNormal.
    EXPECT_EQ(game->attached, 2);
    EXPECT_TRUE(game->IsShowing());

    // Unlike two pop-ups of one template, the second Mixed form gets no suffix: it takes over the
    // name, and the view of the first is gone by the end of the test.
    auto mix1 = OpenInitialising("MixUI", UIFormsType::Middle, UIFormsShowMode::Mixed);
    auto mix2 = OpenInitialising("MixUI", UIFormsType::Middle, UIFormsShowMode::Mixed);
    EXPECT_EQ(UIManager::Registry().Get("MixUI"), mix2);
    EXPECT_TRUE(mix2->IsShowing());

    auto fixed = OpenInitialising("FixedUI", UIFormsType::Fixed, UIFormsShowMode::Mixed);
    engine::GameObject* fixedMask = UIMaskMgr::GetInstance()->_GoFixedLayerMask.Get();
    ASSERT_NE(fixedMask, nullptr);
    EXPECT_TRUE(fixedMask->ActiveSelf());
    // The form keeps the default Translucence, so the fixed mask has the same 180/255 black as the
    // pop-up mask.
    EXPECT_EQ(fixedMask->GetComponent<engine::Image>()->color,
              (engine::Color{0, 0, 0, 180.0f / 255}));
    OpenNormal("MainUI");
    // The registration and the mask go as soon as the normal form opens; the views are checked
    // only after the frame below.
    EXPECT_FALSE(UIManager::Registry().Contains("FixedUI"));
    EXPECT_FALSE(fixedMask->ActiveSelf());
    engine::Loop::Step(1);
    EXPECT_FALSE(mix1->root);
    EXPECT_FALSE(fixed->root);
}

TEST_F(FormsTest, FadingCloseDarkensThenRunsItsActionOnce) {
    UIManager* m = UIManager::GetInstance();
    // The first action adds 1 and the second 10, so the final 1 proves both that the first ran
    // once and that the second never did; had both run, it would be 11.
    int ran = 0;
    m->FadOutClose([&] { ++ran; });
    m->FadOutClose([&] { ran += 10; });  // dropped while the first plays
    engine::Transform* overlay = UIManagerTestPeer::FadeOutBlackImage(*m);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->GetParent(), m->LayerNode(UIFormsType::Front));
    // At 60 frames a second the action is due between frame 8 (0.133 s) and frame 10 (0.167 s), so
    // it must not have run here and must have run two frames later.
    engine::Loop::Step(8);  // 0.133 s
    EXPECT_EQ(ran, 0);
    engine::Loop::Step(2);
    EXPECT_EQ(ran, 1);
    // The overlay stays after the action, at its final alpha of 0.7, and keeps the screen dark
    // until the next form is there.
    EXPECT_EQ(UIManagerTestPeer::FadeOutBlackImage(*m)
                  ->GetGameObject()
                  ->GetComponent<engine::Image>()
                  ->color,
              (engine::Color{0, 0, 0, 0.7f}));
    OpenNormal("GameUI");  // the next normal form removes the overlay
    engine::Loop::Step(1);
    EXPECT_FALSE(UIManagerTestPeer::FadeOutBlackImage(*m));
}

// Simple and NoviceGuide forms are registered and shown, but enter neither stack and raise no
// pop-up mask, so closing them has only the registry entry and the view to clear.
TEST_F(FormsTest, ShowModesWithoutStacks) {
    auto simple = OpenInitialising("HintUI", UIFormsType::Front, UIFormsShowMode::Simple);
    auto guide =
        OpenInitialising("GuideUI", UIFormsType::NoviceGuide, UIFormsShowMode::NoviceGuide);
    EXPECT_TRUE(simple->IsShowing());
    EXPECT_TRUE(guide->IsShowing());
    EXPECT_FALSE(PopMask()->ActiveSelf());
    EXPECT_EQ(Registry(), (NameList{"HintUI", "GuideUI"}));
    EXPECT_TRUE(NormalStack().empty() && PopUpStack().empty());
    simple->Close();
    guide->Close();
    EXPECT_TRUE(Registry().empty());

    // ReverseChange builds nothing; its old view goes.
    auto reverse = std::make_shared<InitialisingForm>("OtherUI", UIFormsType::Normal,
                                                      UIFormsShowMode::ReverseChange);
    reverse->Open();
    EXPECT_FALSE(reverse->root);
    EXPECT_TRUE(Registry().empty());
}

// A pop-up opened over a screen is bound to it by default (NeedBind) and goes with it,
// registration included. The screen itself stays registered without a view, as the history that
// going back relies on.
TEST_F(FormsTest, OpeningANormalFormDestroysTheOldViewAndItsBoundPopUps) {
    auto main = OpenNormal("MainUI");
    auto pop = OpenInitialising("WinUI");
    OpenNormal("GameUI");
    engine::Loop::Step(1);
    EXPECT_FALSE(main->root);
    EXPECT_FALSE(pop->root);
    EXPECT_EQ(Registry(), (NameList{"MainUI", "GameUI"}));
    EXPECT_TRUE(PopUpStack().empty());
}

TEST_F(FormsTest, BackAViewRebuildsTheLobbyAndDropsTheGame) {
    auto main = OpenNormal("MainUI");
    auto game = OpenNormal("GameUI");
    engine::Loop::Step(1);
    // MainUI is on the stack without a view at this point. Going back redisplays it, which for a
    // RebuildingForm builds a new one, and takes GameUI out of both the stack and the registry.
    UIManager::GetInstance()->BackAView();
    engine::Loop::Step(1);
    EXPECT_EQ(NormalStack(), (NameList{"MainUI"}));
    EXPECT_EQ(Registry(), (NameList{"MainUI"}));
    EXPECT_TRUE(main->IsShowing());
    EXPECT_FALSE(game->root);
    EXPECT_FALSE(UIManagerTestPeer::LastNormalUiBase(*UIManager::GetInstance()));
}

// Three separate scenarios in one test; the resets between them give each an empty registry and
// empty stacks.
TEST_F(FormsTest, BulkOperations) {
    // DestroyAllUIForm keeps only the lobby.
    OpenNormal("MainUI");
    OpenNormal("GameUI");
    OpenInitialising("WinUI");
    UIManager::GetInstance()->DestroyAllUIForm();
    EXPECT_EQ(Registry(), (NameList{"MainUI"}));
    EXPECT_EQ(NormalStack(), (NameList{"MainUI"}));
    EXPECT_TRUE(PopUpStack().empty());
    engine::Loop::Step(1);

    // ClearNormalStackExceptLobby with [A, B, C]: C closed, B removed, A stays.
    ResetFramework();
    auto a =
        std::make_shared<InitialisingForm>("MainUI", UIFormsType::Normal, UIFormsShowMode::Normal);
    auto b =
        std::make_shared<InitialisingForm>("GameUI", UIFormsType::Normal, UIFormsShowMode::Normal);
    auto c =
        std::make_shared<InitialisingForm>("OtherUI", UIFormsType::Normal, UIFormsShowMode::Normal);
    // Puts the first two on the stack by name without building a view, so only the third is really
    // open when the stack is cleared.
    a->AddToUIStack("MainUI");
    b->AddToUIStack("GameUI");
    c->Open();
    UIManager::GetInstance()->ClearNormalStackExceptLobby();
    EXPECT_EQ(NormalStack(), (NameList{"MainUI"}));
    EXPECT_FALSE(UIManager::Registry().Contains("OtherUI"));

    // ClearPopUpStack destroys every pop-up and leaves them registered.
    ResetFramework();
    OpenNormal("GameUI");
    auto p1 = OpenInitialising("WinUI");
    auto p2 = OpenInitialising("GetGoldUI");
    auto p3 = OpenInitialising("PauseUI");
    // The form under the pop-ups plays no part in the clearing; it gives them a screen to be bound
    // to. All three views must be gone a frame later, not just the one on top.
    UIManagerTestPeer::ClearPopUpStack(*UIManager::GetInstance());
    engine::Loop::Step(1);
    EXPECT_TRUE(PopUpStack().empty());
    EXPECT_FALSE(p1->root || p2->root || p3->root);
}

TEST_F(FormsTest, CloseOfAnUnknownNameDestroysTheViewItself) {
    engine::LogCapture log;
    auto form = OpenInitialising("WinUI");
    // Takes the entry out behind the form's back, so that Close() asks the manager for a name it
    // doesn't know. The manager logs this and the form has to take down its own view, or it would
    // stay on screen.
    UIManagerTestPeer::Registry(*UIManager::GetInstance()).Remove("WinUI");
    form->Close();
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "没有找到此UI界面 name:WinUI"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "UI Manager can not close:WinUI"));
    engine::Loop::Step(1);
    EXPECT_FALSE(form->root);
}

// The child helpers: missing children and components are logged and answer nothing;
// AddBtnListener replaces what code added unless told to keep it.
TEST_F(FormsTest, ChildHelpersLogWhatIsMissing) {
    auto form = OpenInitialising("WinUI");
    // Capturing starts after the form has opened, so the messages checked below come from the
    // helper calls.
    engine::LogCapture log;
    EXPECT_EQ(form->FindAChild("Nope"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "没有找到此节点: Nope"));
    EXPECT_EQ(form->SetText("", "x"), nullptr);  // the root has an image, no label
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "没有找到此控件: <Text>"));
    EXPECT_EQ(form->SetActive("Nope", false), nullptr);
    EXPECT_EQ(form->FindAChildByType("", "Image"),
              form->root->GetGameObject()->GetComponent<engine::Image>());

    // The test template's root has only an Image, and a listener needs a Button to attach to.
    form->root->GetGameObject()->AddComponent<engine::Button>();
    std::string clicks;
    // The first listener is dropped when the second is added with the default setting. The third
    // passes false and joins it, so one click runs b and then c.
    form->AddBtnListener("", [&] { clicks += "a"; });
    engine::Button* button = form->AddBtnListener("", [&] { clicks += "b"; });
    form->AddBtnListener(
        "", [&] { clicks += "c"; }, false);
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
    EXPECT_EQ(clicks, "bc");
}

TEST_F(FormsTest, PerFrameUpdateNeedsANormalForm) {
    // Counts the updates the manager passes on. Each form has its own counter, so the test can
    // tell which of the two was reached.
    struct Counting : InitialisingForm {
        using InitialisingForm::InitialisingForm;
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto pop = std::make_shared<Counting>("WinUI", UIFormsType::PopUp, UIFormsShowMode::PopUp);
    pop->Open();
    // A pop-up is on show, but with no normal form open the manager updates nothing.
    engine::Loop::Step(3);
    EXPECT_EQ(pop->updates, 0);
    auto game = std::make_shared<Counting>("GameUI", UIFormsType::Normal, UIFormsShowMode::Normal);
    game->Open();
    // Shows the pop-up again over the new screen, so both forms are on show when counting starts.
    // The final 3 also proves that the earlier three frames added nothing.
    pop->Redisplay();
    engine::Loop::Step(3);
    EXPECT_EQ(game->updates, 3);
    EXPECT_EQ(pop->updates, 3);
}

// The block shows only while the count is above zero, and the count may go negative. A hide
// without a show leaves -1, the next show brings it to 0 with the block still off, and the one
// after that to 1, which turns it on.
TEST_F(FormsTest, InputBlockCountsRequests) {
    UIManager* m = UIManager::GetInstance();
    engine::GameObject* block = UIManagerTestPeer::BlockNode(*m)->GetGameObject();
    EXPECT_FALSE(block->ActiveSelf());
    m->HideBlock();
    EXPECT_EQ(m->blockCount, -1);
    m->ShowBlock();
    EXPECT_FALSE(block->ActiveSelf());
    m->ShowBlock();
    EXPECT_TRUE(block->ActiveSelf());
}

TEST_F(FormsTest, WaitingPanelCountsShowsAndHidesAtItsNextStep) {
    UIManager* m = UIManager::GetInstance();
    engine::Loop::Step(1);
    WaitingPanel* panel = m->ShowWaitingPanel("加载中……");
    ASSERT_NE(panel, nullptr);
    // A second show keeps the panel, raises its count to 2 and replaces the text. One hide leaves
    // the count at 1, so the panel stays up with "two" as its text.
    m->ShowWaitingPanel("two");
    // The panel applies its state in its own step, so each change is followed by a frame before it
    // is looked at.
    engine::Loop::Step(1);
    m->HideWaitingPanel(false);
    engine::Loop::Step(1);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(panel->contentLabel->text, "two");
    m->HideWaitingPanel(false);
    engine::Loop::Step(1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(panel->contentText, "");

    m->ShowWaitingPanel("a");
    m->ShowWaitingPanel("b");
    // True drops all outstanding shows at once, so two shows need only this one hide.
    m->HideWaitingPanel(true);
    engine::Loop::Step(1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    // One hide too many: the panel's count stops at 0, unlike the input block's, so the next show
    // isn't swallowed.
    m->HideWaitingPanel(false);
    EXPECT_EQ(panel->reference, 0);
}

// The panel covers nothing until something is waited for (not even the first
// frame of the lobby), and its indicator is the drawn spinner, turned a bead
// at a time while it shows.
TEST_F(FormsTest, WaitingPanelStartsHiddenAndItsSpinnerTurnsInSteps) {
    auto clock = std::make_shared<engine::VirtualClock>();
    // A virtual clock makes the turn depend on frames run and not on how fast the machine is.
    engine::Time::SetClock(clock);
    UIManager* m = UIManager::GetInstance();
    WaitingPanel* panel = m->_waitingPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());  // before any frame

    m->ShowWaitingPanel("加载中……");
    ASSERT_TRUE(panel->loadingImg);
    auto* spinner = panel->loadingImg->GetGameObject()->GetComponent<engine::Image>();
    ASSERT_NE(spinner, nullptr);
    ASSERT_TRUE(spinner->sprite);
    EXPECT_EQ(spinner->sprite->path, "Images/ui_spinner");
    // SIMPLE draws the whole sprite, so the turning comes from the rotation checked below.
    EXPECT_EQ(spinner->type, engine::Image::ImageType::SIMPLE);
    std::set<int> angles;
    for (int frame = 0; frame < 60; ++frame) {
        engine::Loop::Step(1);
        const float z = panel->loadingImg->GetLocalEulerAngles().z;
        // Rounded because the angle comes back from the rotation as a float and may be slightly
        // off a whole degree.
        const int degrees = static_cast<int>(std::lround(z));
        EXPECT_EQ(degrees % 30, 0) << z;
        angles.insert(degrees);
    }
    // Steps of 30 degrees give 360 / 30 = 12 positions. Sixty frames are one second, so each
    // position lasts about five frames. A smooth turn would fail the remainder check, and a slower
    // one would give fewer angles.
    EXPECT_EQ(angles.size(), 12u);  // a whole turn in a second
    m->HideWaitingPanel(false);
    engine::Loop::Step(1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
}

TEST_F(FormsTest, WaitingPanelDelayedBranch) {
    auto clock = std::make_shared<engine::VirtualClock>();
    engine::Time::SetClock(clock);
    // The delay is read when the panel is asked for, so it has to be set before ShowWaitingPanel.
    // It lives in the shared Config, which is why it goes back to 0 at the end.
    Config::Instance()->displayWaitingPanelDelay = 1.5f;
    UIManager* m = UIManager::GetInstance();
    engine::Loop::Step(1);
    WaitingPanel* panel = m->ShowWaitingPanel("wait", false, true);
    // A tick is 100 ns, so 1.5 s are 15,000,000 ticks.
    int64_t expected = clock->NowTicks() + 15'000'000;
    EXPECT_EQ(panel->showTime, expected);
    // During the delay the panel exists and counts, but its background stays hidden, so a short
    // wait doesn't flash on screen.
    EXPECT_FALSE(panel->waitingBg->GetGameObject()->ActiveSelf());
    clock->Advance(1.0);
    m->ShowWaitingPanel("again", false, true);  // does not restart the delay
    EXPECT_EQ(panel->showTime, expected);
    engine::Loop::Step(1);
    EXPECT_FALSE(panel->waitingBg->GetGameObject()->ActiveSelf());
    // Brings the total to 1.6 s, past the 1.5 s set by the first call. Had the second call
    // restarted the delay, it would still have 0.9 s to run.
    clock->Advance(0.6);
    engine::Loop::Step(1);
    EXPECT_TRUE(panel->waitingBg->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(panel->loadingImgGroup->GetGameObject()->ActiveSelf());
    Config::Instance()->displayWaitingPanelDelay = 0;
    // Takes the virtual clock out again, so later tests don't run on it.
    engine::Time::SetClock(nullptr);
}

TEST(PopUpManagerTest, QueuesPerViewTypeWithGlobalFallback) {
    // The queues live in a singleton that outlasts a test, so it is destroyed at both ends.
    PopUpManager::Destory();
    PopUpManager* p = PopUpManager::Instance();
    std::vector<std::string> ran;
    p->RegisterAction("League", [&] { ran.push_back("l1"); });
    p->RegisterAction("League", [&] { ran.push_back("l2"); });
    p->RegisterAction("Global", [&] { ran.push_back("g1"); });
    // Each call runs one action. The first two take l1 and l2, the third finds League empty and
    // falls back to Global, and the fourth finds both empty and does nothing.
    for (int i = 0; i < 4; ++i) p->DoPopAction("League");
    EXPECT_EQ(ran, (std::vector<std::string>{"l1", "l2", "g1"}));
    engine::LogCapture log;
    // An empty view type is refused with a warning both here and when registering, so it doesn't
    // fall back to Global.
    p->DoPopAction("");
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Unknown ViewType []"));
    p->RegisterAction("", [] {});
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "ViewType can not be null"));
    PopUpManager::Destory();
}

TEST_F(FormsTest, NoticeWithoutPopNextRunsNothing) {
    PopUpManager::Destory();
    int ran = 0;
    PopUpManager::Instance()->RegisterAction("Global", [&] { ++ran; });
    auto quiet = std::make_shared<UINoticeBase>();
    quiet->uiPopType = "Global";
    quiet->needPopNext = false;
    quiet->CurrentUIType().UIForms_Type = UIFormsType::Front;
    // Destroying a notice normally runs the next queued action of its type. With needPopNext off
    // the queue is left untouched, so the action is still there for the second notice, which takes
    // it.
    quiet->Destroy();
    EXPECT_EQ(ran, 0);
    auto notice = std::make_shared<UINoticeBase>();
    notice->uiPopType = "Global";
    notice->CurrentUIType().UIForms_Type = UIFormsType::Front;
    notice->Destroy();
    EXPECT_EQ(ran, 1);
    PopUpManager::Destory();
}

TEST(MapTest, Operations) {
    Map<std::string, int> m;
    EXPECT_TRUE(m.Empty());
    // A missing key answers a default value, and reading it stores nothing, as the Contains check
    // shows.
    EXPECT_EQ(m.Get("x"), 0);
    EXPECT_EQ(m.Get("x", false), 0);
    EXPECT_FALSE(m.Contains("x"));
    EXPECT_EQ(m.Get("x", true, 7), 7);  // made, stored and returned
    // The key is present now, so the 9 is ignored.
    EXPECT_EQ(m.Get("x", true, 9), 7);
    {
        engine::LogCapture log;
        // Without permission to overwrite, Put logs an error, returns false and keeps the 7; with
        // it, the same call succeeds.
        EXPECT_FALSE(m.Put("x", 1, false));
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Map already holds the key"));
    }
    EXPECT_EQ(m.Get("x"), 7);
    EXPECT_TRUE(m.Put("x", 1, true));
    EXPECT_EQ(m["x"], 1);
    // Remove hands back the value it took out.
    EXPECT_EQ(m.Remove("x"), 1);
    EXPECT_FALSE(m.Contains("x"));
    m.Set("a", 2);
    EXPECT_EQ(m.Size(), 1);
    EXPECT_EQ(m.GetFirst(), 2);
    EXPECT_EQ(m.Keys(), (std::vector<std::string>{"a"}));
    m.Clear();
    EXPECT_TRUE(m.Values().empty());

    // A key holding nothing counts as missing: autoNew fills it, and a second
    // Get answers the same object.
    Map<std::string, std::shared_ptr<std::vector<int>>> lists;
    lists.Put("q", nullptr);
    // The arguments after autoNew go to the new object's constructor, here vector's count and
    // value, which gives {5, 5}.
    auto made = lists.Get("q", true, size_t{2}, 5);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, (std::vector<int>{5, 5}));
    EXPECT_EQ(lists.Get("q", true), made);
}

}  // namespace
