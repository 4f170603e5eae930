#pragma once

#include "engine/Math.h"

namespace engine {

// The size of the window (or of the offscreen target of a headless run) in
// pixels, and the safe area in which the game may place what must be seen.
class Screen {
  public:
    static int Width();
    static int Height();
    // The window loop sets this when the window opens or is resized.
    static void SetSize(int width, int height);
    // In pixels, origin at the bottom left; the whole screen on desktop unless
    // something (a test) sets another one.
    static Rect SafeArea();
    static void SetSafeArea(Rect area);
    static void ClearSafeArea();
    // Back to the default size (540 x 960) and the whole-screen safe area.
    static void Reset();

    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
};

}  // namespace engine
