/*
 * Checks that the safe area follows the window size until one is set by hand and follows it again
 * once cleared; the static size is reset at both ends so that no other test sees it changed.
 */
#include <gtest/gtest.h>

#include "engine/Screen.h"

using namespace engine;

namespace {

TEST(ScreenTest, SizeAndSafeAreaFollowTheWindow) {
    Screen::Reset();
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 540, 960}));

    Screen::SetSize(1080, 2340);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1080, 2340}));

    Screen::SetSafeArea(Rect{0, 60, 1080, 2200});
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 60, 1080, 2200}));
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1080, 2340}));

    // A minimised window never reports an empty screen.
    Screen::SetSize(0, -5);
    EXPECT_GE(Screen::Width(), 1);
    EXPECT_GE(Screen::Height(), 1);
    Screen::Reset();
}

}  // namespace
