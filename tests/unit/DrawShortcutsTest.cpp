// The renderer's shortcuts on a software target (stretched pieces kept at
// their size, one-colour blends, covered graphics left out, no clear under an
// opaque background) give exactly the pixels of SDL's own drawing: every case
// is drawn twice, by a renderer with the shortcuts and by one without, each
// with its own textures, and the two pictures must be equal.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "LobbyFormsFixture.h"
#include "PauseGuideFormsFixture.h"
#include "app/DemoScreen.h"
#include "board/GameUI.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/DirectTarget.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace {

// Pictures of one target compared: how many pixels differ, and the first.
struct Difference {
    // The position stays at -1, -1 while no pixel differs.
    int pixels = 0;
    int x = -1, y = -1;
};

// Both surfaces must have the same size and four bytes a pixel. The pixels are compared whole,
// alpha included, with no tolerance.
Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y) {
        // The pitch counts bytes and may be more than the width times four, so the row is found in
        // bytes before the cast to pixels.
        const auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) +
                                                           static_cast<size_t>(y) * a->pitch);
        const auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) +
                                                           static_cast<size_t>(y) * b->pitch);
        for (int x = 0; x < a->w; ++x)
            if (ra[x] != rb[x]) {
                // The count is tested before it goes up, so the position is taken once, at the
                // first difference from the top, left to right.
                if (d.pixels++ == 0) {
                    d.x = x;
                    d.y = y;
                }
            }
    }
    return d;
}

// A software target and its renderer.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    // Both kinds draw through an SDL software renderer on their own surface. Just the direct one
    // also hands that surface to the game's renderer, and a null there leaves it without a direct
    // target.
    Target(int w, int h, bool direct) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl, direct ? surface : nullptr);
    }
    // The order matters: the game's renderer uses the SDL renderer, which in turn draws into the
    // surface, so each goes before what it stands on.
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

// The scene drawn by both renderers, for as long as the pair lives.
class Twins {
  public:
    Twins(int w, int h) : _fast(w, h, true), _reference(w, h, false), _w(w), _h(h) {}
    // The switch is shared by all renderers, so it is left on for the tests that follow.
    ~Twins() { Renderer::fastDrawing = true; }

    // Draws the current scene with both and answers how they differ.
    Difference Draw() {
        // The scene is laid out for the size of the pictures while they are drawn, and the
        // caller's screen size is put back afterwards.
        const int oldW = Screen::Width(), oldH = Screen::Height();
        Screen::SetSize(_w, _h);
        Renderer::fastDrawing = true;
        _fast.renderer->DrawScene();
        // SDL may hold drawing commands back in a batch. The flush puts them into the surface,
        // which is read directly and not through the renderer.
        SDL_RenderFlush(_fast.sdl);
        Renderer::fastDrawing = false;
        _reference.renderer->DrawScene();
        SDL_RenderFlush(_reference.sdl);
        Renderer::fastDrawing = true;
        Screen::SetSize(oldW, oldH);
        // The canvases follow the restored size again, so frames stepped between two draws don't
        // run on the layout of the pictures.
        CanvasScaler::ApplyAll();
        return Compare(_fast.surface, _reference.surface);
    }
    // Gives tests the counts of the fast renderer, to prove that a shortcut was really taken and
    // not just that the pictures agree.
    const Renderer& Fast() const { return *_fast.renderer; }

  private:
    Target _fast, _reference;
    int _w, _h;
};

// A macro and not a function, so a failure is reported at the line of the test that asked. The
// loop around it makes it one statement, usable under a for without braces.
#define EXPECT_SAME_PICTURE(twins, what)                                        \
    do {                                                                        \
        const Difference d = (twins).Draw();                                    \
        EXPECT_EQ(d.pixels, 0) << (what) << ": first at " << d.x << "," << d.y; \
    } while (0)

// An upright screen, the same at half the size, and a wide one, so the same scene is drawn at
// different scales.
const std::vector<std::pair<int, int>> SIZES = {{1080, 1920}, {540, 960}, {1920, 1080}};

