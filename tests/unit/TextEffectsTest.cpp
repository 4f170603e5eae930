// Outlines and soft shadows of labels, checked pixel by pixel on offscreen
// pictures: white text on the black clear colour, half a pixel per canvas unit.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "DrawingFixture.h"
#include "engine/Json.h"
#include "engine/Template.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

// Alpha is left out, as the pictures are judged by colour on black. Max is the brightest channel,
// so it is above 0 for ink of any colour.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int Max() const { return std::max({r, g, b}); }
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Shot = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Reads four bytes, so the surface must have 32 bits a pixel. Nothing checks the position: callers
// stay inside the picture, also when they look 10 pixels up and left, because X0 is 20 and Y0 is
// 380.
Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r, g, b};
}

// Each channel may differ by the tolerance itself but no more, which absorbs rounding in blending.
bool Near(Rgb p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

// The label's rectangle on the 540 x 960 picture: 1000 x 400 units around the centre.
constexpr int X0 = 20, X1 = 520, Y0 = 380, Y1 = 580;

class TextEffectsTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test draws without
        // fonts.
        ASSERT_TRUE(Fonts::EnsureReady());
    }

    // A canvas with one centred label built from a template's Text fields.
    Text* Label(const std::string& fields) {
        Json text;
        // The function returns a value, so the fatal ASSERT macros cannot be used in it; failures
        // are noted and a missing canvas gives null, which callers check.
        EXPECT_TRUE(ParseJson(fields, text)) << fields;
        // The type is added after parsing, so callers pass only the text fields.
        text["type"] = "Text";
        Json description = Json::object();
        description["name"] = "Canvas";
        description["rect"] = Json::object();
        description["components"] =
            Json::array({Json{{"type", "Canvas"}}, Json{{"type", "CanvasScaler"}}});
        Json child = Json::object();
        child["name"] = "Label";
        // At half a pixel a unit, 1000 x 400 units cover 500 x 200 pixels around (270, 480), the
        // area between X0, X1, Y0 and Y1.
        child["rect"] = Json{{"size", Json::array({1000, 400})}};
        child["components"] = Json::array({text});
        description["children"] = Json::array({child});
        GameObject* canvas = BuildFromTemplate(description);
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return nullptr;
        Loop::Step(1);
        return canvas->GetTransform()->Find("Label")->GetGameObject()->GetComponent<Text>();
    }

    static Shot Draw() {
        SDL_Surface* s = Renderer::DrawOffscreen(540, 960);
        EXPECT_NE(s, nullptr);
        // When the variable is set, every picture is also saved as a PNG for looking at; its value
        // is the path's beginning, followed by a number that counts on through the whole run.
        if (const char* dump = std::getenv("PAIRLINK_DUMP_TEXT_EFFECTS"); dump && s) {
            static int n = 0;
            IMG_SavePNG(s, (std::string(dump) + std::to_string(n++) + ".png").c_str());
        }
        // The caller gets its own copy, so two shots can be compared after the second drawing, and
        // freeing one leaves the renderer's surface alone.
        return Shot(s ? SDL_DuplicateSurface(s) : nullptr);
    }

    // True when some pixel of `plain` within `radius` of (x, y) passes the test.
    static bool Within(SDL_Surface* plain, int x, int y, float radius,
                       const std::function<bool(Rgb)>& test) {
        const int reach = static_cast<int>(std::ceil(radius));
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                // The loops cover a square and this cuts it to a disc. With radius 5.5 the reach
                // is 6: offset (5, 2) gives 29, within 30.25, while (4, 4) gives 32 and is
                // skipped.
                if (static_cast<float>(dx * dx + dy * dy) > radius * radius) continue;
                const int px = x + dx, py = y + dy;
                // Positions off the picture are skipped, so a search may start near an edge.
                if (px < 0 || py < 0 || px >= plain->w || py >= plain->h) continue;
                if (test(PixelAt(plain, px, py))) return true;
            }
        return false;
    }
};

// Solid means fully covered by a glyph and Inked means touched at all. Pixels in between are
// smoothed edges where colours mix, so most checks leave them out.
bool Solid(Rgb p) {
    return p.r >= 250 && p.g >= 250 && p.b >= 250;
}
bool Inked(Rgb p) {
    return p.Max() > 0;
}

