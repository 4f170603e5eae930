// Redrawing only what changed: the region two frames differ in, and a target
// that keeps its pixels and is drawn only there, frame after frame, showing
// exactly what drawing all of it shows.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameUITestFixture.h"
#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/render/ChangedRegion.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Image.h"
#include "screens/GetGoldUI.h"

namespace {

using engine::ChangedRegion;
using engine::PixelRect;
using engine::RegionItem;

// Only the addresses matter: they stand in for the identity of a graphic, and the values are not
// read. Id takes 0 to 7.
int g_ids[8];
const void* Id(int n) {
    return &g_ids[n];
}

// Two frames as lists in drawing order, and the rectangles expected between them, which are
// compared by position and so must be listed in the order they are returned.
struct RegionCase {
    const char* name;
    std::vector<RegionItem> before;
    std::vector<RegionItem> after;
    std::vector<PixelRect> expected;
};

TEST(ChangedRegionTest, IsTheOldAndNewBoundsOfWhatChanged) {
    // Rectangles are given by their corners, not by width and height: a and its moved copy a2 join
    // to {10, 10, 24, 20}. Items 0 to 100 both ways fill the target used below.
    const PixelRect back{0, 0, 100, 100}, a{10, 10, 20, 20}, a2{14, 10, 24, 20};
    const PixelRect b{60, 60, 70, 70}, top{0, 0, 100, 30};
    // A change of identity, record or order counts as a change. Growth has two sources here: a 90
    // by 90 change, 8100 of 10000 pixels, becomes the whole target, and a change touching an item
    // flagged true takes in all of that item's bounds.
    const std::vector<RegionCase> cases = {
        {"nothing changed",
         {{Id(0), "bg", back}, {Id(1), "a", a}},
         {{Id(0), "bg", back}, {Id(1), "a", a}},
         {}},
        {"one moved",
         {{Id(0), "bg", back}, {Id(1), "a", a}, {Id(2), "b", b}},
         {{Id(0), "bg", back}, {Id(1), "a moved", a2}, {Id(2), "b", b}},
         {{10, 10, 24, 20}}},
        {"one removed",
         {{Id(0), "bg", back}, {Id(1), "a", a}, {Id(2), "b", b}},
         {{Id(0), "bg", back}, {Id(2), "b", b}},
         {a}},
        {"one added",
         {{Id(0), "bg", back}, {Id(2), "b", b}},
         {{Id(0), "bg", back}, {Id(1), "a", a}, {Id(2), "b", b}},
         {a}},
        {"two apart stay apart",
         {{Id(1), "a", a}, {Id(2), "b", b}},
         {{Id(1), "a'", a}, {Id(2), "b'", b}},
         {a, b}},
        // The overlay is drawn again inside the region, but adds nothing to it.
        {"under an overlay",
         {{Id(0), "bg", back}, {Id(1), "a", a}, {Id(3), "top", top}},
         {{Id(0), "bg", back}, {Id(1), "a moved", a2}, {Id(3), "top", top}},
         {{10, 10, 24, 20}}},
        {"the overlay's clip changed",
         {{Id(1), "a", a}, {Id(3), "top, clip 1", top}},
         {{Id(1), "a", a}, {Id(3), "top, clip 2", top}},
         {top}},
        {"moved in the drawing order",
         {{Id(1), "a", a}, {Id(2), "b", b}, {Id(4), "c", {15, 15, 65, 65}}},
         {{Id(2), "b", b}, {Id(1), "a", a}, {Id(4), "c", {15, 15, 65, 65}}},
         {b}},
        {"another graphic with the same record", {{Id(1), "a", a}}, {{Id(5), "a", a}}, {a}},
        {"cut to the target", {{Id(1), "a", {-10, 90, 10, 110}}}, {}, {{0, 90, 10, 100}}},
        {"most of the target", {{Id(0), "bg", back}}, {{Id(0), "bg'", {0, 0, 90, 90}}}, {back}},
        {"into a picture drawn whole",
         {{Id(1), "a", a}, {Id(6), "big", {0, 0, 50, 50}, true}},
         {{Id(1), "a'", a}, {Id(6), "big", {0, 0, 50, 50}, true}},
         {{0, 0, 50, 50}}},
        {"an empty graphic", {{Id(1), "hidden", {}}}, {{Id(1), "still hidden", {}}}, {}},
    };
    for (const RegionCase& c : cases) {
        std::vector<PixelRect> region = ChangedRegion(c.before, c.after, 100, 100);
        // Stops here on a different size, since the loop below indexes both lists with the same i.
        ASSERT_EQ(region.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < region.size(); ++i) EXPECT_EQ(region[i], c.expected[i]) << c.name;
    }
}

TEST(ChangedRegionTest, ManyRectanglesAreJoinedDownToTheLimit) {
    std::vector<PixelRect> rects;
    // Forty 4 by 4 squares, 16 pixels apart, in one row from x = 0 to 784.
    for (int i = 0; i < 40; ++i) rects.push_back({i * 20, 0, i * 20 + 4, 4});
    engine::MergeRects(rects, 1000, 1000, 8);
    ASSERT_LE(rects.size(), 8u);
    long long area = 0;
    for (const PixelRect& r : rects) area += r.Area();
    // One strip over all of them would be 784 * 4 = 3136, well below the limit of 8000, while the
    // whole target is 1000000.
    EXPECT_LT(area, 1000 * 8) << "joined into one strip, not the whole target";
    for (int i = 0; i < 40; ++i) {
        const PixelRect small{i * 20, 0, i * 20 + 4, 4};
        bool held = false;
        // A square counts as held only if a single rectangle contains all of it; being covered
        // piecewise by two would not do.
        for (const PixelRect& r : rects) held = held || r.Intersect(small) == small;
        EXPECT_TRUE(held) << i;
    }
}

}  // namespace

