// The window draws a frame only when its picture changed: what tells it so,
// on scenes of the engine alone.
#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/render/FrameWatch.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/SortingGroup.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

// Builds a small user interface in memory and asks a FrameWatch, after each change or frame,
// whether the picture differs from the one it recorded last. Some tests call Changed() directly
// after editing a field. Others step the Loop through Frames(), which asks once per frame in the
// drawing slot and collects the answers. Both ways share one watch per test, and asking also
// records, so the order of calls matters: the first answer is true and has to be used up before a
// test can count changes.
constexpr Color BLACK{0, 0, 0, 1};

// Each call makes a separate sprite, even for the same colour. The "another sprite" case relies on
// this: it swaps in equal pixels and still expects a change.
std::shared_ptr<Sprite> SolidSprite(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    auto sprite = Sprite::FromSurface(s, "test/solid");
    SDL_FreeSurface(s);
    return sprite;
}

// A label that writes the whole seconds of game time every frame, as a
// countdown label does: the text changes once a second.
class SecondsLabel : public Component {
    PL_COMPONENT(SecondsLabel)
  protected:
    void Update() override {
        // Without a Text on the same object the update does nothing, which lets the waiting-task
        // test use this component merely as an owner.
        if (auto* text = GetComponent<Text>())
            text->text = std::to_string(static_cast<int>(Time::GameTime()));
    }
};

// Panel carries the CanvasGroup but no graphic, so a change made to it can show only through Tile
// and Other below it. Label and Sorted hang directly on the canvas.
class FrameWatchTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Tweens::Install();
        // The dirty mark belongs to Loop, not to the fixture, so one left by an earlier test would
        // fail the IsDirty check.
        Loop::ClearDirty();
        canvas = GameObject::Create("Canvas", true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        panel = Child(canvas, "Panel", {0, 200}, {600, 400});
        group = panel->AddComponent<CanvasGroup>();
        tile = Child(panel, "Tile", {-100, 0}, {200, 200});
        image = tile->AddComponent<Image>();
        image->sprite = SolidSprite(200, 40, 40);
        other = Child(panel, "Other", {100, 0}, {200, 200})->AddComponent<Image>();
        label = Child(canvas, "Label", {0, -300}, {600, 100})->AddComponent<Text>();
        label->text = "Level 3";
        sorted = Child(canvas, "Sorted", {0, -600}, {100, 100});
        sorted->AddComponent<SortingGroup>();
        sorted->AddComponent<Image>();
    }
    void TearDown() override {
        // The system's lambda holds this fixture's pointer. Left registered, it would be called on
        // a destroyed fixture by the next test that steps the loop.
        if (system) Loop::RemoveSystem(system);
        Loop::ClearDirty();
        DrawingTest::TearDown();
    }

    static GameObject* Child(GameObject* parent, const std::string& name, Vector2 pos,
                             Vector2 size) {
        auto* go = GameObject::Create(name, true);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        go->GetAnchoredRect()->anchoredPosition = pos;
        go->GetAnchoredRect()->sizeDelta = size;
        return go;
    }

    // Compares and records in one call, so asking twice with no change between gives false the
    // second time.
    bool Changed() { return watch.Changed(540, 960, BLACK); }

    // Watches every frame in the drawing slot, as the window does; answers
    // which of the next n frames would have been drawn.
    std::vector<bool> Frames(int n) {
        // Registered once, at the first call; later calls reuse it. As the watch keeps its record
        // between calls, the first frame of a batch is compared with the last frame of the batch
        // before.
        if (!system)
            system = Loop::AddSystem(FrameSlot::DRAW, [this] { drawn.push_back(Changed()); });
        drawn.clear();
        Loop::Step(n);
        return drawn;
    }
    static int Count(const std::vector<bool>& frames) {
        int n = 0;
        for (bool f : frames) n += f ? 1 : 0;
        return n;
    }

    FrameWatch watch;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* tile = nullptr;
    GameObject* sorted = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
    Image* other = nullptr;
    Text* label = nullptr;
    std::vector<bool> drawn;
    // Zero means that no system has been added yet.
    int system = 0;
};

TEST_F(FrameWatchTest, AnIdleSceneStaysUnchangedAfterItsFirstFrame) {
    std::vector<bool> frames = Frames(30);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_TRUE(frames[0]) << "the first frame is always drawn";
    EXPECT_EQ(Count(frames), 1);

    // Writing the values that are there already changes nothing.
    label->text = std::string("Level ") + "3";
    image->color = image->color;
    tile->GetAnchoredRect()->anchoredPosition = {-100, 0};
    EXPECT_EQ(Count(Frames(5)), 0);
}