// Without outline or shadow the label is the font's own picture of the text,
// placed where the alignment puts it; switched-off effects change nothing.
TEST_F(TextEffectsTest, DefaultsDrawTheGlyphsAlone) {
    Text* label = Label(R"({"text": "Hi 中文", "fontSize": 120, "wrap": false})");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->HasOutline());
    EXPECT_FALSE(label->HasShadow());
    Shot plain = Draw();
    ASSERT_TRUE(plain);

    TextStyle style;
    // Font size 120 in canvas units is 60 pixels at this scale.
    style.pixelSize = 60;
    Shot glyphs(Fonts::Render(label->text, style));
    ASSERT_TRUE(glyphs);
    // The glyph picture is centred on (270, 480) and snapped to whole pixels: a width of 101 gives
    // 219.5, rounded to 220.
    const int left = static_cast<int>(std::round(270 - glyphs->w / 2.0));
    const int top = static_cast<int>(std::round(480 - glyphs->h / 2.0));
    int mismatched = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            // Outside the glyph picture the expected value stays 0, so stray ink counts as a
            // mismatch too.
            int expected = 0;
            const int gx = x - left, gy = y - top;
            if (gx >= 0 && gy >= 0 && gx < glyphs->w && gy < glyphs->h) {
                Uint32 v = 0;
                std::memcpy(&v, static_cast<Uint8*>(glyphs->pixels) + gy * glyphs->pitch + gx * 4,
                            4);
                expected = static_cast<int>(v >> 24);  // white over black: the coverage
            }
            if (!Near(PixelAt(plain.get(), x, y), expected, expected, expected, 2)) ++mismatched;
        }
    EXPECT_EQ(mismatched, 0);

    // Colours and offsets alone draw nothing while width and alpha are zero.
    label->outlineColor = {1, 0, 0, 1};
    label->outlineWidth = 0;
    label->shadowColor = {0, 0, 1, 0};
    label->shadowOffset = {30, -30};
    Shot off = Draw();
    // The two drawings are compared exactly, without a tolerance, since effects that are off must
    // not change even the rounding.
    int changed = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            Rgb a = PixelAt(plain.get(), x, y), b = PixelAt(off.get(), x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++changed;
        }
    EXPECT_EQ(changed, 0);
}

// An 8-unit (4-pixel) red outline: red right outside every glyph, the glyphs
// untouched on top, and nothing further out than the width.
TEST_F(TextEffectsTest, OutlineRingsTheGlyphsJustOutside) {
    Text* label = Label(R"({"text": "中A", "fontSize": 200, "wrap": false,
                            "outlineColor": "#FF0000"})");
    ASSERT_NE(label, nullptr);
    Shot plain = Draw();
    // The template set the colour but no width, so the first picture has no outline; the width
    // alone turns it on.
    label->outlineWidth = 8;
    Shot outlined = Draw();
    ASSERT_TRUE(plain && outlined);

    int ring = 0, wrongRing = 0, wrongGlyph = 0, tooFar = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            const Rgb before = PixelAt(plain.get(), x, y), after = PixelAt(outlined.get(), x, y);
            // The outline is drawn beneath the text, so fully covered pixels must remain white.
            if (Solid(before)) {
                if (!Near(after, 255, 255, 255, 6)) ++wrongGlyph;
                continue;
            }
            // Empty pixels at most 2 away from a solid one lie well inside the 4-pixel outline and
            // must be pure red, with no smoothed edge to allow for.
            if (!Inked(before) && Within(plain.get(), x, y, 2, Solid)) {
                ++ring;
                if (!Near(after, 255, 0, 0, 8)) ++wrongRing;
            }
            // The limit is the 4 pixels of width plus 1.5 for smoothed edges; traces up to 8 are
            // ignored.
            if (after.Max() > 8 && !Within(plain.get(), x, y, 5.5f, Inked)) ++tooFar;
        }
    // Without a minimum count the zero checks below would also pass on a picture with no text.
    EXPECT_GT(ring, 200);
    EXPECT_EQ(wrongRing, 0);
    EXPECT_EQ(wrongGlyph, 0);
    EXPECT_EQ(tooFar, 0);
}