// A picture with soft edges, a gradient and a flat middle, so that blends,
// stretches and one-colour pieces all have work.
std::shared_ptr<Sprite> MakeSprite(int size, uint8_t r, uint8_t g, uint8_t b, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance to the nearest side, 0 on the outermost pixels. In a picture of 64, the
            // pixel at 3, 10 has 3.
            const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            // With a size of 64 the flat part starts 16 pixels in and covers 16 to 47 both ways,
            // 32 by 32 pixels of one colour.
            const bool flat = edge >= size / 4;
            // Unless the picture is opaque, alpha climbs 0, 32, 64 up to 224 over the outer eight
            // pixels and is 255 from there on.
            const auto a = static_cast<uint8_t>(opaque || edge >= 8 ? 255 : edge * 32);
            const auto rr = static_cast<uint8_t>(flat ? r : r ^ (x * 5));
            const Uint32 v =
                SDL_MapRGBA(s->format, rr, g, static_cast<uint8_t>(flat ? b : y * 3), a);
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    auto sprite = Sprite::FromSurface(s, "test/sprite");
    SDL_FreeSurface(s);
    return sprite;
}

}  // namespace

// ---------------------------------------------------------------------------
// One call at a time: the direct drawing against SDL's software renderer.

namespace {

// One stretched copy, described by its source picture and by how it is put on the target.
struct CopyCase {
    const char* name;
    int size;      // the source picture, square
    SDL_Rect src;  // {0,0,0,0}: all of it
    SDL_FRect dst;
    // Colour and alpha factors, where 255 leaves a channel as it is. An alpha of 89 fades the copy
    // to about a third.
    SDL_Color mod;
    SDL_BlendMode blend;
    bool clip;      // cut to a clip rectangle that crosses the copy
    bool flat;      // a picture of one colour
    uint8_t alpha;  // of the flat picture
};

// The seed is fixed, so a failing case can be run again with the same picture. The caller frees
// the surface.
SDL_Surface* CasePicture(const CopyCase& c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.size, c.size, 32, SDL_PIXELFORMAT_RGBA32);
    std::mt19937 random(7);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            Uint32 v = c.flat
                           ? SDL_MapRGBA(s->format, 200, 120, 40, c.alpha)
                           : SDL_MapRGBA(s->format, static_cast<uint8_t>(random()),
                                         static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 5),
                                         static_cast<uint8_t>(random()));
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    return s;
}

// Two surfaces of the same size and seed get the same bytes. Drawing over noise shows errors a
// plain background could hide, such as a wrong blend or a pixel written outside the copy.
void Noise(SDL_Surface* s, unsigned seed) {
    std::mt19937 random(seed);
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) p[i] = static_cast<uint8_t>(random());
}

// One copy drawn by SDL's software renderer and by the direct target, both
// over the same noise; the direct target draws it twice, the second time from
// what it kept of the first.
void ExpectCopyLikeSdl(const std::string& name, SDL_Surface* picture, SDL_Rect src, SDL_FRect dst,
                       SDL_Color mod, SDL_BlendMode blend, const SDL_Rect* clip) {
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 200, 160, 32, SDL_PIXELFORMAT_RGBA32);
    Noise(expected, 3);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(expected);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, picture);
    // The reference is stretched with linear filtering, so the direct target has to match filtered
    // pixels and not just nearest ones.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    // A null clip leaves the whole target open, here as for the direct target below.
    SDL_RenderSetClipRect(sdl, clip);
    SDL_RenderCopyF(sdl, texture, &src, &dst);
    SDL_RenderFlush(sdl);
    SDL_Surface* actual = SDL_CreateRGBSurfaceWithFormat(0, 200, 160, 32, SDL_PIXELFORMAT_RGBA32);
    DirectTarget direct(actual);
    ASSERT_TRUE(direct.Usable());
    direct.SetClip(clip);
    for (int round = 0; round < 2; ++round) {
        // The first round blended into this surface, so the noise is laid down again. Otherwise
        // the second copy would blend over the first and differ from the single one in the
        // expected picture.
        Noise(actual, 3);
        // The second round also keeps to the narrower vectors.
        DirectTarget::wideVectors = round == 0;
        EXPECT_EQ(direct.CopyStretched(picture, picture, src, dst, mod, blend),
                  DirectTarget::Outcome::DONE)
            << name;
        // Back on after each round, because the setting is shared by all direct targets and tests.
        DirectTarget::wideVectors = true;
        const Difference d = Compare(expected, actual);
        EXPECT_EQ(d.pixels, 0) << name << " (round " << round << "): first at " << d.x << ","
                               << d.y;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
}

}  // namespace

