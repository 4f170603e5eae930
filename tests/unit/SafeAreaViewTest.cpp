/*
 * Canvases are built from JSON templates for many screen sizes, and the tests check how
 * `SafeAreaView` scales and places its areas and how wide or high the bars around them become. The
 * screen has to be set before the canvas is built, because the areas are fitted during the build,
 * while the bars get their sizes only at the end of a frame, after `Loop::Step`. Later changes of
 * screen size are picked up by stepping the loop again. The second fixture checks the same fit on
 * the real layers that `UIManager` creates.
 */
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FormsFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "services/SafeAreaView.h"
#include "ui/UIManager.h"

using engine::AnchoredRect;
using engine::Json;
using engine::Vector2;

namespace {

// In screen pixels, measured inwards from each edge. `Screen::SetSafeArea` takes a rectangle
// instead, so the test converts before passing them on.
struct Insets {
    float left, top, right, bottom;
};

// A root canvas matching the screen's width, two areas to fit and one mask
// area with its four bars, all built from a template like the game's.
Json FittedCanvas(const Json& extraFields = Json::object()) {
    // Extra fields are written over these, so a caller can replace a list such as `areas` as well
    // as add a new setting.
    Json view = {{"type", "SafeAreaView"}, {"areas", {"Area", "Second"}}, {"maskAreas", {"Mask"}}};
    for (const auto& [key, value] : extraFields.items()) view[key] = value;
    // Anchors on opposite corners with a size of zero make the rectangle exactly as large as its
    // parent.
    auto stretch = [] {
        return Json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}};
    };
    // Each bar is anchored along one edge of the mask with its pivot on that edge, so it has no
    // thickness at first and grows inwards. The left bar, for instance, spans the height from (0,
    // 0) to (0, 1) and widens to the right.
    auto bar = [](const char* name, Json anchorMin, Json anchorMax, Json pivot) {
        return Json{{"name", name},
                    {"rect",
                     {{"anchorMin", anchorMin},
                      {"anchorMax", anchorMax},
                      {"pivot", pivot},
                      {"size", {0, 0}}}}};
    };
    // `Second` starts as a 10 x 10 rectangle at (5, 5), unlike the stretched `Area`. Both must end
    // up the same, which shows that the fit overwrites anchors, size and position rather than
    // relying on the template's values.
    return Json{
        {"name", "Canvas"},
        {"rect", {{"size", {1080, 1920}}}},
        {"components",
         {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"letterbox", false}}, view}},
        {"children",
         {{{"name", "Area"}, {"rect", stretch()}},
          {{"name", "Second"}, {"rect", {{"size", {10, 10}}, {"pos", {5, 5}}}}},
          {{"name", "Mask"},
           {"rect", stretch()},
           {"children",
            {bar("Left", {0, 0}, {0, 1}, {0, 0.5}), bar("Right", {1, 0}, {1, 1}, {1, 0.5}),
             bar("Top", {0, 1}, {1, 1}, {0.5, 1}), bar("Bottom", {0, 0}, {1, 0}, {0.5, 0})}}}}}};
}

// `SafeAreaView` is registered before any template is built, so that its type name can be
// resolved. The screen is shared by the whole process, hence the reset both before and after each
// test.
class SafeAreaViewTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::ComponentRegistry::Register<SafeAreaView>();
        engine::Screen::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Screen::Reset();
    }

    engine::GameObject* Build(const Json& description = FittedCanvas()) {
        root = engine::BuildFromTemplate(description);
        return root;
    }
    // The path is relative to the root, as in `Mask/Top`, so `Build` must have run. The result is
    // null when the node is not found.
    AnchoredRect* Rect(const std::string& path) const {
        engine::Transform* t = root->GetTransform()->Find(path);
        return t ? t->GetGameObject()->GetAnchoredRect() : nullptr;
    }
    SafeAreaView* View() const { return root->GetComponent<SafeAreaView>(); }

    // Not deleted by the fixture. Each `Build` replaces it, so pointers obtained through `Rect`
    // should not be kept across a `World::Reset`.
    engine::GameObject* root = nullptr;
};

