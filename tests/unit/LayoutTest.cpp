/*
 * Checks where rectangles end up, from anchors and pivots in a parent's space, through the scaling
 * of a canvas, to window pixels and back. The tests build small trees of objects with the
 * fixture's helpers, set anchors, pivot, size and position, and compare the results with tables of
 * expected numbers. A new window size reaches the canvas through Loop::Step, so the tests that
 * resize step once before they read a layout. Canvas and world space have y up while window pixels
 * have y down, and the conversions between them are checked in both directions.
 */
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace {

class LayoutTest : public DrawingTest {
  protected:
    // A null parent leaves the new object at the top of its own tree, as the canvases and the
    // plain 200 x 100 parent need.
    static GameObject* Ui(const std::string& name, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, true);
        if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go;
    }
    // The scaler keeps its default settings. In a window of 540 x 960 they give a canvas of 1080 x
    // 1920 units at scale 0.5, which the expected world positions count on.
    static GameObject* ScaledCanvas() {
        auto* go = Ui("Canvas");
        go->AddComponent<Canvas>();
        go->AddComponent<CanvasScaler>();
        return go;
    }
};

// Compares x and y only, so a wrong z goes unnoticed here. The last argument names the table row
// in a failure message.
void ExpectVec(Vector3 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// The size is the anchor span times the parent's size plus sizeDelta, the rectangle starts at
// minus pivot times size, and the pivot sits at the anchor point plus anchoredPosition. In "bottom
// left corner" the anchor point is (-100, -50) from the parent's centred pivot, so (10, 5) gives
// (-90, -45). In "stretched with margins" 200 x 100 less 20 x 10 gives 180 x 90, starting at (-90,
// -45).
TEST_F(LayoutTest, AnchorsAndPivotsPlaceTheRectangle) {
    struct Case {
        const char* name;
        Vector2 parentPivot, anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect rect;              // in the child's own space
        Vector2 localPosition;  // of the pivot, in the parent's space
    };
    // The parent is 200 x 100.
    const std::vector<Case> cases{
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {50, 20},
         {0, 0},
         {-25, -10, 50, 20},
         {0, 0}},
        {"bottom left corner",
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0},
         {50, 20},
         {10, 5},
         {0, 0, 50, 20},
         {-90, -45}},
        {"top right corner",
         {0.5f, 0.5f},
         {1, 1},
         {1, 1},
         {1, 1},
         {40, 40},
         {-5, -5},
         {-40, -40, 40, 40},
         {95, 45}},
        {"stretched with margins",
         {0.5f, 0.5f},
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -10},
         {3, 4},
         {-90, -45, 180, 90},
         {3, 4}},
        {"top strip",
         {0.5f, 0.5f},
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 30},
         {0, 0},
         {-100, -30, 200, 30},
         {0, 50}},
        {"off-centre pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 0.75f},
         {40, 40},
         {7, 0},
         {-10, -30, 40, 40},
         {7, 0}},
        // A parent pivoted at its corner has its rectangle at 0..200, 0..100.
        {"parent pivot at its corner",
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 10},
         {0, 0},
         {-5, -5, 10, 10},
         {100, 50}},
        {"stretched under a corner pivot",
         {0, 0},
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0, 200, 100},
         {0, 0}},
    };
    for (const Case& c : cases) {
        World::Reset();
        auto* parent = Ui("parent");
        auto* prt = parent->GetAnchoredRect();
        // With no parent above it, this rectangle's size is its sizeDelta alone. Its pivot only
        // moves the origin of its space: with the pivot at (0, 0) its centre is at (100, 50)
        // instead of (0, 0).
        prt->sizeDelta = {200, 100};
        prt->pivot = c.parentPivot;
        auto* child = Ui("child", parent);
        auto* rt = child->GetAnchoredRect();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.anchoredPosition;
        EXPECT_EQ(rt->GetRect(), c.rect) << c.name;
        ExpectVec(rt->GetLocalPosition(), c.localPosition, c.name);
        // Setting the local position back gives the same anchored position.
        rt->SetLocalPosition(rt->GetLocalPosition());
        // The setter has to take the anchor point off again: in "top right corner" the local
        // position (95, 45) less the corner (100, 50) gives back (-5, -5).
        EXPECT_NEAR(rt->anchoredPosition.x, c.anchoredPosition.x, 1e-4) << c.name;
        EXPECT_NEAR(rt->anchoredPosition.y, c.anchoredPosition.y, 1e-4) << c.name;
    }
}