TEST(DirectTargetTest, StretchedCopiesGiveSdlsPixels) {
    const SDL_Color white{255, 255, 255, 255};
    // The source 28, 28, 40, 40 is the middle of a 96 pixel picture with borders of 28, since 28 +
    // 40 + 28 = 96. The cases go from whole pictures to such pieces, across the edges of the 200
    // by 160 target and past them. Each must be answered as done, even one that falls outside the
    // target or is thinner than a pixel.
    const CopyCase cases[] = {
        {"flat panel middle, faded",
         96,
         {28, 28, 40, 40},
         {18, 30, 172, 124},
         {255, 255, 255, 89},
         SDL_BLENDMODE_BLEND,
         false,
         true,
         255},
        {"flat translucent, coloured",
         96,
         {28, 28, 40, 40},
         {10.5f, 7.25f, 90.7f, 61.2f},
         {200, 100, 50, 255},
         SDL_BLENDMODE_BLEND,
         false,
         true,
         180},
        {"flat, not blended",
         96,
         {28, 28, 40, 40},
         {5, 5, 150, 100},
         white,
         SDL_BLENDMODE_NONE,
         false,
         true,
         255},
        {"flat, fully clear",
         96,
         {0, 0, 0, 0},
         {5, 5, 150, 100},
         white,
         SDL_BLENDMODE_BLEND,
         false,
         true,
         0},
        {"picture shrunk",
         128,
         {0, 0, 0, 0},
         {20.4f, 33.9f, 79.04f, 79.04f},
         white,
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"picture grown, faded",
         64,
         {0, 0, 0, 0},
         {3, 4, 150, 110},
         {255, 255, 255, 202},
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"picture, not blended",
         64,
         {0, 0, 0, 0},
         {3, 4, 150, 110},
         white,
         SDL_BLENDMODE_NONE,
         false,
         false,
         0},
        {"edge strip",
         96,
         {0, 28, 28, 40},
         {12, 10, 28, 150},
         {255, 255, 255, 89},
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"over the left edge",
         64,
         {0, 0, 0, 0},
         {-30.5f, 20, 100, 90},
         white,
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"over the bottom right",
         64,
         {0, 0, 0, 0},
         {150, 100, 80, 90},
         {90, 255, 255, 128},
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"flat over the top",
         96,
         {28, 28, 40, 40},
         {40, -20, 70, 60},
         {255, 255, 255, 89},
         SDL_BLENDMODE_BLEND,
         false,
         true,
         255},
        {"cut by the clip",
         64,
         {0, 0, 0, 0},
         {10, 10, 150, 120},
         {255, 255, 255, 230},
         SDL_BLENDMODE_BLEND,
         true,
         false,
         0},
        {"flat cut by the clip",
         96,
         {28, 28, 40, 40},
         {10, 10, 150, 120},
         white,
         SDL_BLENDMODE_BLEND,
         true,
         true,
         140},
        {"added", 64, {0, 0, 0, 0}, {10, 10, 100, 100}, white, SDL_BLENDMODE_ADD, false, false, 0},
        {"off the target",
         64,
         {0, 0, 0, 0},
         {300, 10, 100, 100},
         white,
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
        {"thinner than a pixel",
         64,
         {0, 0, 0, 0},
         {10, 10, 0.5f, 100},
         white,
         SDL_BLENDMODE_BLEND,
         false,
         false,
         0},
    };
    // Covers 25 to 121 across and 18 to 81 down. A copy to 10, 10 of 150 by 120 reaches beyond it
    // on all four sides, so every edge of the copy is cut.
    const SDL_Rect clip{25, 18, 97, 64};
    for (const CopyCase& c : cases) {
        SDL_Surface* picture = CasePicture(c);
        // A source width of zero stands for the whole picture.
        const SDL_Rect src = c.src.w ? c.src : SDL_Rect{0, 0, c.size, c.size};
        ExpectCopyLikeSdl(c.name, picture, src, c.dst, c.mod, c.blend, c.clip ? &clip : nullptr);
        SDL_FreeSurface(picture);
    }
}

// Pieces whose rows are all alike (a panel's side) or each of one colour (its
// top and bottom), and copies at the picture's own size.
TEST(DirectTargetTest, LinesAndUnstretchedCopiesGiveSdlsPixels) {
    // ALONG_ROWS takes its colour from x, so its rows are all alike. DOWN_COLUMNS takes it from y,
    // so each row has one colour. ROUNDED is opaque inside a soft rim.
    enum Pattern { ALONG_ROWS, DOWN_COLUMNS, NOISE, ROUNDED };
    struct LineCase {
        const char* name;
        Pattern pattern;
        SDL_Rect src;
        SDL_FRect dst;
        uint8_t alphaMod;
        bool clip;
    };
    // Several positions and sizes have fractions, such as 20.7 or 96.9, so the direct target must
    // round them to the same pixels as SDL.
    const LineCase cases[] = {
        {"side, faded", ALONG_ROWS, {0, 28, 28, 40}, {12, 10, 28, 150}, 89, false},
        {"side, cut by the clip", ALONG_ROWS, {0, 28, 28, 40}, {12, 10, 28, 150}, 89, true},
        {"side over the top", ALONG_ROWS, {0, 28, 28, 40}, {30, -20, 28, 90}, 200, false},
        {"top, faded", DOWN_COLUMNS, {28, 0, 40, 28}, {3, 5, 180, 28}, 89, false},
        {"top over the right", DOWN_COLUMNS, {28, 0, 40, 28}, {60, 50, 180, 28}, 255, false},
        {"top, cut by the clip", DOWN_COLUMNS, {28, 0, 40, 28}, {3, 20, 180, 28}, 140, true},
        {"own size", NOISE, {0, 0, 96, 96}, {20.7f, 30.2f, 96, 96}, 255, false},
        {"own size, cut by the clip", NOISE, {0, 0, 96, 96}, {20, 10, 96.9f, 96.4f}, 255, true},
        {"own size, over the left top", NOISE, {8, 8, 80, 80}, {-30, -12, 80, 80}, 255, false},
        {"own size, faded", NOISE, {0, 0, 96, 96}, {20.7f, 30.2f, 96, 96}, 89, false},
        {"own size, faded, cut by the clip", NOISE, {0, 0, 96, 96}, {20, 10, 96, 96}, 3, true},
        {"stretched, faded", NOISE, {0, 28, 28, 40}, {12, 10, 28, 150}, 89, false},
        // An opaque middle inside soft edges, like a tile.
        {"rounded, shrunk", ROUNDED, {0, 0, 96, 96}, {10.3f, 5.6f, 79, 79}, 255, false},
        {"rounded, grown, cut by the clip", ROUNDED, {0, 0, 96, 96}, {5, 3, 130, 125}, 255, true},
        {"rounded, over the left top", ROUNDED, {0, 0, 96, 96}, {-20, -7, 104, 104}, 255, false},
        {"rounded, shrunk, faded", ROUNDED, {0, 0, 96, 96}, {10, 5, 79, 79}, 216, false},
        {"rounded, own size", ROUNDED, {0, 0, 96, 96}, {20.5f, 7, 96, 96}, 255, false},
        {"rounded, own size, cut by the clip", ROUNDED, {0, 0, 96, 96}, {30, 3, 96, 96}, 255, true},
        {"rounded, own size, over the right",
         ROUNDED,
         {10, 0, 86, 96},
         {150, 40, 86, 96},
         255,
         false},
    };
    const SDL_Rect clip{25, 18, 97, 64};
    for (const LineCase& c : cases) {
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, SDL_PIXELFORMAT_RGBA32);
        std::mt19937 random(5);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                // Soft, coloured lines: every alpha from clear to opaque shows up.
                const int i = c.pattern == ALONG_ROWS ? x : y;
                // The rounded picture multiplies this distance by 40: the alpha runs 0, 40, 80 up
                // to 240 and is held at 255 from the seventh pixel in.
                const int edge = std::min(std::min(x, y), std::min(95 - x, 95 - y));
                const Uint32 v =
                    c.pattern == NOISE ? static_cast<Uint32>(random())
                    : c.pattern == ROUNDED
                        ? SDL_MapRGBA(picture->format, static_cast<uint8_t>(x * 3),
                                      static_cast<uint8_t>(y * 2), static_cast<uint8_t>(x ^ y),
                                      static_cast<uint8_t>(std::min(255, edge * 40)))
                        : SDL_MapRGBA(picture->format, static_cast<uint8_t>(i * 37),
                                      static_cast<uint8_t>(255 - i * 5),
                                      static_cast<uint8_t>(i * 11), static_cast<uint8_t>(i * 9));
                std::memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4, &v,
                            4);
            }
        // The colour factors stay at 255 and just the alpha varies, because copies at the
        // picture's own size with a colour factor are left to SDL.
        ExpectCopyLikeSdl(c.name, picture, c.src, c.dst, {255, 255, 255, c.alphaMod},
                          SDL_BLENDMODE_BLEND, c.clip ? &clip : nullptr);
        SDL_FreeSurface(picture);
    }
}

