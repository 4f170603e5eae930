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

void OneFrame() {
    if (Frame() && Frame()()) return;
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

bool WebPlatform::RunFrames(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // 0 frames per second: one call per animation frame, which the browser
    // stops while the tab is hidden.
    emscripten_set_main_loop(&OneFrame, 0, 1);
    return true;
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
void WebPlatform::StoreWritten() {}
std::string WebPlatform::PackedFontFile(bool) {
    return "";
}
std::string WebPlatform::StoreFolder() {
    return "";
}

#endif

}  // namespace engine