namespace gametest {
namespace {

constexpr int WIDTH = 270;
constexpr int HEIGHT = 480;

// A software target of its own, drawn frame after frame only where the watch
// saw a change, held against the whole scene drawn offscreen.
class RegionRedrawGameTest : public GameUITest {
  protected:
    // The screen gets the size of the surface, so that the layout, the kept target and the
    // offscreen picture agree pixel for pixel. The drawing system runs in the frame loop and
    // returns early when the watch sees no change, so such frames are neither counted nor
    // compared.
    void SetUp() override {
        GameUITest::SetUp();
        engine::Screen::SetSize(WIDTH, HEIGHT);
        surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<engine::Renderer>(sdl, surface);
        system = engine::Loop::AddSystem(engine::FrameSlot::DRAW, [this] {
            const bool changed = watch.Changed(WIDTH, HEIGHT, renderer->clearColor);
            if (!changed) return;
            const std::vector<PixelRect> region = renderer->DrawChanges(watch, false);
            // SDL may hold draw calls back in a batch; without the flush Compare could read pixels
            // that are not drawn yet.
            SDL_RenderFlush(sdl);
            long long area = 0;
            for (const PixelRect& r : region) area += r.Area();
            // The whole target is 270 * 480 = 129600 pixels: a smaller area counts as a partial
            // frame, exactly that many as a whole one.
            if (area > 0 && area < WIDTH * HEIGHT) ++partial;
            if (area == WIDTH * HEIGHT) ++wholeFrames;
            if (checkEveryFrame) Compare();
        });
    }
    void TearDown() override {
        // The system captures this and uses the renderer, so it goes first. Then the renderer, the
        // SDL renderer and the surface are released in the reverse order of their making.
        engine::Loop::RemoveSystem(system);
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        engine::Renderer::ReleaseOffscreen();
        GameUITest::TearDown();
    }
    // The kept target against the whole scene drawn now.
    void Compare() {
        SDL_Surface* whole = engine::Renderer::DrawOffscreen(WIDTH, HEIGHT);
        ASSERT_NE(whole, nullptr);
        int differ = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            // Rows are stepped by each surface's own pitch, which may be more than the 1080 bytes
            // of 270 pixels. Pixels are compared as four raw bytes, alpha included.
            const auto* a = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
            const auto* b = static_cast<const unsigned char*>(whole->pixels) + y * whole->pitch;
            for (int x = 0; x < WIDTH; ++x)
                if (std::memcmp(a + x * 4, b + x * 4, 4) != 0) ++differ;
        }
        ++compared;
        if (differ) ++framesDiffering;
        lastDiffering = differ;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    engine::FrameWatch watch;
    int system = 0;
    int partial = 0, wholeFrames = 0;
    // While this is off, frames are still drawn and counted, just not compared.
    bool checkEveryFrame = false;
    // framesDiffering counts frames with at least one wrong pixel; lastDiffering is the number of
    // wrong pixels in the latest comparison.
    int compared = 0, framesDiffering = 0, lastDiffering = 0;
};

TEST_F(RegionRedrawGameTest, FramesDrawnWhereTheyChangedEqualTheWholeSceneDrawn) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    // The first level: its hint blinks by itself. Then a removal's stars fly,
    // and the gold pop-up turns its rays over it all.
    Player().level = 1;
    // Set before the board opens, so its first drawn frames are compared too.
    checkEveryFrame = true;
    OpenBoard({{1, 2, 3}, {4, 5, 4}, {6, 7, 6}, {3, 2, 1}}, {.time = 90});
    // Over every tile a small picture turned half round and stretched, as the
    // hint's own line pieces are: the blinking hint beside it still draws
    // only its part.
    const std::shared_ptr<engine::Sprite> turned = iResourceManager::LoadSprite("board_line_r");
    ASSERT_NE(turned, nullptr);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            engine::Transform* cell = game->CellAt(i, j)->GetTransform();
            auto* go = engine::GameObject::Create("Turned", true);
            // Parented first, because the anchored position copied from the cell is relative to
            // that same parent.
            go->GetTransform()->SetParent(cell->GetParent(), false);
            go->GetAnchoredRect()->anchoredPosition =
                cell->GetGameObject()->GetAnchoredRect()->anchoredPosition;
            go->GetAnchoredRect()->sizeDelta = {180, 12};
            go->GetTransform()->SetLocalEulerAngles({0, 0, 180});
            go->AddComponent<engine::Image>()->sprite = turned;
        }
    Seconds(2);
    // The counters run from SetUp on, so the hint is judged by the difference over the next 1.5
    // seconds, after two seconds for the board to settle.
    const int wholeBeforeHint = wholeFrames, partialBeforeHint = partial;
    Seconds(1.5);
    const int wholeDuringHint = wholeFrames - wholeBeforeHint,
              partialHint = partial - partialBeforeHint;
    // Counted from 1, these are the two 6s of the third row, a matching pair.
    Tap(3, 1);
    Tap(3, 3);
    Seconds(0.8);
    checkEveryFrame = false;
    Seconds(0.5);
    // Holds all partial frames so far, the hint's included; the pop-up has to add more than 30 to
    // it.
    const int partialBefore = partial;
    auto popup = GetGoldUI::Create(100);
    checkEveryFrame = true;
    Seconds(1.5);
    checkEveryFrame = false;
    Seconds(1);
    // The target keeps its pixels between frames, so a mistake left behind during the uncompared
    // second would still show here.
    Compare();
    EXPECT_EQ(lastDiffering, 0) << "pixels of the last frame differ from the whole scene";
    EXPECT_EQ(framesDiffering, 0) << "of " << compared << " frames compared";
    // Guards the check above, which would also pass if no frame had been compared.
    EXPECT_GT(compared, 100);
    EXPECT_GT(partialHint, 30) << "the blinking hint drew only its part";
    EXPECT_EQ(wholeDuringHint, 0) << "frames of the blinking hint drawn whole";
    EXPECT_GT(partialBefore, 30) << "the blinking hint and the stars drew only their parts";
    EXPECT_GT(partial, partialBefore + 30) << "the rays drew only their part";
}

}  // namespace
}  // namespace gametest