// Every colour byte at every alpha over every target byte, at the picture's
// own size, with and without a fade.
TEST(DirectTargetTest, BlendsGiveSdlsPixelsForEveryValue) {
    // Colour changes with x and alpha with y. Red, green and blue each run through all 256 values
    // along a row, in a different order, so every pair of colour byte and alpha occurs once per
    // channel.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Uint32 v =
                SDL_MapRGBA(picture->format, static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                            static_cast<uint8_t>(x ^ 0x5A), static_cast<uint8_t>(y));
            std::memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4, &v, 4);
        }
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* actual = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    // The reference here is a plain surface blit, with no renderer in between, so blending and
    // fade are set on the picture itself.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    DirectTarget direct(actual);
    // Once a round differs, the inner loop stops for this fade and for those after it, so a broken
    // blend gives one report and not hundreds.
    int differing = 0;
    for (int fade : {255, 89, 1, 254})
        // Every target byte unfaded; every fifth with a fade (the same rule for all).
        for (int under = 0; under < 256 && differing == 0; under += fade == 255 ? 1 : 5) {
            // The same fade goes to the direct target as the alpha of its colour factor. 255 means
            // no fade and runs over all 256 target bytes, the others over 52 each.
            SDL_SetSurfaceAlphaMod(picture, static_cast<Uint8>(fade));
            // Every other target byte with the narrower vectors.
            DirectTarget::wideVectors = under % 2 == 0;
            const auto b = static_cast<uint8_t>(under);
            // Both targets are filled anew, since the last round blended into them. The three
            // colour channels start from different bytes, so swapped channels would show.
            SDL_FillRect(expected, nullptr,
                         SDL_MapRGBA(expected->format, b, b ^ 0xFF, b ^ 0x33, b ^ 0x0F));
            SDL_FillRect(actual, nullptr,
                         SDL_MapRGBA(actual->format, b, b ^ 0xFF, b ^ 0x33, b ^ 0x0F));
            SDL_BlitSurface(picture, nullptr, expected, nullptr);
            ASSERT_EQ(direct.CopyStretched(picture, picture, {0, 0, 256, 256}, {0, 0, 256, 256},
                                           {255, 255, 255, static_cast<Uint8>(fade)},
                                           SDL_BLENDMODE_BLEND),
                      DirectTarget::Outcome::DONE);
            const Difference d = Compare(expected, actual);
            differing = d.pixels;
            EXPECT_EQ(d.pixels, 0)
                << "fade " << fade << " over " << under << ": first at " << d.x << "," << d.y;
        }
    DirectTarget::wideVectors = true;
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
    SDL_FreeSurface(picture);
}

