/*
 * Stands in for the phone's native side by noting each request and, in one mode, playing a pretend
 * video. The mode and the request list are static, so they can be set and read without the shared
 * instance that AdsManager falls back to.
 */
#include "services/native/DesktopBridge.h"

#include "services/RecentList.h"
#include "services/native/DesktopVideoOverlay.h"

bool DesktopBridge::ParseMode(std::string_view text, Mode& mode) {
    // Compares with ModeName, so each spelling is kept in one place; the match is exact, and
    // "Manual" is refused.
    for (Mode m : {Mode::MANUAL, Mode::SIMULATE, Mode::OFF})
        if (text == ModeName(m)) {
            mode = m;
            return true;
        }
    return false;
}

const char* DesktopBridge::ModeName(Mode mode) {
    switch (mode) {
        case Mode::MANUAL:
            return "manual";
        case Mode::SIMULATE:
            return "simulate";
        case Mode::OFF:
            return "off";
    }
    // Reached only by a value outside the enumerators.
    return "manual";
}

std::shared_ptr<DesktopBridge> DesktopBridge::Instance() {
    static const std::shared_ptr<DesktopBridge> instance = std::make_shared<DesktopBridge>();
    return instance;
}

void DesktopBridge::Call(const std::string& method) {
    Note(method);
    // The request is noted in every mode, but only SIMULATE starts the overlay, which later posts
    // the watched report; MANUAL and OFF do nothing further here.
    if (method == "showRewardedVideo" && _mode == Mode::SIMULATE)
        DesktopVideoOverlay::Play(VIDEO_SECONDS);
}

void DesktopBridge::Call(const std::string& method, int value) {
    (void)value;
    Note(method);
}

void DesktopBridge::Call(const std::string& method, const std::string& value) {
    (void)value;
    Note(method);
}

std::string DesktopBridge::CallString(const std::string& method) {
    Note(method);
    return method == "getChannel" ? CHANNEL : "";
}

void DesktopBridge::Note(const std::string& method) {
    // The list drops older entries itself and counts them in _droppedRequests.
    RecentList::Push(_requests, method, _droppedRequests);
}