// Sizes, positions and bars are in canvas units, where the screen is 1080 wide; only the screen
// size and the insets are in pixels. On a 540-pixel screen one pixel is two units, so a top inset
// of 120 needs a bar of 240.
struct FitCase {
    const char* what;
    int width, height;
    std::optional<Insets> insets;  // pixels from the left, top, right, bottom edge
    float areaHeight, scale, posX, posY;
    float left, right, top, bottom;  // the mask's bars once the frame has ended
};

TEST_F(SafeAreaViewTest, FitsTheAreasAndSizesTheBarsForEachScreen) {
    // The height follows from the width-to-height ratio of the safe part. With insets of 80 and 40
    // on 1080x1920, 1800 units of height remain; 1080 / 1800 = 0.6 is above 0.5625, so the area is
    // 1920 high at scale 1800 / 1920 = 0.9375. Its centre moves by (40 - 80) / 2 = -20. Between
    // the two limits the height varies: 2106 remaining units give 0.513, and the area is 2106 high
    // at scale 1.
    const std::vector<FitCase> cases = {
        // ratio 0.5625 exactly: the reference area at scale 1
        {"9:16", 1080, 1920, std::nullopt, 1920, 1, 0, 0, 0, 0, 0, 0},
        {"9:16 at half the pixels", 540, 960, std::nullopt, 1920, 1, 0, 0, 0, 0, 0, 0},
        // wider than 0.5625: the shortest area, scaled down to the height
        {"3:4", 1080, 1440, std::nullopt, 1920, 0.75f, 0, 0, 0, 0, 0, 0},
        // ratio 0.5 exactly: the tallest area
        {"1:2", 1080, 2160, std::nullopt, 2160, 1, 0, 0, 0, 0, 0, 0},
        // taller than 0.5: the tallest area, the rest to the top and bottom bars
        {"9:19.5", 1080, 2340, std::nullopt, 2160, 1, 0, 0, 0, 0, 90, 90},
        // a notch and a home bar: the area is scaled to the safe height and sits
        // between them, the top and bottom bars cover exactly the insets
        {"9:16 with a notch", 1080, 1920, Insets{0, 80, 0, 40}, 1920, 0.9375f, 0, -20, 0, 0, 80,
         40},
        {"9:19.5 with a notch", 1080, 2340, Insets{0, 132, 0, 102}, 2106, 1, 0, -15, 0, 0, 132,
         102},
        {"9:19.5 with a deep notch", 1080, 2340, Insets{0, 300, 0, 0}, 2040, 1, 0, -150, 0, 0,
         300, 0},
        {"9:16 with insets on all four sides", 1080, 1920, Insets{60, 120, 0, 60}, 1920, 0.90625f,
         30, -30, 0, 0, 120, 60},
        {"9:16 at half the pixels with a notch", 540, 960, Insets{0, 120, 0, 60}, 1920, 0.8125f, 0,
         -60, 0, 0, 240, 120},
        // a side inset scales the area to the safe width and centres it there
        {"9:16 with a left inset", 1080, 1920, Insets{60, 0, 0, 0}, 1920.0f * 1080 / 1020,
         1020.0f / 1080, 30, 0, 0, 0, 0, 0},
        {"3:4 with both side insets", 1080, 1440, Insets{40, 0, 40, 0}, 1920, 0.75f, 0, 0, 0, 0, 0,
         0},
        {"9:19.5 with a right inset", 1080, 2340, Insets{0, 0, 90, 0}, 2160, 990.0f / 1080, -45, 0,
         0, 0, 180, 180},
        // a landscape window: the side bars cover what is wider than 2.2 x the height
        {"landscape", 2400, 1000, std::nullopt, 1920, 0.234375f, 0, 0, 45, 45, 0, 0},
        {"landscape with a left inset", 2400, 1000, Insets{240, 0, 0, 0}, 1920, 0.234375f, 54, 0,
         72, 18, 0, 0},
    };
    // For the landscape row, 1000 pixels are 1000 x 1080 / 2400 = 450 units. The visible width is
    // 2.2 x 450 = 990, which leaves 90 units for the side bars, 45 each. With the left inset the
    // two bars still add up to 90.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the canvas of the previous row before the screen changes under it.
        engine::World::Reset();
        engine::Screen::SetSize(c.width, c.height);
        if (c.insets) {
            const Insets& i = *c.insets;
            // The rectangle starts at the bottom left, so its y is the bottom inset. Insets of 60,
            // 120, 0, 60 on 1080x1920 become {60, 60, 1020, 1740}.
            engine::Screen::SetSafeArea(
                {i.left, i.bottom, c.width - i.left - i.right, c.height - i.top - i.bottom});
        } else {
            // Without this a row with no insets could inherit the rectangle of the row before.
            engine::Screen::ClearSafeArea();
        }
        Build();
        ASSERT_NE(View(), nullptr);
        // No frame has run yet, so these values show that the first fit belongs to the build. The
        // remembered size is in pixels, not canvas units.
        EXPECT_EQ(View()->lastWidth, c.width);
        EXPECT_EQ(View()->lastHeight, c.height);
        EXPECT_NEAR(View()->scale, c.scale, 1e-4);
        for (const char* path : {"Area", "Second"}) {
            SCOPED_TRACE(path);
            AnchoredRect* area = Rect(path);
            // Both anchors at the centre make `anchoredPosition` an offset from the middle of the
            // canvas, which is why it is zero when opposite insets are equal.
            EXPECT_EQ(area->anchorMin, (Vector2{0.5f, 0.5f}));
            EXPECT_EQ(area->anchorMax, (Vector2{0.5f, 0.5f}));
            EXPECT_NEAR(area->GetSize().x, 1080, 1e-3);
            EXPECT_NEAR(area->GetSize().y, c.areaHeight, 0.05);
            EXPECT_NEAR(area->GetLocalScale().x, c.scale, 1e-4);
            EXPECT_NEAR(area->GetLocalScale().y, c.scale, 1e-4);
            // The fit scales in the plane only; depth keeps its factor of 1.
            EXPECT_EQ(area->GetLocalScale().z, 1);
            EXPECT_NEAR(area->anchoredPosition.x, c.posX, 1e-3);
            EXPECT_NEAR(area->anchoredPosition.y, c.posY, 1e-3);
        }
        // The bars wait for the end of the frame.
        for (const char* bar : {"Mask/Left", "Mask/Right"}) EXPECT_EQ(Rect(bar)->GetSize().x, 0);
        for (const char* bar : {"Mask/Top", "Mask/Bottom"}) EXPECT_EQ(Rect(bar)->GetSize().y, 0);
        engine::Loop::Step(1);
        EXPECT_NEAR(Rect("Mask/Left")->GetSize().x, c.left, 0.05);
        EXPECT_NEAR(Rect("Mask/Right")->GetSize().x, c.right, 0.05);
        EXPECT_NEAR(Rect("Mask/Top")->GetSize().y, c.top, 0.05);
        EXPECT_NEAR(Rect("Mask/Bottom")->GetSize().y, c.bottom, 0.05);
        // Each bar keeps its other side: the full height or width of the mask.
        const Vector2 mask = Rect("Mask")->GetSize();
        EXPECT_NEAR(Rect("Mask/Left")->GetSize().y, mask.y, 1e-3);
        EXPECT_NEAR(Rect("Mask/Top")->GetSize().x, mask.x, 1e-3);
    }
}

