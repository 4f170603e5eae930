#include "engine/WebPlatform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine {

#if defined(__EMSCRIPTEN__)

namespace {

std::function<bool()>& Frame() {
    static std::function<bool()> frame;
    return frame;
}

// A page that shows the same picture for a while, with no input, is called
// from a timer IDLE_STEP_MS apart instead of on every animation frame, which
// leaves the browser's own frame work idle as well. The step stays within the
// loop's longest (a tenth of a second) and game time is summed from the
// steps, so nothing in the game happens at another game time. A running
// level's clock changes the picture every second, so a level under way never
// slows down. Input, a command of the page or the tab being hidden brings the
// animation frames back (a hidden tab has none, so it runs no frame).
constexpr int IDLE_AFTER_FRAMES = 120;
constexpr int IDLE_STEP_MS = 50;

struct Pace {
    int quietFrames = 0;
    bool idle = false;
    bool active = false;
};

Pace& CurrentPace() {
    static Pace pace;
    return pace;
}

void SetIdle(bool idle) {
    Pace& pace = CurrentPace();
    if (pace.idle == idle) return;
    pace.idle = idle;
    if (idle)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, IDLE_STEP_MS);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void PaceAfterFrame() {
    Pace& pace = CurrentPace();
    if (pace.active)
        pace.quietFrames = 0;
    else if (pace.quietFrames < IDLE_AFTER_FRAMES)
        ++pace.quietFrames;
    pace.active = false;
    SetIdle(pace.quietFrames >= IDLE_AFTER_FRAMES);
}

void OneFrame() {
    if (Frame() && Frame()()) {
        PaceAfterFrame();
        return;
    }
    emscripten_cancel_main_loop();
    Frame() = nullptr;
    // The back key ended the game, as it ends a desktop run; the page says so.
    EM_ASM({
        if (Module.pairlinkEnded) Module.pairlinkEnded();
    });
}

}  // namespace

bool WebPlatform::InBrowser() {
    return true;
}

}  // namespace engine

// The page calls this on every touch, click, key or resize, so the first
// input after a quiet while is handled on the next animation frame.
extern "C" EMSCRIPTEN_KEEPALIVE void PairLinkWebWake() {
    engine::WebPlatform::FrameActive();
}

namespace engine {

bool WebPlatform::RunFrames(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // 0 frames per second: one call per animation frame, which the browser
    // stops while the tab is hidden.
    emscripten_set_main_loop(&OneFrame, 0, 1);
    return true;
}

void WebPlatform::FrameActive() {
    Pace& pace = CurrentPace();
    pace.active = true;
    // Called between frames (an input event, a command of the page): the
    // next animation frame runs the game.
    pace.quietFrames = 0;
    SetIdle(false);
}

void WebPlatform::StoreWritten() {
    // web/pre.js copies the folder to IndexedDB in one transaction, queued
    // behind a copy still under way.
    EM_ASM({
        if (Module.pairlinkPersist) Module.pairlinkPersist();
    });
}

std::string WebPlatform::PackedFontFile(bool emoji) {
    return emoji ? "/fonts/emoji.ttf" : "/fonts/main.ttf";
}

std::string WebPlatform::StoreFolder() {
    return "/save";
}

#else

bool WebPlatform::InBrowser() {
    return false;
}
bool WebPlatform::RunFrames(std::function<bool()>) {
    return false;
}
void WebPlatform::FrameActive() {}
void WebPlatform::StoreWritten() {}
std::string WebPlatform::PackedFontFile(bool) {
    return "";
}
std::string WebPlatform::StoreFolder() {
    return "";
}

#endif

}  // namespace engine
