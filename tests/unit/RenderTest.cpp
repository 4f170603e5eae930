#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "app/DemoScreen.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/SortingGroup.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

class RenderTest : public DrawingTest {
  protected:
    static GameObject* MakeCanvas(const std::string& name, int order, bool scaled = true) {
        auto* go = GameObject::Create(name, true);
        go->AddComponent<Canvas>()->sortingOrder = order;
        if (scaled) go->AddComponent<CanvasScaler>();
        return go;
    }
    // A child rectangle anchored at the parent's centre.
    static GameObject* Child(GameObject* parent, const std::string& name, Vector2 pos = {},
                             Vector2 size = {100, 100}) {
        auto* go = GameObject::Create(name, true);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        go->GetAnchoredRect()->anchoredPosition = pos;
        go->GetAnchoredRect()->sizeDelta = size;
        return go;
    }
    static Image* AddImage(GameObject* go, Color color) {
        auto* image = go->AddComponent<Image>();
        image->color = color;
        return image;
    }
    static std::vector<std::string> DrawOrderNames() {
        std::vector<std::string> names;
        for (Graphic* g : Canvas::CollectGraphicsInDrawOrder()) names.push_back(g->GetName());
        return names;
    }
};

struct Rgba {
    int r, g, b, a;
};

Rgba PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

#define EXPECT_RGB_NEAR(actual, er, eg, eb) \
    do {                                    \
        Rgba px_ = (actual);                \
        EXPECT_NEAR(px_.r, er, 4);          \
        EXPECT_NEAR(px_.g, eg, 4);          \
        EXPECT_NEAR(px_.b, eb, 4);          \
    } while (0)

// ---------------------------------------------------------------- draw order

TEST_F(RenderTest, CanvasesDrawBySortingOrderThenHierarchyWithNestedOverrides) {
    auto* high = MakeCanvas("High", 5);
    AddImage(Child(high, "a"), Color::White());

    auto* main = MakeCanvas("Main", 0);
    AddImage(main, Color::White());
    AddImage(Child(main, "b1"), Color::White());
    // A nested canvas that overrides sorting draws at its own order...
    auto* popup = Child(main, "Popup");
    popup->AddComponent<Canvas>()->sortingOrder = 10;
    popup->GetComponent<Canvas>()->overrideSorting = true;
    AddImage(Child(popup, "c"), Color::White());
    // ...one that does not draws in place.
    auto* inline_ = Child(main, "Inline");
    inline_->AddComponent<Canvas>()->sortingOrder = 99;
    AddImage(Child(inline_, "d"), Color::White());
    AddImage(Child(main, "b2"), Color::White());
    // A sorting group below the loose graphics (order 0) moves before them as a unit.
    auto* group = Child(main, "Group");
    group->AddComponent<SortingGroup>()->sortingOrder = -1;
    AddImage(group, Color::White());
    AddImage(Child(group, "g"), Color::White());

    // Same order as Main: later in the hierarchy, so drawn after it.
    auto* same = MakeCanvas("Same", 0);
    AddImage(Child(same, "e"), Color::White());
    // Nothing inactive or disabled takes part.
    Child(same, "hidden")->AddComponent<Image>();
    same->GetTransform()->Find("hidden")->GetGameObject()->SetActive(false);
    AddImage(Child(same, "off"), Color::White())->SetEnabled(false);

    const std::vector<std::string> expected{"Group", "g", "Main", "b1", "d", "b2", "e", "a", "c"};
    EXPECT_EQ(DrawOrderNames(), expected);
    EXPECT_EQ(popup->GetComponent<Canvas>()->EffectiveSortingOrder(), 10);
    EXPECT_EQ(inline_->GetComponent<Canvas>()->EffectiveSortingOrder(), 0);

    // Raising the group above the loose graphics puts it last in its canvas.
    group->GetComponent<SortingGroup>()->sortingOrder = 1;
    const std::vector<std::string> raised{"Main", "b1", "d", "b2", "Group", "g", "e", "a", "c"};
    EXPECT_EQ(DrawOrderNames(), raised);
}

// ---------------------------------------------------------------- pixels

// A 30 x 30 picture: a 10-pixel yellow frame around a cyan centre.
std::shared_ptr<Sprite> FramedSprite() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
            Uint32 v = frame ? SDL_MapRGBA(s->format, 255, 255, 0, 255)
                             : SDL_MapRGBA(s->format, 0, 255, 255, 255);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    auto sprite = Sprite::FromSurface(s, "test/framed");
    SDL_FreeSurface(s);
    for (float& b : sprite->border) b = 10;
    return sprite;
}

