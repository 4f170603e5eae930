#include "engine/Browser.h"

#include <SDL.h>

#include <cctype>
#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {

struct BrowserState {
    Browser::Opener opener;
    std::vector<std::string> opened;
};

BrowserState& State() {
    static BrowserState state;
    return state;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Without a window on a real display there is nobody to show a browser to.
bool HasRealDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

bool SystemOpener(const std::string& url) {
    if (!HasRealDisplay()) {
        Log::Info("No display: the web page is not opened: " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("The web page could not be opened: " + url + " " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

bool Browser::IsWebAddress(const std::string& url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    // A host must follow the scheme.
    size_t hostEnd = url.find_first_of("/?#", schemeLength);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    return hostEnd > schemeLength;
}

bool Browser::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        std::string shown;
        for (char ch : url) {
            auto c = static_cast<unsigned char>(ch);
            shown += (c < 0x20 || c == 0x7f) ? '?' : ch;
        }
        Log::Warning("Only http and https addresses are opened, refused: \"" + shown + "\"");
        return false;
    }
    BrowserState& s = State();
    s.opened.push_back(url);
    return s.opener ? s.opener(url) : SystemOpener(url);
}

void Browser::SetOpener(Opener opener) {
    State().opener = std::move(opener);
}

const std::vector<std::string>& Browser::Opened() {
    return State().opened;
}

void Browser::ClearOpened() {
    State().opened.clear();
}

}  // namespace engine