// Emoji keep their colours and get the outline around their shape too.
TEST_F(TextEffectsTest, OutlineGoesRoundEmoji) {
    // Whether such a font exists depends on the machine, so the test is skipped rather than
    // failed.
    if (!Fonts::HasEmojiFont()) GTEST_SKIP() << "no colour emoji font";
    Text* label = Label(R"({"text": "😀", "fontSize": 200, "wrap": false})");
    ASSERT_NE(label, nullptr);
    Shot plain = Draw();
    label->outlineColor = {1, 0, 0, 1};
    label->outlineWidth = 8;
    Shot outlined = Draw();
    // The emoji's leftmost column on its middle row, and two pixels left of it.
    int minX = X1;
    for (int x = X0; x < X1; ++x)
        if (Inked(PixelAt(plain.get(), x, 480))) {
            minX = x;
            break;
        }
    // minX keeps the value X1 when the row has no ink, so this catches an emoji that was not
    // drawn.
    ASSERT_LT(minX, X1);
    // Two pixels out is the middle of the 4-pixel outline, away from both of its edges.
    EXPECT_TRUE(Near(PixelAt(outlined.get(), minX - 2, 480), 255, 0, 0, 8));
    int colourful = 0;
    for (int x = X0; x < X1; ++x) {
        Rgb p = PixelAt(outlined.get(), x, 470);
        // Yellow is high in red and green and low in blue; the red outline fails the test on
        // green, so it is not counted.
        if (p.g > 120 && p.r > 120 && p.b < 80) ++colourful;  // the yellow face
    }
    EXPECT_GT(colourful, 20);
}

// A hard half-transparent blue shadow 20 units right and 20 down (10 pixels
// each on the picture): exactly the glyphs' shape, moved, under the glyphs.
TEST_F(TextEffectsTest, HardShadowIsTheGlyphsMoved) {
    Text* label = Label(R"({"text": "中A", "fontSize": 200, "wrap": false})");
    ASSERT_NE(label, nullptr);
    Shot plain = Draw();
    label->shadowColor = {0, 0, 1, 0.5f};
    // Canvas y points up, so a negative y moves the shadow down.
    label->shadowOffset = {20, -20};
    label->shadowSoftness = 0;
    Shot shadowed = Draw();
    ASSERT_TRUE(plain && shadowed);

    int shadow = 0, wrong = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            const Rgb here = PixelAt(plain.get(), x, y), after = PixelAt(shadowed.get(), x, y);
            // The shadow at (x, y) is cast by the glyph pixel 10 to the left and 10 above: (300,
            // 500) is compared with (290, 490).
            const Rgb source = PixelAt(plain.get(), x - 10, y - 10);
            if (Solid(here)) {
                if (!Near(after, 255, 255, 255, 6)) ++wrong;
            } else if (!Inked(here) && Solid(source)) {
                ++shadow;
                // Blue at half alpha over black is 255 * 0.5, about 128.
                if (!Near(after, 0, 0, 128, 6)) ++wrong;
            } else if (!Inked(here) && !Inked(source) && after.Max() > 3) {
                // Pixels where the glyph or the casting pixel is a smoothed edge reach none of the
                // three branches and are not judged.
                ++wrong;  // a shadow where nothing casts one
            }
        }
    EXPECT_GT(shadow, 200);
    EXPECT_EQ(wrong, 0);
}

// A soft shadow spreads past the moved shape, but no further than its radius.
TEST_F(TextEffectsTest, SoftShadowSpreadsWithinItsRadius) {
    Text* label = Label(R"({"text": "中A", "fontSize": 200, "wrap": false})");
    ASSERT_NE(label, nullptr);
    Shot plain = Draw();
    label->shadowColor = {0, 0, 1, 1};
    label->shadowOffset = {20, -20};
    label->shadowSoftness = 8;  // 4 pixels
    Shot soft = Draw();
    ASSERT_TRUE(plain && soft);

    int spread = 0, tooFar = 0, wrongGlyph = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            const Rgb here = PixelAt(plain.get(), x, y), after = PixelAt(soft.get(), x, y);
            if (Solid(here)) {
                if (!Near(after, 255, 255, 255, 6)) ++wrongGlyph;
                continue;
            }
            // Glyph pixels would mix with the shadow, and a blue of 2 or less counts as no shadow.
            if (Inked(here) || after.b <= 2) continue;
            // Blue where the moved glyph has no ink can only come from the softening; a hard
            // shadow would leave this count at zero.
            if (!Inked(PixelAt(plain.get(), x - 10, y - 10)) && after.b > 20) ++spread;
            // The search is around the pixel that casts the shadow, with the 4-pixel radius plus
            // 1.5 for smoothed edges.
            if (!Within(plain.get(), x - 10, y - 10, 5.5f, Inked)) ++tooFar;
        }
    EXPECT_GT(spread, 100);
    EXPECT_EQ(tooFar, 0);
    EXPECT_EQ(wrongGlyph, 0);
}