// In "centre, moved" the canvas centre is (270, 480), the offset (100, -200) halves to (50, -100),
// and 200 x 100 units become 100 x 50 pixels. The middle is then (320, 380), and the corners are
// (270, 355) and (370, 405).
TEST_F(LayoutTest, WorldCornersUnderAScaledCanvasAreWindowPixels) {
    // 540 x 960: half a pixel per unit, world space is the window with y up.
    auto* canvas = ScaledCanvas();
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, size, pos;
        Vector2 bottomLeft, topRight;  // world
    };
    const std::vector<Case> cases{
        {"whole canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {540, 960}},
        {"top left square", {0, 1}, {0, 1}, {0, 1}, {100, 100}, {0, 0}, {0, 910}, {50, 960}},
        {"centre, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {100, -200},
         {270, 355},
         {370, 405}},
    };
    // The children pile up under one canvas without a reset. That does no harm to the numbers, as
    // a rectangle is placed by its parent and not by its siblings.
    for (const Case& c : cases) {
        auto* child = Ui(c.name, canvas);
        auto* rt = child->GetAnchoredRect();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.size;
        rt->anchoredPosition = c.pos;
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        // The corners run clockwise from the bottom left: 0 is bottom left, 1 top left, 2 top
        // right.
        ExpectVec(corners[0], c.bottomLeft, c.name);
        ExpectVec(corners[2], c.topRight, c.name);
        // The top left corner is that window pixel (y down), both ways.
        const Canvas& root = *canvas->GetComponent<Canvas>();
        Vector2 pixel = CanvasScaler::WorldToPixel(root, corners[1]);
        EXPECT_NEAR(pixel.x, c.bottomLeft.x, 1e-3) << c.name;
        // The y axis turns over at the window height: a top edge at world y 405 is pixel row 960 -
        // 405 = 555.
        EXPECT_NEAR(pixel.y, 960 - c.topRight.y, 1e-3) << c.name;
        ExpectVec(CanvasScaler::PixelToWorld(root, pixel), corners[1].XY(), c.name);
    }
}

