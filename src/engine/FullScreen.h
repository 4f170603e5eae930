#pragma once

#include <SDL.h>

namespace engine {

// F11's full screen for the desktop window. With a window manager SDL asks
// it for full screen; without one (a bare X server) nobody would carry that
// request out, so the window itself is made borderless and as large as its
// display, and put back to where and how large it was afterwards.
struct FullScreen {
    bool on = false;
    bool byManager = false;  // the last switch went through the window manager
    SDL_Rect windowed{};     // where the window stood before

    // Into full screen, or back to the window as it was.
    void Toggle(SDL_Window* window);

    // Whether a window manager looks after the window's display (on X, one
    // that names itself on the root window as the common hints ask); other
    // systems always have one.
    static bool WindowManagerRuns(SDL_Window* window);
};

}  // namespace engine