TEST_F(RenderTest, ScreenshotShowsImagesFillsGroupsSlicesRotationAndText) {
    ASSERT_TRUE(Fonts::EnsureReady());
    // 540 x 960 window: half a pixel per canvas unit; canvas (0, 0) is pixel (270, 480).
    auto* canvas = MakeCanvas("Canvas", 0);

    // A red square at the left edge, centred 600 units up: pixels x 20..120, y 130..230.
    auto* red = Child(canvas, "Red", {40, 600}, {200, 200});
    red->GetAnchoredRect()->anchorMin = red->GetAnchoredRect()->anchorMax = {0, 0.5f};
    red->GetAnchoredRect()->pivot = {0, 0.5f};
    AddImage(red, {1, 0, 0, 1});

    // A green bar filled half from the left: pixels x 70..270 of 70..470, y 305..355.
    auto* bar = AddImage(Child(canvas, "Bar", {0, 300}, {800, 100}), {0, 1, 0, 1});
    bar->type = Image::ImageType::FILLED;
    bar->fillMethod = Image::FillMethod::HORIZONTAL;
    bar->fillAmount = 0.5f;

    // Blue at half opacity over red: pixels around (270, 480).
    auto* under = Child(canvas, "Under", {0, 0}, {300, 300});
    AddImage(under, {1, 0, 0, 1});
    auto* group = Child(under, "Group", {0, 0}, {300, 300});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(Child(group, "Blue", {0, 0}, {300, 300}), {0, 0, 1, 1});

    // Nine slices: 10-unit (5-pixel) yellow borders around cyan, 200 x 100 pixels at (270, 630).
    auto* sliced = AddImage(Child(canvas, "Sliced", {0, -300}, {400, 200}), Color::White());
    sliced->sprite = FramedSprite();
    sliced->type = Image::ImageType::SLICED;

    // A bar turned a quarter: 20 x 200 pixels standing at (470, 480).
    auto* turned = Child(canvas, "Turned", {400, 0}, {400, 40});
    turned->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    AddImage(turned, {1, 0, 1, 1});

    // A quarter of a radial fill from the top, clockwise: the upper right of (95, 630).
    auto* radial = AddImage(Child(canvas, "Radial", {-350, -300}, {200, 200}), {1, 1, 1, 1});
    radial->type = Image::ImageType::FILLED;
    radial->fillMethod = Image::FillMethod::RADIAL360;
    radial->fillOrigin = 2;
    radial->fillAmount = 0.25f;

    // A label, 300 x 60 pixels at (270, 830).
    auto* label = Child(canvas, "Label", {0, -700}, {600, 120})->AddComponent<Text>();
    label->text = "Hi 你好 😀";
    label->fontSize = 80;

    Loop::Step(1);
    SDL_Surface* shot = Renderer::DrawOffscreen(540, 960);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 540);
    ASSERT_EQ(shot->h, 960);
    if (const char* dump = std::getenv("PAIRLINK_DUMP_SCREENSHOT")) IMG_SavePNG(shot, dump);

    EXPECT_RGB_NEAR(PixelAt(shot, 70, 180), 255, 0, 0);
    EXPECT_RGB_NEAR(PixelAt(shot, 10, 180), 0, 0, 0);  // left of it: background
    EXPECT_RGB_NEAR(PixelAt(shot, 120 - 3, 180), 255, 0, 0);

    EXPECT_RGB_NEAR(PixelAt(shot, 100, 330), 0, 255, 0);
    EXPECT_RGB_NEAR(PixelAt(shot, 260, 330), 0, 255, 0);
    EXPECT_RGB_NEAR(PixelAt(shot, 290, 330), 0, 0, 0);  // past the fill
    EXPECT_RGB_NEAR(PixelAt(shot, 440, 330), 0, 0, 0);

    EXPECT_RGB_NEAR(PixelAt(shot, 270, 480), 128, 0, 128);

    EXPECT_RGB_NEAR(PixelAt(shot, 172, 582), 255, 255, 0);  // corner
    EXPECT_RGB_NEAR(PixelAt(shot, 270, 630), 0, 255, 255);  // centre
    // 12 pixels in from the corner: past the 5-pixel border, so no longer the
    // frame (a stretched picture would still show yellow here).
    EXPECT_RGB_NEAR(PixelAt(shot, 182, 592), 0, 255, 255);

    EXPECT_RGB_NEAR(PixelAt(shot, 470, 400), 255, 0, 255);
    EXPECT_RGB_NEAR(PixelAt(shot, 520, 480), 0, 0, 0);  // would be covered unturned

    EXPECT_RGB_NEAR(PixelAt(shot, 120, 605), 255, 255, 255);  // upper right quarter
    EXPECT_RGB_NEAR(PixelAt(shot, 70, 605), 0, 0, 0);         // upper left
    EXPECT_RGB_NEAR(PixelAt(shot, 120, 655), 0, 0, 0);        // lower right

    int inked = 0, colourful = 0;
    for (int y = 800; y < 860; ++y)
        for (int x = 120; x < 420; ++x) {
            Rgba p = PixelAt(shot, x, y);
            if (p.r > 64 || p.g > 64 || p.b > 64) ++inked;
            // The emoji keeps its own colours (a white label would only give greys).
            if (std::abs(p.r - p.b) > 60) ++colourful;
        }
    EXPECT_GT(inked, 200);
    if (Fonts::HasEmojiFont()) {
        EXPECT_GT(colourful, 20);
    }
}