// Matching the width gives a scale of width / 1080 and a canvas height of height / scale, so 1200
// x 900 unboxed is 900 / (1200 / 1080) = 810 units tall. With letterboxing the height decides
// instead: 900 / 1920 = 0.46875, the viewport is 1080 * 0.46875 = 506.25 wide, and each bar is
// (1200 - 506.25) / 2 = 346.875.
TEST_F(LayoutTest, CanvasScalerMatchesWidthAndLetterboxesWideWindows) {
    struct Case {
        int width, height;
        bool letterbox;
        float scale;
        Vector2 canvasSize;
        Rect viewport;
    };
    const std::vector<Case> cases{
        {540, 960, true, 0.5f, {1080, 1920}, {0, 0, 540, 960}},
        {1080, 1920, true, 1, {1080, 1920}, {0, 0, 1080, 1920}},
        // Taller than 9:16: the canvas grows taller.
        {1080, 2340, true, 1, {1080, 2340}, {0, 0, 1080, 2340}},
        // Wider: the whole reference canvas fits the height, with bars at the sides.
        {1200, 900, true, 0.46875f, {1080, 1920}, {346.875f, 0, 506.25f, 900}},
        // Wider without letterboxing: the width still matches, the canvas gets shorter.
        {1200, 900, false, 1200.0f / 1080.0f, {1080, 810}, {0, 0, 1200, 900}},
    };
    // One canvas goes through all the sizes, so a layout left over from the previous window would
    // fail the next case.
    auto* canvas = ScaledCanvas();
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    auto* rt = canvas->GetAnchoredRect();
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 (c.letterbox ? "" : " unboxed");
        scaler->letterbox = c.letterbox;
        Screen::SetSize(c.width, c.height);
        Loop::Step(1);  // the scaler follows the window
        EXPECT_NEAR(rt->GetLocalScale().x, c.scale, 1e-5) << name;
        EXPECT_NEAR(rt->GetSize().x, c.canvasSize.x, 1e-2) << name;
        EXPECT_NEAR(rt->GetSize().y, c.canvasSize.y, 1e-2) << name;
        CanvasScaler::Layout layout = scaler->CurrentLayout();
        EXPECT_NEAR(layout.viewport.x, c.viewport.x, 1e-3) << name;
        EXPECT_NEAR(layout.viewport.width, c.viewport.width, 1e-3) << name;
        // Only a viewport narrower than the window counts as letterboxed, so the tall 1080 x 2340
        // window must report false although letterboxing is switched on.
        EXPECT_EQ(layout.letterboxed, c.viewport.width < static_cast<float>(c.width)) << name;

        // The window centre is the canvas origin; the canvas's top left corner
        // is the viewport's.
        Vector2 centre = scaler->ScreenToCanvas({c.width / 2.0f, c.height / 2.0f});
        EXPECT_NEAR(centre.x, 0, 1e-3) << name;
        EXPECT_NEAR(centre.y, 0, 1e-3) << name;
        // Canvas coordinates start in the middle with y up, hence minus half the width and plus
        // half the height. The expected row is 0 because the viewport fills the window's height in
        // all these cases.
        Vector2 corner = scaler->CanvasToScreen({-c.canvasSize.x / 2, c.canvasSize.y / 2});
        EXPECT_NEAR(corner.x, c.viewport.x, 1e-2) << name;
        EXPECT_NEAR(corner.y, 0, 1e-2) << name;
        // The driver's reference point (540, 960) is the window centre.
        Vector2 mid = Input::ReferenceToPixel({540, 960});
        EXPECT_NEAR(mid.x, c.width / 2.0f, 1e-2) << name;
        EXPECT_NEAR(mid.y, c.height / 2.0f, 1e-2) << name;
    }
}

// At 1200 x 900 the viewport runs from x 346.875 to 853.125, so the probes at 100 and 1100 fall
// into the bars although "Full" covers the whole canvas.
TEST_F(LayoutTest, PointerInTheLetterboxBarsMissesTheCanvas) {
    auto* canvas = ScaledCanvas();
    auto* full = Ui("Full", canvas);
    full->GetAnchoredRect()->anchorMin = {0, 0};
    full->GetAnchoredRect()->anchorMax = {1, 1};
    full->GetAnchoredRect()->sizeDelta = {0, 0};
    full->AddComponent<Image>();
    // Added after "Full", this image lies over it, so the raycast must return it wherever the two
    // overlap.
    auto* corner = Ui("Corner", canvas);
    corner->GetAnchoredRect()->anchorMin = corner->GetAnchoredRect()->anchorMax = {0, 1};
    corner->GetAnchoredRect()->pivot = {0, 1};
    corner->AddComponent<Image>();

    Screen::SetSize(1200, 900);
    Loop::Step(1);
    auto hit = [](Vector2 pixel) {
        // A miss comes back as a null Graphic, which is turned into a word so that both outcomes
        // compare as strings.
        Graphic* g = EventSystem::Raycast(pixel);
        return g ? g->GetName() : std::string("nothing");
    };
    EXPECT_EQ(hit({600, 450}), "Full");
    EXPECT_EQ(hit({100, 450}), "nothing");   // left bar
    EXPECT_EQ(hit({1100, 450}), "nothing");  // right bar
    // 100 units square at the canvas's top left: 46.9 pixels from the viewport corner.
    EXPECT_EQ(hit({350, 5}), "Corner");
    // The square ends at 346.875 + 46.875 = 393.75, so x 350 is inside it and x 400 is just past
    // it.
    EXPECT_EQ(hit({350 + 50, 5}), "Full");
}

}  // namespace