TEST_F(SafeAreaViewTest, TemplateFieldsReplaceTheDefaults) {
    // The widest allowed ratio at 0.5: a 9:16 screen is too wide and scales down.
    engine::Screen::SetSize(1080, 1920);
    // The values differ from the defaults on purpose. `minRatio` is left out of the template, so
    // the check below shows that an omitted field keeps its default of 0.5.
    Build(FittedCanvas({{"matchWidth", 1000}, {"maxRatio", 0.5}, {"maxShowWidthRatio", 0.25}}));
    SafeAreaView* view = View();
    EXPECT_EQ(view->matchWidth, 1000);
    EXPECT_EQ(view->maxRatio, 0.5f);
    EXPECT_EQ(view->minRatio, 0.5f);
    EXPECT_EQ(view->maxShowWidthRatio, 0.25f);
    ASSERT_EQ(view->areas.size(), 2u);
    ASSERT_EQ(view->maskAreas.size(), 1u);
    // h = 1000 / 0.5625 = 1777.8 < 2000: scale 0.8889, height 2000.
    EXPECT_NEAR(view->scale, 1777.7778f / 2000, 1e-4);
    EXPECT_NEAR(Rect("Area")->GetSize().x, 1000, 1e-3);
    EXPECT_NEAR(Rect("Area")->GetSize().y, 2000, 1e-3);
    // The bars are measured in the canvas's own width of 1080, although the height they start from
    // is derived from `matchWidth`, here 1000.
    engine::Loop::Step(1);
    // Visible width 1777.8 x 0.25 = 444.4 of the canvas's 1080: 317.8 on each side.
    EXPECT_NEAR(Rect("Mask/Left")->GetSize().x, (1080 - 1777.7778f * 0.25f) / 2, 0.05);
    EXPECT_NEAR(Rect("Mask/Right")->GetSize().x, (1080 - 1777.7778f * 0.25f) / 2, 0.05);
}

