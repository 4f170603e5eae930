// The game screen drawn only when its picture changed: over a played board
// every frame the watch calls unchanged really is pixel for pixel the frame
// before it, a board at rest is not drawn again and a running clock alone
// draws once a second.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "GameUITestFixture.h"
#include "engine/Loop.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/Renderer.h"

namespace gametest {
namespace {

constexpr int WIDTH = 270;
constexpr int HEIGHT = 480;

class FrameWatchGameTest : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        engine::Screen::SetSize(WIDTH, HEIGHT);
        // In the drawing slot, as the window draws: the watch's verdict, then
        // the picture itself to hold it to.
        system = engine::Loop::AddSystem(engine::FrameSlot::DRAW, [this] {
            const bool changed = watch.Changed(WIDTH, HEIGHT, {0, 0, 0, 1});
            SDL_Surface* shot = engine::Renderer::DrawOffscreen(WIDTH, HEIGHT);
            if (!shot) return;
            const auto* pixels = static_cast<const unsigned char*>(shot->pixels);
            std::vector<unsigned char> picture(pixels, pixels + shot->pitch * shot->h);
            if (!changed && !last.empty() && picture != last) ++missed;
            if (changed) ++drawn;
            last.swap(picture);
        });
    }
    void TearDown() override {
        engine::Loop::RemoveSystem(system);
        engine::Renderer::ReleaseOffscreen();
        GameUITest::TearDown();
    }
    // Frames drawn over the next seconds.
    int DrawnOver(double seconds) {
        const int before = drawn;
        Seconds(seconds);
        return drawn - before;
    }

    engine::FrameWatch watch;
    std::vector<unsigned char> last;
    int system = 0;
    int drawn = 0;
    int missed = 0;
};

TEST_F(FrameWatchGameTest, APlayedBoardIsDrawnWhenItChangesAndOnlyThen) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    // Past the first level, where nothing hints by itself. The 6s link under
    // the board; the 4s then link around the bottom.
    Player().level = 2;
    OpenBoard({{1, 2, 3}, {4, 5, 4}, {6, 7, 6}}, {.time = 90});
    Seconds(1);
    EXPECT_EQ(DrawnOver(2), 0) << "a board at rest before the first removal";

    Tap(3, 1);
    Tap(3, 3);
    ASSERT_TRUE(game->IsTiming);
    EXPECT_GT(DrawnOver(1), 10) << "the link line and the stars move";
    Seconds(3);
    const int clockOnly = DrawnOver(3);
    EXPECT_GE(clockOnly, 2) << "the clock moves on the screen";
    EXPECT_LE(clockOnly, 4) << "about once a second while only the clock moves";

    game->OnClickHint(false);
    EXPECT_GT(DrawnOver(1), 30) << "the hinted tiles twinkle";
    Tap(2, 1);
    Tap(2, 3);
    Seconds(3);
    game->OnClickPause();
    EXPECT_LE(DrawnOver(2), 1) << "a paused clock draws nothing";
    EXPECT_EQ(missed, 0) << "a frame called unchanged showed another picture";
}

}  // namespace
}  // namespace gametest