TEST_F(RenderTest, LetterboxedCanvasStaysInsideItsViewportAndScreenshotWritesPng) {
    // 1200 x 900: the 1080 x 1920 canvas is 506.25 pixels wide in the middle.
    auto* canvas = MakeCanvas("Canvas", 0);
    auto* full = Child(canvas, "Full", {}, {0, 0});
    full->GetAnchoredRect()->anchorMin = {0, 0};
    full->GetAnchoredRect()->anchorMax = {1, 1};
    AddImage(full, {0, 0, 1, 1});
    // Wider than the canvas: only the part over the canvas shows.
    AddImage(Child(canvas, "Wide", {0, -800}, {4000, 100}), {1, 1, 0, 1});

    SDL_Surface* shot = Renderer::DrawOffscreen(1200, 900);
    ASSERT_NE(shot, nullptr);
    EXPECT_RGB_NEAR(PixelAt(shot, 600, 450), 0, 0, 255);
    EXPECT_RGB_NEAR(PixelAt(shot, 350, 450), 0, 0, 255);
    EXPECT_RGB_NEAR(PixelAt(shot, 340, 450), 0, 0, 0);  // bar
    EXPECT_RGB_NEAR(PixelAt(shot, 860, 450), 0, 0, 0);  // bar
    EXPECT_RGB_NEAR(PixelAt(shot, 600, 825), 255, 255, 0);
    EXPECT_RGB_NEAR(PixelAt(shot, 100, 825), 0, 0, 0);
    // Drawing at another size leaves the screen (and the canvas) as they were.
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_FLOAT_EQ(canvas->GetTransform()->GetLocalScale().x, 0.5f);

    const std::string file =
        (std::filesystem::temp_directory_path() / "pairlink_render_test.png").string();
    std::filesystem::remove(file);
    ASSERT_TRUE(Renderer::Screenshot(file, 270, 480));
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 270);
    EXPECT_EQ(back->h, 480);
    SDL_FreeSurface(back);
    std::filesystem::remove(file);

    LogCapture log;
    Log::SetEchoToStderr(false);
    EXPECT_FALSE(Renderer::Screenshot("/nonexistent-dir/x.png", 10, 10));
    Log::SetEchoToStderr(true);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "/nonexistent-dir/x.png"));
}

