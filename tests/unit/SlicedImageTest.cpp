/*
 * Draws a sliced picture offscreen at many window sizes and positions and searches its inside for
 * pixels that show the background. The test picture has no dark pixel, so a dark one inside the
 * drawn area means two slices do not meet. Every combination is drawn twice, once with the
 * renderer's fast path and once without, by switching a static flag that the fixture turns back
 * on.
 */
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace {

class SlicedImageTest : public DrawingTest {
  protected:
    void TearDown() override {
        // The test ends with the flag off, and it is static, so it must be restored for later
        // tests.
        Renderer::fastDrawing = true;
        DrawingTest::TearDown();
    }
};

// A 64 x 64 button-like picture, opaque everywhere: a 20-pixel frame of
// stripes (so every piece is really stretched) around a plain centre.
std::shared_ptr<Sprite> StripedFrame() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The frame covers columns and rows 0 to 19 and 44 to 63, leaving a plain centre of 24
            // x 24.
            const bool frame = x < 20 || x >= 44 || y < 20 || y >= 44;
            // Bit 2 of x + y flips every four pixels along a diagonal: sums 0 to 3 give 120, 4 to
            // 7 give 200.
            const Uint8 stripe = static_cast<Uint8>(((x + y) & 4) ? 200 : 120);
            // Frame pixels have red 255 and centre pixels green 200, so none can pass for
            // background, which needs all three channels below 30.
            const Uint32 v = frame ? SDL_MapRGBA(s->format, 255, stripe, 40, 255)
                                   : SDL_MapRGBA(s->format, 60, 200, stripe, 255);
            // Rows are reached through the pitch, which may be larger than 64 * 4 bytes.
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    auto sprite = Sprite::FromSurface(s, "test/striped-frame");
    SDL_FreeSurface(s);
    // All four borders equal the painted frame's width, so the cuts fall exactly where frame and
    // centre meet.
    sprite->border[0] = 20;
    sprite->border[1] = 20;
    sprite->border[2] = 20;
    sprite->border[3] = 20;
    return sprite;
}

// Expects a surface with four bytes a pixel and a position inside it. The limit of 30 still counts
// a gap that has a faint trace of the picture blended in.
bool Background(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return r < 30 && g < 30 && b < 30;
}

// The pieces of a sliced picture meet without a gap at every screen size the
// game is played at, wherever the picture lands between two pixels, on the
// software target's own path and through SDL alike.
TEST_F(SlicedImageTest, PiecesMeetWithoutAGapAtEveryScale) {
    struct Size {
        int width, height;
    };
    const std::vector<Size> screens{{540, 960},   {720, 1280}, {900, 1600}, {1080, 1920},
                                    {1440, 2560}, {600, 1067}, {750, 1334}, {1242, 2208}};
    struct Place {
        Vector2 position, size;
    };
    // In canvas units (1080 wide); fractions land the slice edges between pixels.
    const std::vector<Place> places{{{0, 0}, {480, 128}},
                                    {{0.75f, -300.5f}, {640, 140}},
                                    {{-213.3f, 417.7f}, {333, 97}},
                                    {{101.1f, 40.4f}, {720, 920}},
                                    {{-7.9f, -611.2f}, {241.5f, 123.3f}}};
    auto* canvas = GameObject::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    // Without letterboxing the expected position below can use width / 1080 as the one scale,
    // measured from the middle of the whole window.
    canvas->AddComponent<CanvasScaler>()->letterbox = false;
    auto* go = GameObject::Create("Sliced", true);
    go->GetTransform()->SetParent(canvas->GetTransform(), false);
    auto* image = go->AddComponent<Image>();
    image->sprite = StripedFrame();
    image->type = Image::ImageType::SLICED;
    for (const bool fast : {true, false}) {
        Renderer::fastDrawing = fast;
        for (const Size& screen : screens) {
            Screen::SetSize(screen.width, screen.height);
            for (const Place& place : places) {
                go->GetAnchoredRect()->anchoredPosition = place.position;
                go->GetAnchoredRect()->sizeDelta = place.size;
                Loop::Step(1);

                SDL_Surface* shot = Renderer::DrawOffscreen(screen.width, screen.height);
                ASSERT_NE(shot, nullptr);
                // Where the picture lands, in pixels (the canvas is centred, y down).
                const float unit = static_cast<float>(screen.width) / 1080.0f;
                const float cx = static_cast<float>(screen.width) / 2 + place.position.x * unit;
                const float cy = static_cast<float>(screen.height) / 2 - place.position.y * unit;
                // The searched area stays a pixel inside the picture, because its outer edge may
                // be blended with the background. For 480 x 128 units at the centre of 540 x 960,
                // unit is 0.5 and the picture spans 150 to 390 across and 448 to 512 down, so x
                // runs from 151 to 388 and y from 449 to 510.
                const int x0 = static_cast<int>(std::ceil(cx - place.size.x * unit / 2)) + 1;
                const int x1 = static_cast<int>(std::floor(cx + place.size.x * unit / 2)) - 2;
                const int y0 = static_cast<int>(std::ceil(cy - place.size.y * unit / 2)) + 1;
                const int y1 = static_cast<int>(std::floor(cy + place.size.y * unit / 2)) - 2;
                int gaps = 0, firstX = -1, firstY = -1;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        if (Background(shot, x, y)) {
                            // Just the first gap's position is kept; the message reports it
                            // together with the size and place that failed.
                            if (gaps++ == 0) {
                                firstX = x;
                                firstY = y;
                            }
                        }
                EXPECT_EQ(gaps, 0) << (fast ? "direct" : "SDL") << " at " << screen.width << "x"
                                   << screen.height << ", " << place.size.x << "x" << place.size.y
                                   << " at (" << place.position.x << ", " << place.position.y
                                   << "): first at pixel (" << firstX << ", " << firstY << ")";
            }
        }
    }
}

}  // namespace
