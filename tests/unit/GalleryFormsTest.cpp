// The gallery of picture sets, the transient hint and the confirmation
// dialog: what each card shows for each state of its set, using and releasing
// sets, unlocking with gold and by video, one hint at a time, and the
// dialog's answer.
#include <functional>

#include "GalleryFormsFixture.h"
#include "UIManagerTestPeer.h"
#include "app/GameHooks.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "screens/ConfirmDialogUI.h"
#include "screens/GetGoldUI.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/HintUI.h"
#include "services/SafeAreaView.h"

using namespace gallerytest;

namespace {

// ------------------------------------------------------------------ building

struct PathCase {
    std::string path;
    std::string kind;  // a component the code needs there, or "" for the object alone
};

void ExpectPaths(const engine::Transform* root, const std::vector<PathCase>& paths) {
    for (const auto& p : paths) {
        engine::Transform* child = root ? PlatformHelper::FindTheChild(root, p.path) : nullptr;
        ASSERT_NE(child, nullptr) << p.path;
        if (!p.kind.empty()) {
            EXPECT_NE(child->GetGameObject()->GetComponentByName(p.kind), nullptr)
                << p.path << " " << p.kind;
        }
    }
}

std::vector<PathCase> CardPaths() {
    std::vector<PathCase> paths = {{"Title", "Text"},
                                   {"Choose", ""},
                                   {"Unlock", ""},
                                   {"ButtonGroup/UnlockBtn", ""},
                                   {"ButtonGroup/AdBtn", "Button"},
                                   {"ButtonGroup/PayBtn", "Button"},
                                   {"PayBtn/Value", "Text"},
                                   {"", "Button"}};
    for (int i = 1; i <= 5; ++i) {
        const std::string slot = "ItemGroup/Item" + std::to_string(i);
        paths.push_back({slot + "/Bg/Image", "Image"});
        paths.push_back({slot + "/Mask", ""});
    }
    return paths;
}

// One card per shipped set, in table order, each with every child its code
// reaches; the cards sit inside the list, one below the other, without
// overlapping, so all of them show on the reference screen.
TEST_F(GalleryFormsTest, CardsComeInTableOrderAndFitInsideTheList) {
    auto gallery = OpenGallery();
    engine::Transform* content = Child(gallery, "Content");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(GalleryModel::galleryData.size(), 11u);
    ASSERT_EQ(content->ChildCount(), 11);
    float previousBottom = 1e9f;
    for (int i = 0; i < content->ChildCount(); ++i) {
        SCOPED_TRACE(i);
        engine::Transform* card = content->GetChild(i);
        const GalleryData& gd = GalleryModel::galleryData[static_cast<size_t>(i)];
        EXPECT_EQ(gallery->CardOf(gd.id), card);
        EXPECT_EQ(TextOf(card, "Title"), gd.name);
        ExpectPaths(card, CardPaths());
        auto* rect = dynamic_cast<engine::AnchoredRect*>(card);
        auto* list = dynamic_cast<engine::AnchoredRect*>(content);
        ASSERT_NE(rect, nullptr);
        ASSERT_NE(list, nullptr);
        // The card's rectangle in the list's own space.
        const engine::Vector3 at = card->GetLocalPosition();
        const engine::Rect own = rect->GetRect();
        const engine::Rect room = list->GetRect();
        const float top = at.y + own.YMax();
        const float bottom = at.y + own.YMin();
        EXPECT_LE(top, room.YMax());
        EXPECT_GE(bottom, room.YMin());
        EXPECT_GE(at.x + own.XMin(), room.XMin());
        EXPECT_LE(at.x + own.XMax(), room.XMax());
        EXPECT_LE(top, previousBottom);
        previousBottom = bottom;
    }
}

// ------------------------------------------------------------------ card states

TEST_F(GalleryFormsTest, EachCardShowsTheStateOfItsSet) {
    Player().gold = 600;
    // Owned: 1-3 and the "pay" set 4 and the "ad" set 7; in use: 1, 2, 3, 7.
    Own({1, 2, 3, 4, 7}, {1, 2, 3, 7});
    auto gallery = OpenGallery();
    EXPECT_EQ(TextOf(gallery, "HintText"), "解锁更多图片");
    EXPECT_EQ(TextOf(gallery, "Gold/Text"), "600");
    ASSERT_TRUE(gallery->goldText);

    const engine::Color white{1, 1, 1, 1}, red{1, 0, 0, 1};
    struct Case {
        int id;
        const char* what;
        bool covers, choose, unlock, unlockBtn, adBtn, payBtn;
        const char* price;
        engine::Color priceColour;  // checked for a locked "pay" set only
    };
    const std::vector<Case> cases = {
        {1, "owned, in use", false, true, false, true, false, false, "0", white},
        {7, "owned \"ad\" set, in use", false, true, false, true, false, false, "0", white},
        {4, "owned, not in use", false, false, true, true, false, false, "300", white},
        {5, "\"ad\", locked", true, false, false, false, true, false, "0", white},
        {6, "\"pay\", locked, affordable", true, false, false, false, false, true, "500", white},
        {8, "\"pay\", locked, too dear", true, false, false, false, false, true, "800", red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Transform* card = gallery->CardOf(c.id);
        ASSERT_NE(card, nullptr);
        auto gd = GalleryModel::GetGalleryById(c.id);
        ASSERT_TRUE(gd);
        EXPECT_EQ(TextOf(card, "Title"), gd->name);
        for (int i = 1; i <= 5; ++i) {
            const std::string slot = "ItemGroup/Item" + std::to_string(i);
            EXPECT_EQ(SpriteOf(card, slot + "/Bg/Image"),
                      "Images/img_" + gd->imgName + "_" + std::to_string(i));
            EXPECT_EQ(Active(card, slot + "/Mask"), c.covers) << slot;
        }
        EXPECT_EQ(Active(card, "Choose"), c.choose);
        EXPECT_EQ(Active(card, "Unlock"), c.unlock);
        EXPECT_EQ(Active(card, "ButtonGroup/UnlockBtn"), c.unlockBtn);
        EXPECT_EQ(Active(card, "ButtonGroup/AdBtn"), c.adBtn);
        EXPECT_EQ(Active(card, "ButtonGroup/PayBtn"), c.payBtn);
        EXPECT_EQ(TextOf(card, "PayBtn/Value"), c.price);
        if (c.payBtn) {
            EXPECT_EQ(ColourOf(card, "PayBtn/Value"), c.priceColour);
        }
    }
}

// ------------------------------------------------------------------ using and releasing

TEST_F(GalleryFormsTest, TappingAnOwnedCardPutsItIntoUseAndTakesItOut) {
    Own({1, 2, 3, 4}, {1, 2, 3});
    auto gallery = OpenGallery();
    engine::Transform* card = gallery->CardOf(4);
    for (bool used : {true, false, true}) {
        SCOPED_TRACE(used);
        TapAt(card);
        EXPECT_EQ(GalleryModel::GalleryUsed(4), used);
        EXPECT_EQ(Active(card, "Choose"), used);
        EXPECT_EQ(Active(card, "Unlock"), !used);
        EXPECT_TRUE(Active(card, "ButtonGroup/UnlockBtn"));
        const auto stored = StoredIds("currentGalleryIds");
        EXPECT_EQ(std::count(stored.begin(), stored.end(), 4), used ? 1 : 0);
    }
    EXPECT_FALSE(Registered("HintUI"));
}

// At the minimum, a set in use stays in use and the hint tells why; the text
// is the same whatever the minimum.
TEST_F(GalleryFormsTest, ReleasingBelowTheMinimumKeepsTheSetAndShowsTheHint) {
    for (int minimum : {3, 2}) {
        SCOPED_TRACE(minimum);
        Config::Instance()->data["Common"]["minGalleryCount"] = minimum;
        std::vector<int> used = {1, 2, 3};
        used.resize(static_cast<size_t>(minimum));
        Own({1, 2, 3}, used);
        auto gallery = OpenGallery();
        engine::Transform* card = gallery->CardOf(1);
        TapAt(card);
        EXPECT_TRUE(GalleryModel::GalleryUsed(1));
        EXPECT_TRUE(Active(card, "Choose"));
        EXPECT_EQ(StoredIds("currentGalleryIds"), used);
        auto hint = std::dynamic_pointer_cast<HintUI>(UIManager::Registry().Get("HintUI"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(TextOf(hint, "Content"), "至少需要选择3个地图集");
        EXPECT_TRUE(hint->IsShowing());
        gallery->Close();
        hint->Close();
        Frames(1);
    }
}

TEST_F(GalleryFormsTest, TappingALockedCardChangesNothing) {
    auto gallery = OpenGallery();
    const auto owned = StoredIds("galleryIds");
    for (int id : {5, 6}) {
        SCOPED_TRACE(id);
        engine::Transform* card = gallery->CardOf(id);
        TapChild(card, "Title");
        EXPECT_FALSE(GalleryModel::HaveThisGallery(id));
        EXPECT_FALSE(GalleryModel::GalleryUsed(id));
        EXPECT_TRUE(Active(card, "ItemGroup/Item1/Mask"));
        EXPECT_FALSE(Active(card, "Choose"));
    }
    EXPECT_EQ(StoredIds("galleryIds"), owned);
    EXPECT_FALSE(Registered("HintUI"));
    EXPECT_EQ(opened["goldShop"], 0);
}

// ------------------------------------------------------------------ gold

// Exactly the price buys the set, which is at once in use; one gold less opens
// the gold shop and changes nothing.
TEST_F(GalleryFormsTest, PayingTheExactPriceUnlocksOneGoldLessOpensTheShop) {
    struct Case {
        int gold;
        bool bought;
    };
    for (Case c : {Case{500, true}, Case{499, false}}) {
        SCOPED_TRACE(c.gold);
        Own({1, 2, 3}, {1, 2, 3});
        Player().gold = c.gold;
        SaveModel::ForceStorageSave();
        opened.clear();
        goldRefreshes = 0;
        auto gallery = OpenGallery();
        engine::Transform* card = gallery->CardOf(6);  // "pay", 500
        TapChild(card, "PayBtn");
        EXPECT_EQ(opened["goldShop"], c.bought ? 0 : 1);
        EXPECT_EQ(Player().gold, c.bought ? 0 : c.gold);
        EXPECT_EQ(StoredRecord()["gold"].get<int>(), c.bought ? 0 : c.gold);
        EXPECT_EQ(GalleryModel::HaveThisGallery(6), c.bought);
        EXPECT_EQ(GalleryModel::GalleryUsed(6), c.bought);
        const std::vector<int> owned =
            c.bought ? std::vector<int>{1, 2, 3, 6} : std::vector<int>{1, 2, 3};
        EXPECT_EQ(StoredIds("galleryIds"), owned);
        EXPECT_EQ(Active(card, "Choose"), c.bought);
        EXPECT_EQ(Active(card, "ItemGroup/Item3/Mask"), !c.bought);
        EXPECT_EQ(Active(card, "ButtonGroup/PayBtn"), !c.bought);
        EXPECT_EQ(Active(card, "ButtonGroup/UnlockBtn"), c.bought);
        EXPECT_EQ(TextOf(gallery, "Gold/Text"), std::to_string(Player().gold));
        EXPECT_EQ(goldRefreshes, c.bought ? 1 : 0);
        gallery->Close();
        Frames(1);
    }
}

// Through the real gold shop: one gold short opens it above the gallery; a
// video there pays, and once the shop and the gold pop-up are gone the
// gallery shows the new gold and the set can be bought.
TEST_F(GalleryFormsTest, GoldFromTheShopOpenedByTheGalleryBuysTheSet) {
    InstallHooks();
    Player().gold = 499;
    auto gallery = OpenGallery();
    TapChild(gallery->CardOf(6), "PayBtn");
    auto shop =
        std::dynamic_pointer_cast<GoldNotEnoughUI>(UIManager::Registry().Get("GoldNotEnoughUI"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShowing());
    EXPECT_FALSE(gallery->IsShowing());
    Seconds(0.5);
    TapChild(shop->root.Get(), "AdBtn");
    ads->OnJavaBack();
    EXPECT_EQ(Player().gold, 599);
    auto popUp = std::dynamic_pointer_cast<GetGoldUI>(UIManager::PopUpStack().back());
    ASSERT_NE(popUp, nullptr);
    popUp->Close();
    Seconds(0.5);
    EXPECT_EQ(UIManager::PopUpStack().size(), 1u);
    EXPECT_TRUE(gallery->IsShowing());
    EXPECT_EQ(TextOf(gallery, "Gold/Text"), "599");
    EXPECT_EQ(Child(gallery, "Content")->ChildCount(), 11);
    engine::Transform* card = gallery->CardOf(6);
    EXPECT_EQ(ColourOf(card, "PayBtn/Value"), (engine::Color{1, 1, 1, 1}));
    TapChild(card, "PayBtn");
    EXPECT_EQ(Player().gold, 99);
    EXPECT_TRUE(Active(card, "Choose"));
}

// After a purchase the other prices follow the gold that is left.
TEST_F(GalleryFormsTest, OtherPricesTurnRedWhenThePurchaseLeavesTooLittle) {
    Player().gold = 900;
    auto gallery = OpenGallery();
    engine::Transform* face = gallery->CardOf(8);   // 800
    engine::Transform* sport = gallery->CardOf(6);  // 500
    EXPECT_EQ(ColourOf(face, "PayBtn/Value"), (engine::Color{1, 1, 1, 1}));
    TapChild(sport, "PayBtn");
    EXPECT_EQ(Player().gold, 400);
    EXPECT_EQ(ColourOf(face, "PayBtn/Value"), (engine::Color{1, 0, 0, 1}));
}

// ------------------------------------------------------------------ video

// The video button only asks for the video; the report of the native side
// unlocks the set, puts it into use and draws its card again. A repeated
// report unlocks nothing more.
TEST_F(GalleryFormsTest, WatchedVideoUnlocksTheSetAndRedrawsItsCard) {
    const int gold = Player().gold;
    auto gallery = OpenGallery();
    engine::Transform* card = gallery->CardOf(5);  // "ad"
    TapChild(card, "AdBtn");
    EXPECT_EQ(DesktopBridge::Requests(), std::vector<std::string>{"showRewardedVideo"});
    EXPECT_FALSE(GalleryModel::HaveThisGallery(5));
    EXPECT_TRUE(Active(card, "ButtonGroup/AdBtn"));

    ads->OnJavaBack();
    EXPECT_TRUE(GalleryModel::HaveThisGallery(5));
    EXPECT_TRUE(GalleryModel::GalleryUsed(5));
    EXPECT_TRUE(Active(card, "Choose"));
    EXPECT_FALSE(Active(card, "ButtonGroup/AdBtn"));
    EXPECT_FALSE(Active(card, "ItemGroup/Item1/Mask"));
    ads->OnJavaBack();
    EXPECT_EQ(StoredIds("galleryIds"), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(StoredIds("currentGalleryIds"), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(Player().gold, gold);
}

// A video watched after the gallery closed still unlocks its set.
TEST_F(GalleryFormsTest, VideoWatchedAfterTheGalleryClosedStillUnlocks) {
    auto gallery = OpenGallery();
    TapChild(gallery->CardOf(9), "AdBtn");
    gallery->Close();
    Frames(1);
    EXPECT_FALSE(gallery->root);
    ads->OnJavaBack();
    EXPECT_TRUE(GalleryModel::GalleryUsed(9));
    auto again = OpenGallery();
    EXPECT_TRUE(Active(again->CardOf(9), "Choose"));
}

// ------------------------------------------------------------------ redrawing

// Drawing a card again replaces its handlers: one tap acts once.
TEST_F(GalleryFormsTest, ACardDrawnAgainKeepsOneHandlerPerButton) {
    Own({1, 2, 3, 4}, {1, 2, 3});
    Player().gold = 1000;
    auto gallery = OpenGallery();
    engine::Transform* owned = gallery->CardOf(4);
    engine::Transform* priced = gallery->CardOf(6);
    auto gd4 = *GalleryModel::GetGalleryById(4);
    auto gd6 = *GalleryModel::GetGalleryById(6);
    for (int i = 0; i < 3; ++i) {
        gallery->InitSingleItem(owned, gd4);
        gallery->InitSingleItem(priced, gd6);
    }
    for (const char* path : {"", "AdBtn", "PayBtn"}) {
        auto* button = Child(priced, path)->GetGameObject()->GetComponent<engine::Button>();
        EXPECT_EQ(button->onClick.ListenerCount(), 1) << path;
    }
    TapAt(owned);
    EXPECT_TRUE(GalleryModel::GalleryUsed(4));
    TapChild(priced, "PayBtn");
    EXPECT_EQ(Player().gold, 500);
}

// The gallery rebuilds its view when it shows again (for instance after the
// gold shop above it closed): one set of cards, drawn from the rules now.
TEST_F(GalleryFormsTest, RedisplayBuildsTheCardsOnceFromTheRulesNow) {
    auto gallery = OpenGallery();
    Player().gold = 77;
    Own({1, 2, 3, 8}, {1, 2, 3, 8});
    gallery->Redisplay();
    Frames(1);
    engine::Transform* content = Child(gallery, "Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->ChildCount(), 11);
    EXPECT_EQ(TextOf(gallery, "Gold/Text"), "77");
    EXPECT_TRUE(Active(gallery->CardOf(8), "Choose"));
    EXPECT_EQ(UIManager::PopUpStack().size(), 1u);
    gallery->Close();
    EXPECT_FALSE(Registered("GalleryUI"));
}

TEST_F(GalleryFormsTest, CloseButtonClosesTheGallery) {
    auto gallery = OpenGallery();
    TapChild(gallery->root.Get(), "CloseBtn");
    EXPECT_FALSE(Registered("GalleryUI"));
    EXPECT_FALSE(gallery->root);
    EXPECT_TRUE(UIManager::PopUpStack().empty());
}

// ------------------------------------------------------------------ hints

TEST_F(GalleryFormsTest, AHintClosesItselfAfterTwoSeconds) {
    auto hint = HintUI::Create("one");
    EXPECT_EQ(TextOf(hint, "Content"), "one");
    Seconds(1.9);
    EXPECT_TRUE(hint->IsShowing());
    Seconds(0.2);
    EXPECT_FALSE(Registered("HintUI"));
    EXPECT_FALSE(hint->root);
    EXPECT_TRUE(MessageCenter::dicMessages[MyMessageType::HINT_UI].empty());
}

// The first hint closes when the second opens; the second stays its full two
// seconds, past the moment the first would have closed.
TEST_F(GalleryFormsTest, TwoHintsInARowTheFirstClosesAtOnce) {
    auto first = HintUI::Create("first");
    Seconds(1);
    engine::LogCapture log;
    auto second = HintUI::Create("second");
    EXPECT_FALSE(UIManager::Registry().Get("HintUI") == first);
    Frames(1);
    EXPECT_FALSE(first->root);
    EXPECT_FALSE(first->closeTask.IsRunning());
    EXPECT_TRUE(second->closeTask.IsRunning());
    EXPECT_TRUE(second->IsShowing());
    EXPECT_EQ(TextOf(second, "Content"), "second");
    EXPECT_EQ(MessageCenter::dicMessages[MyMessageType::HINT_UI].size(), 1u);
    Seconds(1.5);  // 2.5 s after the first
    EXPECT_TRUE(second->IsShowing());
    EXPECT_TRUE(Registered("HintUI"));
    Seconds(0.6);  // 2.1 s after the second
    EXPECT_FALSE(second->root);
    EXPECT_FALSE(Registered("HintUI"));
    EXPECT_FALSE(log.Contains("UI Manager can not close"));
}

// Three hints in one frame leave the last one alone on screen.
TEST_F(GalleryFormsTest, HintsInOneFrameLeaveOnlyTheLast) {
    engine::LogCapture log;
    auto a = HintUI::Create("a");
    auto b = HintUI::Create("b");
    auto c = HintUI::Create("c");
    Frames(1);
    EXPECT_FALSE(a->root);
    EXPECT_FALSE(b->root);
    EXPECT_TRUE(c->IsShowing());
    EXPECT_EQ(UIManager::Registry().Get("HintUI"), c);
    EXPECT_FALSE(log.Contains("UI Manager can not close"));
}

// A hint lets taps through to what lies below it.
TEST_F(GalleryFormsTest, AHintDoesNotCatchThePointer) {
    auto hint = HintUI::Create("hint");
    Frames(1);
    engine::Vector2 pixel;
    ASSERT_TRUE(engine::EventSystem::CenterPixel(Child(hint, "Content"), pixel));
    for (engine::Graphic* g : engine::EventSystem::RaycastAll(pixel))
        for (engine::Transform* t = g->GetTransform(); t; t = t->GetParent())
            EXPECT_NE(t, hint->root.Get());
}

// ------------------------------------------------------------------ confirmation

// Either button closes the dialog first and then answers once.
TEST_F(GalleryFormsTest, ConfirmDialogAnswersTrueOrFalseAfterClosing) {
    struct Case {
        const char* button;
        bool answer;
    };
    for (Case c : {Case{"BtnConfirm", true}, Case{"BtnClose", false}}) {
        SCOPED_TRACE(c.button);
        std::vector<bool> answers, openThen;
        auto dialog = ConfirmDialogUI::Create();
        auto same = dialog->SetTitle("标题")->SetContent("内容")->SetCallBack([&](bool yes) {
            answers.push_back(yes);
            openThen.push_back(Registered("ConfirmDialogUI"));
        });
        EXPECT_EQ(same, dialog);
        Frames(1);
        EXPECT_EQ(TextOf(dialog, "TextTitle"), "标题");
        EXPECT_EQ(TextOf(dialog, "TextContent"), "内容");
        TapChild(dialog->root.Get(), c.button);
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        EXPECT_EQ(openThen, std::vector<bool>{false});
        EXPECT_FALSE(dialog->root);
        EXPECT_TRUE(UIManager::PopUpStack().empty());
    }
}

TEST_F(GalleryFormsTest, ConfirmDialogWithoutACallbackClosesOnEitherButton) {
    for (const char* button : {"BtnConfirm", "BtnClose"}) {
        SCOPED_TRACE(button);
        engine::LogCapture log;
        auto dialog = ConfirmDialogUI::Create();
        Frames(1);
        TapChild(dialog->root.Get(), button);
        EXPECT_FALSE(Registered("ConfirmDialogUI"));
        EXPECT_FALSE(dialog->root);
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ layout

// The close button lies wholly inside the screen, and inside the insets a
// device keeps, at every size the game is played at (its opening punch over).
TEST_F(GalleryFormsTest, TheCloseButtonLiesInsideTheScreenAtEverySize) {
    engine::ComponentRegistry::Register<SafeAreaView>();
    struct Screen {
        int width, height;
        float left, top, right, bottom;  // insets in pixels
    };
    const std::vector<Screen> screens{{540, 960, 0, 0, 0, 0},     {720, 1280, 0, 0, 0, 0},
                                      {900, 1600, 0, 0, 0, 0},    {1080, 1920, 0, 0, 0, 0},
                                      {1440, 2560, 0, 0, 0, 0},   {1080, 2340, 0, 0, 0, 0},
                                      {720, 960, 0, 0, 0, 0},     {540, 960, 0, 0, 30, 0},
                                      {540, 960, 30, 120, 0, 60}, {1080, 2340, 0, 132, 40, 102}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " insets " +
                     std::to_string(s.left) + "," + std::to_string(s.top) + "," +
                     std::to_string(s.right) + "," + std::to_string(s.bottom));
        ResetForms();
        engine::Screen::SetSize(s.width, s.height);
        engine::Screen::SetSafeArea(
            {s.left, s.bottom, s.width - s.left - s.right, s.height - s.top - s.bottom});
        auto gallery = OpenGallery();
        ASSERT_NE(gallery, nullptr);
        engine::Transform* close = Child(gallery, "CloseBtn");
        ASSERT_NE(close, nullptr);
        auto* canvas = UIManagerTestPeer::CanvasTransform(*UIManager::GetInstance())
                           ->GetGameObject()
                           ->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        engine::Vector3 corners[4];
        close->GetGameObject()->GetAnchoredRect()->GetWorldCorners(corners);
        for (const engine::Vector3& corner : corners) {
            const engine::Vector2 pixel = engine::CanvasScaler::WorldToPixel(*canvas, corner);
            EXPECT_GE(pixel.x, s.left - 0.01f);
            EXPECT_LE(pixel.x, s.width - s.right + 0.01f);
            EXPECT_GE(pixel.y, s.top - 0.01f);
            EXPECT_LE(pixel.y, s.height - s.bottom + 0.01f);
        }
    }
    engine::Screen::ClearSafeArea();
}

}  // namespace