TEST_F(RenderTest, TextTexturesAreCachedAndLetGoWhenUnused) {
    ASSERT_TRUE(Fonts::EnsureReady());
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    {
        Renderer renderer(sdl);
        auto* canvas = MakeCanvas("Canvas", 0);
        auto* label = Child(canvas, "Label", {}, {800, 200})->AddComponent<Text>();
        label->text = "123";
        Screen::SetSize(270, 480);
        for (int i = 0; i < 5; ++i) renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 1);
        // Fading keeps the texture; a new text makes another.
        label->color.a = 0.5f;
        renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 1);
        label->text = "124";
        renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 2);
        for (int i = 0; i < Renderer::TEXT_TEXTURE_LIFETIME + 60; ++i) renderer.DrawScene();
        EXPECT_EQ(renderer.TextTextureCount(), 1);

        // A sprite whose pixels change is uploaded again; one texture per sprite.
        auto* image = AddImage(Child(canvas, "Pic", {}, {400, 400}), Color::White());
        image->sprite = FramedSprite();
        renderer.DrawScene();
        EXPECT_EQ(renderer.SpriteTextureCount(), 1);
        SDL_FillRect(image->sprite->surface, nullptr,
                     SDL_MapRGBA(image->sprite->surface->format, 255, 0, 0, 255));
        image->sprite->version++;
        renderer.DrawScene();
        EXPECT_EQ(renderer.SpriteTextureCount(), 1);
        EXPECT_RGB_NEAR(PixelAt(target, 135, 240), 255, 0, 0);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(RenderTest, LinesBreakAtSpacesAndBetweenChineseCharacters) {
    ASSERT_TRUE(Fonts::EnsureReady());
    const int px = 40;
    TTF_Font* font = Fonts::MainFont(px, false);
    ASSERT_NE(font, nullptr);
    auto width = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return w;
    };
    struct Case {
        std::string text;
        int wrap;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"hello world", 0, {"hello world"}},
        {"one\ntwo", 0, {"one", "two"}},
        {"你好世界", width("你好世界"), {"你好世界"}},
        // A wrapped paragraph never ends on one character: the line before hands one over.
        {"你好世界", width("你好世"), {"你好", "世界"}},
        {"你好世界。", width("你好世界"), {"你好", "世界。"}},
        {"ab 你好", width("ab 你"), {"ab", "你好"}},
        {"一二三四五六七八九", width("一二三四"), {"一二三四", "五六七", "八九"}},
        // ... unless that would leave the line before with one.
        {"你好世", width("你好"), {"你好", "世"}},
        // Closing punctuation never starts a line.
        {"你好，世界", width("你好"), {"你", "好，", "世界"}},
        // A word longer than the line is cut where it overflows.
        {"abcdefgh", width("abcd"), {"abcd", "efgh"}},
        {"hello world", width("hello w"), {"hello", "world"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fonts::BreakLines(c.text, px, false, c.wrap), c.lines)
            << c.text << " / " << c.wrap;
}

// The demo screen, drawn offscreen: each element's colour where the layout puts it.
TEST_F(RenderTest, DemoScreenShowsItsElementsWhereTheLayoutPutsThem) {
    std::string previous = Assets::Root();
    Assets::SetRoot(PAIRLINK_ASSET_ROOT);
    ASSERT_TRUE(Fonts::EnsureReady());
    GameObject* demo = BuildDemoScreen();
    ASSERT_NE(demo, nullptr);
    Loop::Step(2);
    SDL_Surface* shot = Renderer::DrawOffscreen(540, 960);
    ASSERT_NE(shot, nullptr);
    auto centre = [&](const char* path) {
        Transform* t = nullptr;
        World::ForEachObject(true, [&](GameObject* go) {
            if (!t && go->name == "Demo") t = go->GetTransform()->Find(path);
        });
        Vector2 pixel{-1, -1};
        EXPECT_NE(t, nullptr) << path;
        if (t) {
            EXPECT_TRUE(EventSystem::CenterPixel(t, pixel)) << path;
        }
        return pixel;
    };
    auto at = [&](Vector2 p) {
        return PixelAt(shot, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_RGB_NEAR(at(centre("Simple")), 0xE8, 0x46, 0x3C);
    EXPECT_RGB_NEAR(PixelAt(shot, 5, 5), 0x1E, 0x22, 0x35);  // the background
    // The half-transparent group: its yellow halfway to the background.
    Vector2 group = centre("Group/Image");
    EXPECT_RGB_NEAR(PixelAt(shot, static_cast<int>(group.x) - 80, static_cast<int>(group.y) - 25),
                    (0xF0 + 0x1E) / 2, (0xB4 + 0x22) / 2, (0x29 + 0x35) / 2);
    // The mask starts hidden: the button under it shows its own colours.
    Rgba button = at(centre("ClickButton"));
    EXPECT_GT(button.g, button.r);
    // The demo's music started with the screen.
    const auto& played = Audio::PlayedLog();
    EXPECT_NE(std::find(played.begin(), played.end(), "Sound/bg"), played.end());
    Assets::SetRoot(previous);
}

}  // namespace
