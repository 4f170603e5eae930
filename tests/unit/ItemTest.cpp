/*
 * Drives Item, one tile of the board, through its public fields and methods and reads back the
 * result: scale, alpha, active flags, picture name and the state of the bomb's timer. Tile() puts
 * an Item on a new "GameItem" piece, so a test starts from a tile that carries nothing over.
 * Tweens and timers move only when Frames() or Seconds() runs time, so anything animated is
 * checked after such a call. ItemTapTest adds a canvas, an event system and pointer input to the
 * same fixture, and there taps arrive by screen pixel instead of by direct call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoardPiecesFixture.h"
#include "board/Item.h"
#include "core/iResourceManager.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "progress/SaveModel.h"
#include "services/PlatformHelper.h"
#include "services/TextTimer.h"

namespace {

using engine::GameObject;

// Stands in for the game screen: remembers the tiles handed to it.
struct FakeScreen {
    // Kept in the order the taps arrive and without removing duplicates, so the size doubles as
    // the number of taps.
    std::vector<Item*> clicked;
    void ClickItem(Item* item) { clicked.push_back(item); }
};

class ItemTest : public boardtest::BoardPiecesTest {
  protected:
    // Gives null when there is no piece to put the Item on; the first test asserts on this before
    // it uses the tile.
    Item* Tile() {
        GameObject* go = Piece("GameItem");
        return go ? go->AddComponent<Item>() : nullptr;
    }
    // The path may lead through a parent, as in "Bg/Bomb". The result is null when nothing
    // matches, so chaining GetComponent onto it relies on the part being there.
    static GameObject* Part(Item* tile, const char* path) {
        engine::Transform* t = PlatformHelper::FindTheChild(tile->GetGameObject(), path);
        return t ? t->GetGameObject() : nullptr;
    }
    // Reads x alone, which is enough as long as the tile is scaled evenly on its axes.
    static float Scale(Item* tile) { return tile->GetTransform()->GetLocalScale().x; }
    // A tile with no CanvasGroup is drawn in full, so it counts as 1. SetAlpha() adds the group on
    // first use.
    static float Alpha(Item* tile) {
        auto* group = tile->GetGameObject()->GetComponent<engine::CanvasGroup>();
        return group ? group->alpha : 1;
    }
};

TEST_F(ItemTest, ANewTileFindsItsPartsAndShowsNoMarkOrBomb) {
    Item* tile = Tile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->uiBtn.Get(), tile->GetGameObject()->GetComponent<engine::Button>());
    EXPECT_EQ(tile->image.Get(), Part(tile, "Image")->GetComponent<engine::Image>());
    EXPECT_EQ(tile->bg.Get(), Part(tile, "Bg")->GetComponent<engine::Image>());
    EXPECT_EQ(tile->rect.Get(), tile->GetGameObject()->GetAnchoredRect());
    EXPECT_EQ(tile->checkMark.Get(), Part(tile, "CheckMark"));
    EXPECT_FALSE(tile->checkMark->ActiveSelf());
    EXPECT_FALSE(Part(tile, "Bg/Bomb")->ActiveSelf());
    // 40 is also the time a bomb gets when it is given none, and the number the ring's fill is
    // divided by.
    EXPECT_EQ(tile->totalSce, 40);
    EXPECT_EQ(tile->itemType, -1);
    EXPECT_FALSE(tile->hasItem);
    EXPECT_FALSE(tile->isBomb);
    // Every part the bomb needs is there.
    for (const char* part : {"BombText", "Progress", "BombHint"})
        EXPECT_NE(Part(tile, part), nullptr) << part;
}

TEST_F(ItemTest, ClickShowsTheMarkAndHandsTheTileToTheScreenAndCancelUndoesIt) {
    FakeScreen screen;
    Item* tile = Tile();
    // The field accepts a screen by what it can do: FakeScreen has no base class, only a ClickItem
    // that takes a tile.
    tile->gameUI = &screen;
    // Starts below full size, so the later check for 1 shows that CancleClick() restores the scale
    // as well as the mark.
    tile->GetTransform()->SetLocalScale({0.8f, 0.8f, 0.8f});

    tile->uiBtn->onClick.Invoke();
    EXPECT_TRUE(tile->checkMark->ActiveSelf());
    ASSERT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(screen.clicked[0], tile);
    EXPECT_EQ(tile->gameUI.Get(), nullptr);  // not a game screen
    EXPECT_TRUE(tile->gameUI.Is(&screen));

    tile->CancleClick();
    EXPECT_FALSE(tile->checkMark->ActiveSelf());
    EXPECT_FLOAT_EQ(Scale(tile), 1);

    // Without a screen the mark still shows and nothing else happens.
    tile->gameUI = nullptr;
    tile->OnClickItem();
    EXPECT_TRUE(tile->checkMark->ActiveSelf());
    EXPECT_EQ(screen.clicked.size(), 1u);
}

TEST_F(ItemTest, AScreenThatIsGoneGetsNoMoreTaps) {
    // ClickItem takes a reference here and a pointer in FakeScreen, so gameUI has to adapt to
    // either form. This screen is owned by a shared_ptr, and the tile must not keep it alive.
    struct SharedScreen : std::enable_shared_from_this<SharedScreen> {
        int taps = 0;
        void ClickItem(Item&) { ++taps; }
    };
    auto screen = std::make_shared<SharedScreen>();
    Item* tile = Tile();
    tile->gameUI = screen;
    tile->OnClickItem();
    EXPECT_EQ(screen->taps, 1);
    std::weak_ptr<SharedScreen> watch = screen;
    // Drops the last strong reference held by the test. Had the tile kept one of its own, the
    // screen would live on and watch would not have expired at the end.
    screen.reset();
    EXPECT_FALSE(tile->gameUI.Alive());
    EXPECT_FALSE(tile->gameUI.ClickItem(tile));
    tile->OnClickItem();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ItemTest, PictureComesFromTheSetAndTheFoldedType) {
    struct Case {
        int gallery, type, shownType;
        std::string sprite;
    };
    // Set 1 folds types above 5 back in steps of five: 7 becomes 2 and 11 becomes 1, while 5 stays
    // 5 and does not turn into 0. Set 2 leaves 7 alone. The folded number is what itemType holds
    // afterwards, so the type passed in cannot be read back.
    for (const Case& c : std::vector<Case>{{1, 3, 3, "img_fruit_3"},
                                           {1, 5, 5, "img_fruit_5"},
                                           {1, 7, 2, "img_fruit_2"},
                                           {1, 11, 1, "img_fruit_1"},
                                           {2, 7, 7, "img_animal_7"}}) {
        SCOPED_TRACE(c.sprite);
        Item* tile = Tile();
        tile->SetItemType(c.gallery, c.type);
        EXPECT_EQ(tile->itemType, c.shownType);
        EXPECT_EQ(tile->image->GetGameObject()->name, c.sprite);
        ASSERT_NE(tile->image->sprite, nullptr);
        EXPECT_EQ(tile->image->sprite, iResourceManager::LoadSprite(c.sprite));
        EXPECT_TRUE(tile->GetGameObject()->ActiveSelf());
    }
}

TEST_F(ItemTest, AnEmptyCellGoesInactiveAndIsNeverWokenByANewPicture) {
    Item* tile = Tile();
    tile->SetItemType(1, 2);
    // Type -1 switches the object off. A valid type given later stores its number and swaps the
    // picture but does not switch the object on again, so code that reuses the cell must do that
    // itself.
    tile->SetItemType(1, -1);
    EXPECT_EQ(tile->itemType, -1);
    EXPECT_FALSE(tile->GetGameObject()->ActiveSelf());

    // A reshuffle or picture change reaching an inactive cell keeps it hidden.
    tile->SetItemType(2, 4);
    EXPECT_EQ(tile->itemType, 4);
    EXPECT_EQ(tile->image->GetGameObject()->name, "img_animal_4");
    EXPECT_FALSE(tile->GetGameObject()->ActiveSelf());

    Item* removed = Tile();
    removed->SetItemType(1, 1);
    // The tile must be hidden as soon as fly() returns, as no frame is run before the check.
    removed->fly();
    EXPECT_FALSE(removed->GetGameObject()->ActiveSelf());
}

TEST_F(ItemTest, SizeIsWholePixelsAndSetAlphaAlwaysHides) {
    Item* tile = Tile();
    // The fraction is cut off, not rounded: 101.7 gives 101, where rounding would give 102.
    tile->SetItemSize(101.7f);
    EXPECT_EQ(tile->rect->GetSize().x, 101);
    EXPECT_EQ(tile->rect->GetSize().y, 101);
    // The parts follow the tile's square.
    EXPECT_EQ(Part(tile, "Bg")->GetAnchoredRect()->GetSize().x, 101);

    EXPECT_EQ(tile->GetGameObject()->GetComponent<engine::CanvasGroup>(), nullptr);
    // The argument has no effect on the outcome: 1 and 0.5 both end at alpha 0. The first call
    // adds the CanvasGroup and the second must reuse it, so the count stays at one.
    tile->SetAlpha(1);
    EXPECT_EQ(Alpha(tile), 0);
    tile->SetAlpha(0.5f);
    EXPECT_EQ(tile->GetGameObject()->GetComponents<engine::CanvasGroup>().size(), 1u);
    EXPECT_EQ(Alpha(tile), 0);
}

TEST_F(ItemTest, PictureChangeHidesAtOnceAndFadesInWithinSevenTenths) {
    std::vector<Item*> tiles;
    for (int i = 0; i < 20; ++i) {
        Item* tile = Tile();
        tile->SetItemType(1, 3);
        tiles.push_back(tile);
    }
    // A fade still running from before is stopped, not left to fight the new one.
    auto* group = tiles[0]->GetGameObject()->AddComponent<engine::CanvasGroup>();
    // Ten seconds is far longer than the 1.75 s run below. If ChangeGallery() left this fade
    // alive, it would still be pulling tile 0 towards 0.3 when the last check expects 1.
    engine::FadeTo(group, 0.3f, 10);
    Frames(2);

    // Each tile draws its own delay, one draw per tile in call order.
    engine::Random::Seed(5);
    // The delays are drawn ahead of time, then the same seed is set again, so delays[k] equals
    // what tile k draws for itself. This holds only while ChangeGallery() makes a single draw from
    // the same range.
    std::vector<float> delays;
    for (size_t k = 0; k < tiles.size(); ++k) delays.push_back(engine::Random::Range(0.0f, 0.5f));
    engine::Random::Seed(5);
    for (Item* tile : tiles) tile->ChangeGallery(2, 3);
    for (Item* tile : tiles) {
        EXPECT_EQ(Alpha(tile), 0);
        EXPECT_EQ(tile->image->GetGameObject()->name, "img_animal_3");
    }

    // A tile waits its delay (0 to 0.5 s), then fades in over 0.2 s: 0.3 s in,
    // those that waited under 0.08 s are back and those waiting past 0.32 s
    // have not begun.
    Seconds(0.3);
    // After 0.3 s a tile is done if it waited up to 0.1 s and untouched if its wait is longer than
    // 0.3 s; the limits used here leave 0.02 s of slack on both sides. Tiles in between are in
    // mid-fade and go unchecked. The counters prove that the seed yields both kinds, as otherwise
    // the loop could pass without checking anything.
    int back = 0, waiting = 0;
    for (size_t k = 0; k < tiles.size(); ++k) {
        SCOPED_TRACE(delays[k]);
        if (delays[k] < 0.08f) {
            EXPECT_EQ(Alpha(tiles[k]), 1);
            ++back;
        } else if (delays[k] > 0.32f) {
            EXPECT_EQ(Alpha(tiles[k]), 0);
            ++waiting;
        }
    }
    EXPECT_GT(back, 0);
    EXPECT_GT(waiting, 0);
    // Brings the total to 0.75 s, just past the latest possible end of 0.5 + 0.2 = 0.7 s.
    Seconds(0.45);
    for (Item* tile : tiles) EXPECT_EQ(Alpha(tile), 1);
    Seconds(1);
    EXPECT_EQ(Alpha(tiles[0]), 1);
}

TEST_F(ItemTest, HintBlinkRepeatsUntilStopped) {
    Item* tile = Tile();
    tile->Twinkle();
    std::vector<float> scale;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        scale.push_back(Scale(tile));
    }
    // Here and in high(), from is included and to is not, so neighbouring windows share no frame.
    auto low = [&](int from, int to) {
        return *std::min_element(scale.begin() + from, scale.begin() + to);
    };
    auto high = [&](int from, int to) {
        return *std::max_element(scale.begin() + from, scale.begin() + to);
    };
    // At 60 frames a second the turning points fall near frames 30, 60 and 90, and each window
    // holds one of them.
    EXPECT_NEAR(low(0, 40), 0.7f, 1e-3);    // down in 0.5 s
    EXPECT_NEAR(high(40, 70), 1.0f, 1e-3);  // back up in the next 0.5 s
    EXPECT_NEAR(low(70, 100), 0.7f, 1e-3);  // and again

    tile->StopTwinkle();
    EXPECT_FLOAT_EQ(Scale(tile), 1);
    // A blink left running would by now be about 1.67 + 1.5 = 3.17 s in and on its way down from 1
    // again.
    Seconds(1.5);
    EXPECT_FLOAT_EQ(Scale(tile), 1);
    EXPECT_FALSE(tile->twinkleTween.IsActive());

    // A tile that never blinked just gets its scale back.
    Item* other = Tile();
    other->GetTransform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    other->StopTwinkle();
    EXPECT_FLOAT_EQ(Scale(other), 1);
}

TEST_F(ItemTest, BombTimeFallsBackToFortySeconds) {
    struct Case {
        bool bomb;
        int given;
        float seconds;
    };
    // A time of 0 or below is replaced by 40, while 17 is taken as given. With bomb false there is
    // no timer, and the loop moves on before the 0 in the last row is compared.
    for (const Case& c :
         std::vector<Case>{{true, 0, 40}, {true, -5, 40}, {true, 17, 17}, {false, 17, 0}}) {
        SCOPED_TRACE(c.given);
        Item* tile = Tile();
        tile->IsBomb(c.bomb, c.given);
        EXPECT_EQ(tile->isBomb, c.bomb);
        EXPECT_EQ(Part(tile, "Bg/Bomb")->ActiveSelf(), c.bomb);
        if (!c.bomb) {
            EXPECT_FALSE(tile->textTimer);
            continue;
        }
        EXPECT_EQ(tile->nowSec, c.seconds);
        EXPECT_EQ(tile->lastSec, c.seconds);
        ASSERT_TRUE(tile->textTimer);
        EXPECT_EQ(tile->textTimer->GetGameObject(), Part(tile, "BombText"));
        // The timer holds ten-thousandths of a second, so 17 s is kept as 170000.
        EXPECT_FLOAT_EQ(tile->textTimer->getTime() / 10000, c.seconds);
        EXPECT_EQ(tile->textTimer->format, "{1}");
        EXPECT_FALSE(tile->textTimer->showText);
        EXPECT_EQ(tile->progress.Get(), Part(tile, "Progress")->GetComponent<engine::Image>());
    }
}

TEST_F(ItemTest, BombCountsDownStoresItsSecondsShowsDigitsLateAndReportsExpiryOnce) {
    SaveModel::GetPlayer();
    int* timeOuts = Count(MyMessage::TIME_OUT);
    Item* tile = Tile();
    tile->SetItemType(1, 1);
    tile->IsBomb(true, 12);
    auto* digits = Part(tile, "BombText")->GetComponent<engine::Text>();
    auto* hint = Part(tile, "BombHint")->GetComponent<engine::Image>();

    float lowestHint = 1;
    // Runs frame by frame because the blink passes its lowest point between checks, where a single
    // read could miss it. Adding 0.5 rounds to the nearest frame, so a product that lands just
    // under a whole number does not lose one.
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Frames(1);
            lowestHint = std::min(lowestHint, hint->color.a);
        }
    };

    // Two seconds in: no digits yet, the ring follows the full 40 s.
    run(2);
    EXPECT_NEAR(tile->nowSec, 10, 0.05);
    EXPECT_EQ(digits->text, "");
    // With 10 s left the ring is at 10 / 40 = 0.25. It follows that a 12 s bomb starts at 12 / 40
    // = 0.3 and not with a full ring.
    EXPECT_NEAR(tile->progress->fillAmount, tile->nowSec / 40, 1e-4);
    // The stored countdown is refreshed about every second.
    const int stored = SaveModel::GetPlayer().currentLevel.bobmTime;
    EXPECT_GE(stored, 9);
    EXPECT_LE(stored, 11);
    // Looks into the saved text as well, so the countdown must have been written out and not just
    // changed in memory.
    EXPECT_NE(engine::Prefs::GetString(SaveModel::SAVE_KEY)
                  .find("\"bobmTime\":" + std::to_string(stored)),
              std::string::npos);
    EXPECT_NEAR(lowestHint, 0.5f, 0.02);  // the warning frame blinks

    // Below ten seconds the digits appear.
    run(1);
    EXPECT_TRUE(tile->textTimer->showText);
    // 12 - 3 leaves about 9 s, padded to two digits.
    EXPECT_EQ(digits->text, "09");
    EXPECT_EQ(*timeOuts, 0);
    EXPECT_TRUE(tile->isBomb);

    // 2 + 1 + 9.1 = 12.1 s, just past the bomb's 12. Expiry clears isBomb and stops the timer, and
    // the three seconds run afterwards must bring no second message.
    run(9.1);
    EXPECT_EQ(*timeOuts, 1);
    EXPECT_FALSE(tile->isBomb);
    EXPECT_FALSE(Part(tile, "Bg/Bomb")->ActiveSelf());
    EXPECT_FALSE(tile->textTimer->_timing);
    EXPECT_LE(SaveModel::GetPlayer().currentLevel.bobmTime, 1);
    run(3);
    EXPECT_EQ(*timeOuts, 1);
}

TEST_F(ItemTest, ABombLinkedAwayNeverGoesOff) {
    int* timeOuts = Count(MyMessage::TIME_OUT);
    Item* tile = Tile();
    tile->SetItemType(1, 1);
    tile->IsBomb(true, 1);
    Frames(10);
    // Ten frames have used about 0.17 s of the bomb's one second, so the 3 s below would be ample
    // for it to expire. Unlike an expiry, fly() leaves isBomb set, so that flag alone does not
    // tell whether a bomb is still ticking.
    tile->hasItem = false;
    tile->fly();
    Seconds(3);
    EXPECT_EQ(*timeOuts, 0);
    EXPECT_TRUE(tile->isBomb);  // still recorded as the bomb cell
}

TEST_F(ItemTest, PressEntryPointOnlyLogs) {
    engine::LogCapture capture;
    Item* tile = Tile();
    engine::PointerEvent data;
    // A direct call sets no mark; that is the work of OnClickItem(), which the button's onClick
    // leads to.
    tile->MyClick(data);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::INFO, "点击"));
    EXPECT_FALSE(tile->checkMark->ActiveSelf());
}

// Taps reach a tile through the pointer input: the press shrinks it, the
// release brings it back, the click hands it over; a mask over the board
// stops all of it.
class ItemTapTest : public ItemTest {
  protected:
    // The base runs first because board, which comes from the base fixture, is hung under the
    // canvas in the last step.
    void SetUp() override {
        ItemTest::SetUp();
        engine::RegisterInputComponents();
        engine::Screen::SetSize(1080, 1920);
        engine::Input::Install();
        engine::Input::Reset();
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::Create("Canvas", true);
        auto* rt = canvas->GetAnchoredRect();
        rt->sizeDelta = {1080, 1920};
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        board->GetTransform()->SetParent(canvas->GetTransform(), false);
    }
    // Input and screen size are global state, so they are put back here to keep the pointer and
    // the 1080 x 1920 size out of later tests.
    void TearDown() override {
        engine::Input::Reset();
        engine::Screen::Reset();
        ItemTest::TearDown();
    }
    GameObject* canvas = nullptr;
};

TEST_F(ItemTapTest, PressReleaseAndClickGoThroughThePointer) {
    FakeScreen screen;
    Item* tile = Tile();
    tile->SetItemType(1, 2);
    tile->gameUI = &screen;
    engine::Vector2 pixel;
    ASSERT_TRUE(engine::EventSystem::CenterPixel(tile->GetTransform(), pixel));

    engine::Input::InjectPointerDown(pixel);
    // The press animates the scale, so time must pass before it settles. No tap has been recorded
    // yet, since the click comes with the release.
    Seconds(0.2);
    EXPECT_NEAR(Scale(tile), Item::SCALE_SMALL, 1e-4);
    EXPECT_TRUE(screen.clicked.empty());

    engine::Input::InjectPointerUp(pixel);
    Seconds(0.2);
    EXPECT_NEAR(Scale(tile), Item::SCALE_BIG, 1e-4);
    ASSERT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(screen.clicked[0], tile);
    EXPECT_TRUE(tile->checkMark->ActiveSelf());

    // A pop-up's mask over the board catches the pointer.
    tile->CancleClick();
    GameObject* mask = GameObject::Create("Mask", true);
    auto* mrt = mask->GetAnchoredRect();
    mrt->sizeDelta = {1080, 1920};
    // Sorted in front of the board and fully clear, the mask cannot be seen yet still takes the
    // pointer. The tile therefore neither shrinks on the press nor gets a click on the release.
    mask->AddComponent<engine::Canvas>()->sortingOrder = 5;
    mask->AddComponent<engine::Image>()->color = engine::Color::Clear();
    engine::Input::InjectPointerDown(pixel);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(Scale(tile), 1);
    engine::Input::InjectPointerUp(pixel);
    Seconds(0.2);
    EXPECT_EQ(screen.clicked.size(), 1u);
    EXPECT_FALSE(tile->checkMark->ActiveSelf());
}

}  // namespace