TEST_F(SafeAreaViewTest, AnUnchangedScreenNeverRefits) {
    engine::Screen::SetSize(1080, 1920);
    // Capturing starts before the build, so the check below also covers the first fit, which must
    // not be reported as a change of resolution.
    engine::LogCapture log;
    Build();
    engine::Loop::Step(1);
    // Moved by hand: only a change of screen size puts it back.
    Rect("Area")->sizeDelta = {1, 1};
    // A height that no fit would produce on this screen, so any recalculation of the bars would
    // show.
    Rect("Mask/Top")->SetSize({1080, 7});
    engine::Loop::Step(5);
    EXPECT_EQ(Rect("Area")->sizeDelta, (Vector2{1, 1}));
    EXPECT_EQ(Rect("Mask/Top")->GetSize().y, 7);
    EXPECT_FALSE(log.Contains("Screen resolution changes to"));

    // The ratio falls to 0.46, below 0.5, so the area stops at 2160 and the remaining 180 units
    // are split into two bars of 90.
    engine::Screen::SetSize(1080, 2340);
    engine::Loop::Step(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "Screen resolution changes to: 1080x2340"));
    EXPECT_NEAR(Rect("Area")->GetSize().y, 2160, 1e-3);
    // The bars followed at the end of that same frame.
    EXPECT_NEAR(Rect("Mask/Top")->GetSize().y, 90, 0.05);
    EXPECT_EQ(View()->lastHeight, 2340);
    // Said once per change.
    engine::Loop::Step(5);
    // Counts over the whole capture, including the frames before the change.
    int said = 0;
    for (const auto& line : log.Lines())
        if (line.text.find("Screen resolution changes to") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
}

TEST_F(SafeAreaViewTest, WithoutAreasNeitherTheAreasNorTheBarsMove) {
    engine::Screen::SetSize(1080, 2340);
    // The empty list replaces the template's two areas, while the mask area stays listed.
    Json description = FittedCanvas({{"areas", Json::array()}});
    Build(description);
    EXPECT_TRUE(View()->areas.empty());
    EXPECT_EQ(View()->maskAreas.size(), 1u);
    const Vector2 second = Rect("Second")->GetSize();
    engine::Loop::Step(2);
    // Both screens are tall enough to need bars: with areas to fit they would be 90 high at 2340
    // and 170 at 2500. Heights of zero therefore show that the view leaves the mask alone when it
    // has no area.
    engine::Screen::SetSize(1080, 2500);
    engine::Loop::Step(2);
    EXPECT_EQ(Rect("Second")->GetSize(), second);
    EXPECT_EQ(Rect("Second")->anchoredPosition, (Vector2{5, 5}));
    EXPECT_EQ(Rect("Mask/Top")->GetSize().y, 0);
    EXPECT_EQ(Rect("Mask/Bottom")->GetSize().y, 0);
}

