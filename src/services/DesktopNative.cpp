/*
 * Answers calls meant for the native side by noting the method name and dropping any argument.
 * Beyond that, only showRewardedVideo in simulate mode sets something off, the video overlay, and
 * only getChannel has an answer of its own.
 */
#include "services/DesktopNative.h"

#include "services/NativeVideoOverlay.h"
#include "services/RecentList.h"

bool DesktopNative::ParseMode(std::string_view text, Mode& mode) {
    // Matching against ModeName keeps each spelling in one place; a new mode must join this list
    // to be parsed. Unknown text leaves the caller's mode unchanged.
    for (Mode m : {Mode::MANUAL, Mode::SIMULATE, Mode::OFF})
        if (text == ModeName(m)) {
            mode = m;
            return true;
        }
    return false;
}

const char* DesktopNative::ModeName(Mode mode) {
    switch (mode) {
        case Mode::MANUAL:
            return "manual";
        case Mode::SIMULATE:
            return "simulate";
        case Mode::OFF:
            return "off";
    }
    return "manual";
}

std::shared_ptr<DesktopNative> DesktopNative::Instance() {
    // Built on the first call and kept for the rest of the run.
    static const std::shared_ptr<DesktopNative> instance = std::make_shared<DesktopNative>();
    return instance;
}

void DesktopNative::Call(const std::string& method) {
    Note(method);
    if (method == "showRewardedVideo" && _mode == Mode::SIMULATE)
        NativeVideoOverlay::Play(VIDEO_SECONDS);
}

void DesktopNative::Call(const std::string& method, int value) {
    (void)value;
    Note(method);
}

void DesktopNative::Call(const std::string& method, const std::string& value) {
    (void)value;
    Note(method);
}

std::string DesktopNative::CallString(const std::string& method) {
    Note(method);
    return method == "getChannel" ? CHANNEL : "";
}

void DesktopNative::Note(const std::string& method) {
    RecentList::Push(_requests, method, _droppedRequests);
}