TEST_F(FrameWatchTest, EveryChangeToWhatIsDrawnShowsInTheNextRecordOnly) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on one scene and their changes add up, so the order counts. "New
    // pixels" needs the sprite that "no sprite" takes away, and "graphic destroyed" and "canvas
    // order" look up objects made by the cases before them. The fill and aspect cases run with no
    // sprite set and must be noticed all the same.
    const std::vector<Case> cases = {
        {"image colour",
         [&] {
             image->color = {0.5f, 1, 1, 1};
         }},
        {"position",
         [&] {
             tile->GetAnchoredRect()->anchoredPosition = {-90, 0};
         }},
        {"size",
         [&] {
             tile->GetAnchoredRect()->sizeDelta = {180, 200};
         }},
        {"anchors of the parent",
         [&] {
             panel->GetAnchoredRect()->anchorMin = {0.4f, 0.5f};
         }},
        {"pivot",
         [&] {
             tile->GetAnchoredRect()->pivot = {0, 0};
         }},
        {"parent scale",
         [&] {
             panel->GetTransform()->SetLocalScale({1.1f, 1.1f, 1});
         }},
        {"rotation",
         [&] {
             tile->GetTransform()->SetLocalEulerAngles({0, 0, 10});
         }},
        {"object hidden", [&] { tile->SetActive(false); }},
        {"object shown", [&] { tile->SetActive(true); }},
        {"graphic disabled", [&] { other->SetEnabled(false); }},
        {"graphic enabled", [&] { other->SetEnabled(true); }},
        {"group opacity", [&] { group->alpha = 0.5f; }},
        {"sibling order", [&] { tile->GetTransform()->SetAsLastSibling(); }},
        {"sorting group order", [&] { sorted->GetComponent<SortingGroup>()->sortingOrder = -1; }},
        {"another sprite", [&] { image->sprite = SolidSprite(200, 40, 40); }},
        {"new pixels", [&] { ++image->sprite->version; }},
        {"no sprite", [&] { image->sprite = nullptr; }},
        {"sliced", [&] { image->type = Image::ImageType::SLICED; }},
        {"filled", [&] { image->type = Image::ImageType::FILLED; }},
        {"fill amount", [&] { image->fillAmount = 0.5f; }},
        {"fill method", [&] { image->fillMethod = Image::FillMethod::RADIAL360; }},
        {"fill origin", [&] { image->fillOrigin = 2; }},
        {"fill direction", [&] { image->fillClockwise = false; }},
        {"aspect kept", [&] { image->preserveAspect = true; }},
        {"text", [&] { label->text = "Level 4"; }},
        {"font size", [&] { label->fontSize = 44; }},
        {"text colour",
         [&] {
             label->color = {1, 1, 0, 1};
         }},
        {"alignment", [&] { label->alignment = Text::Alignment::UPPER_LEFT; }},
        {"wrapping", [&] { label->wrap = false; }},
        {"bold", [&] { label->bold = true; }},
        {"outline width", [&] { label->outlineWidth = 3; }},
        {"outline colour",
         [&] {
             label->outlineColor = {0, 0, 1, 1};
         }},
        {"shadow colour",
         [&] {
             label->shadowColor = {0, 0, 0, 0.5f};
         }},
        {"shadow offset",
         [&] {
             label->shadowOffset = {2, -2};
         }},
        {"shadow softness", [&] { label->shadowSoftness = 2; }},
        {"new graphic",
         [&] {
             Child(canvas, "New", {0, 0}, {50, 50})->AddComponent<Image>();
         }},
        {"graphic destroyed",
         [&] {
             Destroy(canvas->GetTransform()->Find("New")->GetGameObject());
             // No frame is stepped in this test, so pending destruction is carried out by hand
             // before the watch looks again.
             World::ProcessDestruction();
         }},
        {"second canvas",
         [&] {
             auto* top = GameObject::Create("Top", true);
             // Starts at -5 so that the next case has an order to change, to 5.
             top->AddComponent<Canvas>()->sortingOrder = -5;
             top->AddComponent<CanvasScaler>();
             Child(top, "Cover", {0, 0}, {100, 100})->AddComponent<Image>();
         }},
        {"canvas order",
         [&] {
             for (GameObject* root : World::ActiveScene()->GetRootGameObjects())
                 if (root->name == "Top") root->GetComponent<Canvas>()->sortingOrder = 5;
         }},
    };
    // Takes the first record and proves the scene quiet, so that each later true comes from its
    // own case.
    ASSERT_TRUE(Changed());
    ASSERT_FALSE(Changed());
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(Changed()) << c.what;
        EXPECT_FALSE(Changed()) << c.what << " shows once";
    }
    // The scene is untouched here; only the width differs, 600 after 540.
    EXPECT_TRUE(watch.Changed(600, 960, BLACK)) << "another target size";
    EXPECT_TRUE(watch.Changed(600, 960, {0.1f, 0.1f, 0.1f, 1})) << "another clear colour";
    EXPECT_FALSE(watch.Changed(600, 960, {0.1f, 0.1f, 0.1f, 1}));
}