TEST_F(SafeAreaViewTest, BarWidthsNeverGoBelowZeroHeightsAreKeptAsComputed) {
    AnchoredRect* bar = engine::GameObject::Create("Bar", true)->GetAnchoredRect();
    // Starting from two different non-zero sides shows that each setter leaves the other side
    // untouched: width -12 gives 0 x 30, and height -8 gives 25 x -8.
    bar->SetSize({40, 30});
    SafeAreaView::SetWidth(bar, -12);
    EXPECT_EQ(bar->GetSize(), (Vector2{0, 30}));
    SafeAreaView::SetWidth(bar, 25);
    EXPECT_EQ(bar->GetSize(), (Vector2{25, 30}));
    SafeAreaView::SetHeight(bar, -8);
    EXPECT_EQ(bar->GetSize(), (Vector2{25, -8}));
}

TEST_F(SafeAreaViewTest, APathThatIsNoRectangleIsLeftOut) {
    engine::LogCapture log;
    Json description = FittedCanvas({{"areas", {"Area", "Plain", "Nope"}}});
    // This node exists but has no rectangle, whereas `Nope` does not exist at all. Either way the
    // view logs a warning with the path, skips the entry and goes on with the rest.
    description["children"].push_back({{"name", "Plain"}});
    Build(description);
    EXPECT_EQ(View()->areas.size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Plain"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Nope"));
}

// The forms' canvas fits its layers: on a 9:16 screen they cover the canvas as
// before, on a taller one they stop at 2:1 with the bars above and below.
class UICanvasSafeAreaTest : public formstest::FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        engine::ComponentRegistry::Register<SafeAreaView>();
    }
    void TearDown() override {
        FormsTest::TearDown();
        engine::Screen::Reset();
    }
    // Looks the node up below the manager's canvas and gives null when the canvas or the node is
    // not there, so callers can assert on it.
    static AnchoredRect* Node(const char* name) {
        engine::Transform* canvas = UIManagerTestPeer::CanvasTransform(*UIManager::GetInstance());
        engine::Transform* t = canvas ? canvas->Find(name) : nullptr;
        return t ? t->GetGameObject()->GetAnchoredRect() : nullptr;
    }
};

TEST_F(UICanvasSafeAreaTest, LayersFollowTheScreen) {
    struct Case {
        int width, height;
        float layerHeight, scale, bar;
    };
    // The last size is wider than 9:16: 960 pixels are 1440 units at a canvas width of 1080, and
    // 1440 / 1920 gives the scale of 0.75.
    for (const Case& c : {Case{540, 960, 1920, 1, 0}, Case{1080, 2340, 2160, 1, 90},
                          Case{720, 960, 1920, 0.75f, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The order matters: the old framework goes first, then the screen gets its size, and only
        // then is the manager requested, so its canvas is built for this case.
        ResetFramework();
        engine::Screen::SetSize(c.width, c.height);
        engine::LogCapture log;
        UIManager* manager = UIManager::GetInstance();
        ASSERT_NE(manager, nullptr);
        engine::Loop::Step(1);
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
        // A path that leads to no rectangle would be logged as a warning, so a count of zero also
        // shows that the view found its configured nodes.
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
        auto* scaler = UIManagerTestPeer::CanvasTransform(*manager)
                           ->GetGameObject()
                           ->GetComponent<engine::CanvasScaler>();
        ASSERT_NE(scaler, nullptr);
        // The scaler must not add bars of its own; the ones under `SafeMask` do that work.
        EXPECT_FALSE(scaler->letterbox);
        for (const char* layer :
             {"Normal", "Middle", "Fixed", "PopUp", "Novice", "Front", "BlockInput", "Waiting"}) {
            SCOPED_TRACE(layer);
            AnchoredRect* node = Node(layer);
            ASSERT_NE(node, nullptr);
            EXPECT_NEAR(node->GetSize().x, 1080, 1e-3);
            EXPECT_NEAR(node->GetSize().y, c.layerHeight, 0.05);
            EXPECT_NEAR(node->GetLocalScale().x, c.scale, 1e-4);
        }
        EXPECT_NEAR(Node("SafeMask")->Find("Top")->GetGameObject()->GetAnchoredRect()->GetSize().y,
                    c.bar, 0.05);
        EXPECT_NEAR(
            Node("SafeMask")->Find("Bottom")->GetGameObject()->GetAnchoredRect()->GetSize().y,
            c.bar, 0.05);
    }
}

}  // namespace
