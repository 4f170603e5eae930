/*
 * Switches a window between its windowed place and full screen. On entering, Toggle saves the
 * position and size, asks WindowManagerRuns which way to take and remembers the answer; on
 * leaving, it undoes that same way and puts the saved place back. The window is either handed to
 * the window manager through SDL or made borderless and stretched over its display.
 */
#include "engine/FullScreen.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine {

// Full screen through SDL is a request to the window manager; without one
// nobody carries it out.
bool FullScreen::WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before SDL_GetWindowWMInfo is called.
    SDL_VERSION(&info.version);
    // Whatever cannot be determined counts as "runs", here and below, so that the ordinary SDL
    // route is taken.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    // Xlib is already loaded by SDL; its functions are looked up rather than linked.
    using InternAtomFn = Atom (*)(::Display*, const char*, Bool);
    using RootFn = ::Window (*)(::Display*);
    using GetPropertyFn = int (*)(::Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                  unsigned long*, unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return true;
    auto internAtom = reinterpret_cast<InternAtomFn>(SDL_LoadFunction(xlib, "XInternAtom"));
    auto root = reinterpret_cast<RootFn>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
    auto getProperty =
        reinterpret_cast<GetPropertyFn>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
    auto release = reinterpret_cast<FreeFn>(SDL_LoadFunction(xlib, "XFree"));
    bool runs = true;
    if (internAtom && root && getProperty && release) {
        ::Display* display = info.info.x11.display;
        // With True the atom is looked up, not created; None means that nobody on this display has
        // used the name.
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        runs = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // A window manager that follows the EWMH convention keeps one window id in this
            // property of the root window. Without the property the call still succeeds, but the
            // type comes back as None, hence the tests on type and count.
            if (getProperty(display, root(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                            &count, &after, &data) == Success &&
                type == XA_WINDOW && count == 1)
                runs = true;
            if (data) release(data);
        }
    }
    // The function pointers above must not be used past this point.
    SDL_UnloadObject(xlib);
    return runs;
#else
    return true;
#endif
}

void FullScreen::Toggle(SDL_Window* window) {
    if (!on) {
        // Saved only on the way in. A window of 1280x720 at (100, 50) gets exactly these values
        // back on leaving, whatever the display's size.
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        byManager = WindowManagerRuns(window);
        SDL_Rect bounds{};
        // SDL answers a negative index on failure; the first display is used then.
        const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
        if (byManager) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
        Log::Info(std::string("Full screen ") +
                  (byManager ? "through the window manager" : "by the window itself"));
        on = true;
        return;
    }
    // Uses the answer stored on entry rather than asking again, since a window manager may have
    // started or ended meanwhile. Full screen is left before the size and position are restored,
    // so that these apply to an ordinary window.
    if (byManager) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
    Log::Info("Full screen left");
    on = false;
}

}  // namespace engine