// Effects are part of the cached texture: redrawing or fading reuses it, a new
// outline makes another.
TEST_F(TextEffectsTest, LabelsWithEffectsAreRasterisedOnce) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    {
        // The inner block makes the Renderer go before the SDL renderer it draws with, and that
        // one is destroyed before the surface it draws to.
        Renderer renderer(sdl);
        // The screen is given the target's size, so the scene is laid out for the surface it is
        // drawn on.
        Screen::SetSize(270, 480);
        Text* label = Label(R"({"text": "99", "outlineWidth": 3, "shadowColor": "#3A241466"})");
        ASSERT_NE(label, nullptr);
        for (int i = 0; i < 5; ++i) renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 1);
        // Fading changes only the label's alpha, which is applied without making a new texture.
        label->color.a = 0.5f;
        renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 1);
        label->outlineColor = {1, 1, 0, 1};
        renderer.DrawScene();
        // The changed outline colour needs its own texture; the earlier one is still held, so the
        // count is 2.
        EXPECT_EQ(renderer.TextTextureCount(), 2);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(TextEffectsTest, TemplateFieldsSetOutlineAndShadow) {
    struct Case {
        const char* fields;
        Color outline;
        float width;
        Color shadow;
        Vector2 offset;
        float softness;
    };
    // Colours a template leaves out are compared with a fresh Text, while the default sizes and
    // offset are written out in the cases.
    const Text defaults;
    const Case cases[] = {
        {R"({})", defaults.outlineColor, 0, Color::Clear(), {0, -6}, 6},
        {R"({"outlineColor": "#E8681A", "outlineWidth": 8})",
         {0xE8 / 255.0f, 0x68 / 255.0f, 0x1A / 255.0f, 1},
         8,
         Color::Clear(),
         {0, -6},
         6},
        {R"({"shadowColor": [0.2, 0.1, 0.05, 0.4], "shadowOffset": [3, -5], "shadowSoftness": 2.5})",
         defaults.outlineColor,
         0,
         {0.2f, 0.1f, 0.05f, 0.4f},
         {3, -5},
         2.5f},
        // Negative sizes mean none.
        {R"({"outlineWidth": -2, "shadowSoftness": -1})",
         defaults.outlineColor,
         0,
         Color::Clear(),
         {0, -6},
         0},
    };
    for (const Case& c : cases) {
        // Every case builds another canvas of the same name; Label searches beneath the one it has
        // just built, so earlier labels do not get in the way.
        Text* label = Label(c.fields);
        ASSERT_NE(label, nullptr) << c.fields;
        // One step of an 8-bit channel is 1 / 255, about 0.004, so a tolerance of 0.001 still
        // catches a hex colour that is one step off.
        auto near = [](Color a, Color b) {
            return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f &&
                   std::fabs(a.b - b.b) < 1e-3f && std::fabs(a.a - b.a) < 1e-3f;
        };
        EXPECT_TRUE(near(label->outlineColor, c.outline)) << c.fields;
        EXPECT_FLOAT_EQ(label->outlineWidth, c.width) << c.fields;
        EXPECT_TRUE(near(label->shadowColor, c.shadow)) << c.fields;
        EXPECT_FLOAT_EQ(label->shadowOffset.x, c.offset.x) << c.fields;
        EXPECT_FLOAT_EQ(label->shadowOffset.y, c.offset.y) << c.fields;
        EXPECT_FLOAT_EQ(label->shadowSoftness, c.softness) << c.fields;
    }
}

}  // namespace