TEST_F(FrameWatchTest, InvalidatingOrMarkingDrawsAnUnchangedPicture) {
    ASSERT_TRUE(Changed());
    watch.Invalidate();
    EXPECT_TRUE(Changed());
    EXPECT_FALSE(Changed());

    // From here on only the mark in Loop is tested; the watch is not asked.
    EXPECT_FALSE(Loop::IsDirty());
    Loop::MarkDirty();
    Loop::Step(3);
    EXPECT_TRUE(Loop::IsDirty()) << "a mark stays until the drawing clears it";
    Loop::ClearDirty();
    EXPECT_FALSE(Loop::IsDirty());
}

TEST_F(FrameWatchTest, ATweenChangesEveryFrameWhileItMovesAndNotDuringItsDelay) {
    Frames(1);
    // The frame counts below fit 60 frames a second: 0.25 s of delay is 15 frames and 0.5 s of
    // movement is 30.
    TweenHandle move = AnchorPosTo(tile->GetAnchoredRect(), {100, 100}, 0.5f).SetDelay(0.25f);
    std::vector<bool> frames = Frames(15);  // the delay
    EXPECT_EQ(Count(frames), 0);
    EXPECT_TRUE(move.IsActive());
    frames = Frames(30);  // the move
    EXPECT_EQ(Count(frames), 30);
    frames = Frames(30);
    EXPECT_FALSE(move.IsActive());
    EXPECT_LE(Count(frames), 1) << "at most the frame of the exact end value";
    EXPECT_EQ(Count(Frames(30)), 0);
}

TEST_F(FrameWatchTest, AWaitingTaskChangesThePictureOnlyWhenItWakes) {
    Frames(1);
    auto* owner = tile->AddComponent<SecondsLabel>();  // no Text here: it only owns the task
    // The pointers are passed as parameters because a coroutine keeps its parameters in its own
    // frame, while lambda captures would die with the temporary lambda at the first wait.
    owner->StartTask([](Image* image, Text* label) -> Routine {
        co_await WaitSeconds{0.5};
        image->color = {0, 1, 0, 1};
        co_await WaitSeconds{0.5};
        label->text = "Go";
    }(image, label));
    // 70 frames are about 1.17 s, enough for both waits, which end at 0.5 s and 1 s.
    std::vector<bool> frames = Frames(70);
    EXPECT_EQ(Count(frames), 2);
    // Half a second is 30 frames, so the change falls on index 29 or, with rounding of the summed
    // time, on 30.
    EXPECT_TRUE(frames[29] || frames[30]) << "the colour at half a second";
}

TEST_F(FrameWatchTest, ALabelRewrittenEveryFrameChangesOncePerSecond) {
    label->GetGameObject()->AddComponent<SecondsLabel>();
    Frames(1);
    // 180 frames are three seconds and cross three whole-second boundaries, wherever in a second
    // the count starts.
    EXPECT_EQ(Count(Frames(180)), 3);
}

TEST_F(FrameWatchTest, AnAnimatorSwitchingStatesChangesThePictureOnce) {
    auto* animator = panel->AddComponent<Animator>();
    animator->AddParameter("State", 0, {{0, {"Tile"}}, {1, {"Other"}}});
    // Lets the animator settle in state 0 and uses up the first drawn frame.
    Frames(1);
    EXPECT_EQ(Count(Frames(10)), 0);
    animator->SetInteger("State", 1);
    // The switch from Tile to Other has to land within a single frame; spread over two, it would
    // count twice.
    EXPECT_EQ(Count(Frames(10)), 1);
    EXPECT_FALSE(tile->ActiveSelf());
}

}  // namespace