// USE_SDL tells the caller that the copy still has to be drawn by SDL. It applies to a colour
// factor or added blending at the picture's own size, while the stretched forms of both are done
// directly in the cases above.
TEST(DirectTargetTest, ColouredOrAddedUnstretchedCopiesAreLeftToSdl) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    DirectTarget direct(target);
    // The first has a colour factor alone, the second a colour factor together with a fade.
    for (SDL_Color mod : {SDL_Color{255, 255, 200, 255}, SDL_Color{90, 255, 255, 120}})
        EXPECT_EQ(direct.CopyStretched(picture, picture, {0, 0, 16, 16}, {3.7f, 2.2f, 16.9f, 16.1f},
                                       mod, SDL_BLENDMODE_BLEND),
                  DirectTarget::Outcome::USE_SDL);
    EXPECT_EQ(direct.CopyStretched(picture, picture, {0, 0, 16, 16}, {3.7f, 2.2f, 16.9f, 16.1f},
                                   {255, 255, 255, 255}, SDL_BLENDMODE_ADD),
              DirectTarget::Outcome::USE_SDL);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(target);
}

TEST(DirectTargetTest, BlendedFillsGiveSdlsPixels) {
    struct FillCase {
        SDL_FRect rect;
        SDL_Color color;
        bool clip;
    };
    // The alphas include both ends of blending: 255, which replaces the target's colour, and 1,
    // which hardly changes it.
    const FillCase cases[] = {
        {{0, 0, 200, 160}, {0, 0, 0, 180}, false},  // a pop-up's mask
        {{10.7f, 3.2f, 90.5f, 40.9f}, {255, 255, 255, 255}, false},
        {{-20, -5, 100, 60}, {30, 200, 90, 1}, false},
        {{5, 5, 0.4f, 0.2f}, {250, 10, 10, 128}, false},  // at least one pixel
        {{0, 0, 200, 160}, {120, 60, 200, 77}, true},
        {{300, 300, 10, 10}, {1, 2, 3, 4}, false},  // off the target
    };
    const SDL_Rect clip{25, 18, 97, 64};
    for (const FillCase& c : cases)
        for (bool wide : {true, false}) {
            // Each fill runs once with the wide vectors and once with the narrow ones, and both
            // must give the same pixels as SDL.
            DirectTarget::wideVectors = wide;
            SDL_Surface* expected =
                SDL_CreateRGBSurfaceWithFormat(0, 200, 160, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_Surface* actual =
                SDL_CreateRGBSurfaceWithFormat(0, 200, 160, 32, SDL_PIXELFORMAT_RGBA32);
            Noise(expected, 11);
            Noise(actual, 11);
            SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(expected);
            // A renderer fills without blending unless told otherwise, so the expected picture
            // would ignore the alpha.
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderSetClipRect(sdl, c.clip ? &clip : nullptr);
            SDL_RenderFillRectF(sdl, &c.rect);
            SDL_RenderFlush(sdl);
            DirectTarget direct(actual);
            direct.SetClip(c.clip ? &clip : nullptr);
            EXPECT_EQ(direct.FillBlended(c.rect, c.color), DirectTarget::Outcome::DONE);
            const Difference d = Compare(expected, actual);
            EXPECT_EQ(d.pixels, 0)
                << "colour " << int(c.color.r) << "," << int(c.color.a) << (wide ? "" : ", narrow")
                << ": first at " << d.x << "," << d.y;
            DirectTarget::wideVectors = true;
            SDL_DestroyRenderer(sdl);
            SDL_FreeSurface(expected);
            SDL_FreeSurface(actual);
        }
}

// ---------------------------------------------------------------------------
// Whole scenes.

class DrawShortcutsTest : public DrawingTest {
  protected:
    // The base set-up comes first, and the render components are registered before the scene is
    // built. Each test then adds its images under the one canvas.
    void SetUp() override {
        DrawingTest::SetUp();
        RegisterRenderComponents();
        canvas = GameObject::Create("Canvas", true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
    }
    // Images become children of the canvas in the order they are added, so a later one is drawn
    // over an earlier one. The pointer lets a test change the image between two draws.
    Image* AddImage(Vector2 pos, Vector2 size, std::shared_ptr<Sprite> sprite) {
        auto* go = GameObject::Create("Image", true);
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        go->GetAnchoredRect()->anchoredPosition = pos;
        go->GetAnchoredRect()->sizeDelta = size;
        auto* image = go->AddComponent<Image>();
        image->sprite = std::move(sprite);
        return image;
    }
    GameObject* canvas = nullptr;
};

// Under an opaque full-screen picture nothing is drawn (and nothing cleared);
// once it goes, what it hid shows as SDL draws it, stretched pieces kept from
// before included.
TEST_F(DrawShortcutsTest, CoveredGraphicsAreSkippedAndShowAgainWhenUncovered) {
    auto soft = MakeSprite(64, 200, 90, 40, false);
    auto back = MakeSprite(64, 20, 60, 110, true);
    auto panel = MakeSprite(96, 240, 230, 210, false);
    // Borders of 28 on a picture of 96 leave a middle of 40, so the sliced panel is drawn as
    // corners, sides and a middle, stretched by different amounts.
    for (float& b : panel->border) b = 28;
    Image* hidden = AddImage({0, 0}, {300, 200}, soft);
    Image* sliced = AddImage({0, -300}, {700, 500}, panel);
    sliced->type = Image::ImageType::SLICED;
    sliced->color = {1, 1, 1, 0.35f};
    // Added last, opaque and as large as the canvas, so it hides both images before it. It starts
    // switched off to get a first picture without it.
    Image* cover = AddImage({0, 0}, {1080, 1920}, back);
    cover->GetGameObject()->SetActive(false);
    // One pair serves the whole test, so pieces kept from the first draw are still there when the
    // cover goes away again.
    Twins twins(540, 960);
    EXPECT_SAME_PICTURE(twins, "uncovered");
    EXPECT_EQ(twins.Fast().CoveredGraphics(), 0);
    cover->GetGameObject()->SetActive(true);
    EXPECT_SAME_PICTURE(twins, "covered");
    // The two are the soft image and the sliced panel. The count shows that they were left out,
    // which equal pictures alone can't tell.
    EXPECT_EQ(twins.Fast().CoveredGraphics(), 2);
    cover->GetGameObject()->SetActive(false);
    // The screen is half of 1080 by 1920, so 128 units come to 64 pixels, the size of the sprite.
    // The image moves from a stretched copy to an unstretched one.
    hidden->GetGameObject()->GetAnchoredRect()->sizeDelta = {128,
                                                             128};  // its own size on this screen
    EXPECT_SAME_PICTURE(twins, "uncovered again, at its own size");
    EXPECT_EQ(twins.Fast().CoveredGraphics(), 0);
    // The same unstretched copy now has a fade, which is blended with other numbers than an opaque
    // one.
    hidden->color = {1, 1, 1, 0.5f};
    EXPECT_SAME_PICTURE(twins, "uncovered, faded");
    ASSERT_NE(twins.Fast().Direct(), nullptr);
    // Kept pieces prove that the direct target did stretched copies itself. Had it left everything
    // to SDL, the pictures would agree as well.
    EXPECT_GT(twins.Fast().Direct()->PieceCount(), 0);
}

// The demo screen, where the loading bar and its masks fill plain colours.
TEST_F(DrawShortcutsTest, DemoScreenDrawsAsSdlDoes) {
    // The asset root is shared with other tests, so the old one is kept and put back at the end.
    const std::string previous = Assets::Root();
    Assets::SetRoot(PAIRLINK_ASSET_ROOT);
    ASSERT_TRUE(Fonts::EnsureReady());
    ASSERT_NE(BuildDemoScreen(), nullptr);
    for (auto [w, h] : SIZES) {
        // Each size gets new renderers with nothing kept from the size before, while the scene
        // itself runs on.
        Twins twins(w, h);
        for (int frame = 0; frame < 3; ++frame) {
            // Twenty frames pass before each draw, so the second and third meet a scene that has
            // moved on, with pieces kept from the earlier draws.
            Loop::Step(20);
            EXPECT_SAME_PICTURE(twins, "demo " + std::to_string(w) + "x" + std::to_string(h));
        }
    }
    Assets::SetRoot(previous);
}

namespace {

class GameScreenShortcutsTest : public pauseguidetest::PauseGuideFormsTest {};
class LobbyShortcutsTest : public lobbytest::LobbyFormsTest {};

}  // namespace

// The game screen at its fullest: the largest board with its bomb, the bomb's
// guide, a hint line, 40 stars taking off and flying, then the pause pop-up.
TEST_F(GameScreenShortcutsTest, FullestGameScreenDrawsAsSdlDoes) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    // 12 rows of 7 make a board of 84 cells.
    gametest::Level level;
    level.rows = 12;
    level.cols = 7;
    level.haveBomb = true;
    UseLevel(level);
    Open();
    Frames(10);
    ASSERT_NE(game->bombItem.Get(), nullptr);
    // The pairs live through the whole test, so each check draws with what the earlier ones left
    // behind. They are held by pointer because a pair can't be copied or moved, which a growing
    // vector would need.
    std::vector<std::unique_ptr<Twins>> twins;
    for (auto [w, h] : SIZES) twins.push_back(std::make_unique<Twins>(w, h));
    auto check = [&](const std::string& what) {
        // Every moment is drawn at all three sizes without a frame between them, so the sizes show
        // the same state of the game.
        for (size_t i = 0; i < twins.size(); ++i)
            EXPECT_SAME_PICTURE(*twins[i], what + " at " + std::to_string(SIZES[i].first) + "x" +
                                               std::to_string(SIZES[i].second));
    };
    check("board with the bomb's guide");
    game->OnClickHint(false);
    Frames(5);
    PathList path;
    // Cells count from 1 and are taken row by row until there are 40: five full rows give 35, and
    // the sixth adds its first 5.
    for (int i = 1; i <= 12 && path.size() < 40; ++i)
        for (int j = 1; j <= 7 && path.size() < 40; ++j) path.push_back({i, j});
    game->CreateAllStar(path);
    // The frame counts pick different moments of one animation: 10 frames after the stars are
    // made, then 30 more, with no new stars between.
    Frames(10);
    check("stars popping up");
    Frames(30);
    check("stars flying");
    game->OnClickPause();
    // Drawn once early in the opening and once 40 frames later, so the pop-up is compared both on
    // its way in and after it.
    Frames(5);
    check("pause opening");
    Frames(40);
    check("pause open");
}

TEST_F(LobbyShortcutsTest, LobbyDrawsAsSdlDoes) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    ASSERT_NE(OpenLobby(), nullptr);
    // Lets the lobby run for a while before the first picture.
    Frames(30);
    for (auto [w, h] : SIZES) {
        Twins twins(w, h);
        EXPECT_SAME_PICTURE(twins, "lobby " + std::to_string(w) + "x" + std::to_string(h));
        // The second picture comes from the same pair after ten more frames, so pieces kept from
        // the first must still fit a lobby that may have moved.
        Frames(10);
        EXPECT_SAME_PICTURE(twins, "lobby later " + std::to_string(w) + "x" + std::to_string(h));
    }
}
