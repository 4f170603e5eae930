#include "engine/Browser.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "engine/Assets.h"
#include "engine/EngineContext.h"
#include "engine/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

struct BrowserState {
    Browser::Opener opener;
    std::vector<std::string> opened;
};

BrowserState& State() {
    return EngineContext::Get<BrowserState>(EngineContext::Part::BROWSER);
}

// The prefix must be given in lower case, since just the text is lowered before the comparison.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsControlOrSpace(char ch) {
    auto c = static_cast<unsigned char>(ch);
    // Going through unsigned char matters: where char is signed, the bytes of UTF-8 text would be
    // negative and count as control characters here.
    return c <= 0x20 || c == 0x7f;
}

bool HasControlOrSpace(const std::string& text) {
    for (char ch : text)
        if (IsControlOrSpace(ch)) return true;
    return false;
}

// The scheme of an address ("file" for "file:///x"), lower case, or "" when the
// address starts with no scheme (a plain path such as "Web/privacy.html").
std::string SchemeOf(const std::string& address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return "";
    std::string scheme;
    for (char ch : address) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == ':') return scheme;
        // A character that no scheme may hold ends the search, so a colon further on does not
        // count: "Web/a:b.html" stops at the slash and is a plain path.
        if (!std::isalnum(c) && ch != '+' && ch != '-' && ch != '.') return "";
        scheme += static_cast<char>(std::tolower(c));
    }
    return "";
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// "%XX" escapes decoded; nothing when an escape is broken or decodes to a
// control character.
std::optional<std::string> PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the percent sign. "%41" has size 3, so 0 + 2 passes
        // and gives 'A'; "%4" has size 2 and is refused before text[i + 2] is read.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        char decoded = static_cast<char>(high * 16 + low);
        auto c = static_cast<unsigned char>(decoded);
        // A decoded space is let through, unlike a raw one in the address: a page with a space in
        // its name can be reached by a "file:" URL with "%20", not by its plain path.
        if (c < 0x20 || c == 0x7f) return std::nullopt;
        out += decoded;
        i += 2;
    }
    return out;
}

// Every byte but the unreserved characters and '/' as "%XX".
std::string PercentEncodePath(const std::string& path) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // The shift and the mask below need the unsigned value, or a byte above 0x7f could index
        // before the table. A space (0x20) becomes "%20", and the two bytes of a UTF-8 "é" become
        // "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        }
    }
    return out;
}

// The path of a "file:" URL on this machine ("file:/p", "file:///p",
// "file://localhost/p"), decoded; nothing for another host or a relative path.
std::optional<std::string> FileUrlPath(const std::string& url) {
    std::string rest = url.substr(std::strlen("file:"));
    if (rest.rfind("//", 0) == 0) {
        // The host lies between the two slashes and the next one. For "//localhost/p" the path
        // starts at 11 and the host is the 9 characters from 2; for "///p" it starts at 2 and the
        // host is empty.
        size_t pathStart = rest.find('/', 2);
        if (pathStart == std::string::npos) return std::nullopt;
        std::string host = rest.substr(2, pathStart - 2);
        for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest = rest.substr(pathStart);
    }
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    return PercentDecode(rest);
}

// Compares whole path components, so a name such as "a..b" is no parent.
bool NamesAParent(const fs::path& path) {
    for (const auto& part : path)
        if (part == "..") return true;
    return false;
}

// True when `inner` lies strictly below `outer`, both resolved.
bool IsBelow(const fs::path& inner, const fs::path& outer) {
    // Walking by component rather than by character keeps "/data/webx/p" from counting as below
    // "/data/web". When outer is used up, inner must have something left, so the folder itself is
    // not below itself.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return i != inner.end();
}

// The file an asset-page address names, before links are followed: an asset
// path below the tree's folder, or the path of a local "file:" URL.
std::optional<fs::path> AssetPagePath(const std::string& address) {
    const std::string scheme = SchemeOf(address);
    if (scheme == "file") {
        std::optional<std::string> path = FileUrlPath(address);
        // The check runs on the decoded path, so "%2e%2e" is caught like "..".
        if (!path || NamesAParent(*path)) return std::nullopt;
        return fs::path(*path);
    }
    // Any other scheme ends here, "http" included; a drive prefix such as "C:" also reads as a
    // scheme.
    if (!scheme.empty()) return std::nullopt;
    fs::path relative(address);
    if (relative.is_absolute() || NamesAParent(relative)) return std::nullopt;
    return fs::path(Assets::Root()) / relative;
}

// Without a window on a real display there is nobody to show a browser to.
bool HasRealDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
// SDL hands the address to xdg-open in a process of its own and reports
// success whatever becomes of it; without xdg-open nothing would ever show.
bool HasPageOpener() {
    const char* path = SDL_getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // The bound is inclusive so that an empty entry after a final colon is still looked at. The
    // last round sets start to size + 1, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path dir = dirs.substr(start, end - start);
        // An empty entry in PATH stands for the current directory.
        if (dir.empty()) dir = ".";
        std::error_code ec;
        const fs::path program = dir / "xdg-open";
        if (fs::is_regular_file(program, ec) && access(program.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}
constexpr const char* NO_OPENER = "no program to open web pages (xdg-open) on this machine";
#else
// On these systems the answer is left to the result of SDL_OpenURL.
bool HasPageOpener() {
    return true;
}
constexpr const char* NO_OPENER = "";
#endif

// The default opener. The checks come before the SDL call because a success from SDL alone does
// not prove that a page appeared; each failure logs its own reason.
bool SystemOpener(const std::string& url) {
    if (!HasRealDisplay()) {
        Log::Warning("The web page could not be opened: no display to show a browser on: " + url);
        return false;
    }
    if (!HasPageOpener()) {
        Log::Warning(std::string("The web page could not be opened: ") + NO_OPENER + ": " + url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("The web page could not be opened: " + url + " " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

namespace detail {
EngineContext::PartState BrowserPart() {
    return EngineContext::Make<BrowserState>();
}
}  // namespace detail

bool Browser::IsWebAddress(const std::string& url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    if (HasControlOrSpace(url)) return false;
    // A host must follow the scheme.
    size_t hostEnd = url.find_first_of("/?#", schemeLength);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    return hostEnd > schemeLength;
}

std::string Browser::AssetPageUrl(const std::string& address) {
    if (address.empty() || HasControlOrSpace(address)) return "";
    std::optional<fs::path> file = AssetPagePath(address);
    if (!file) return "";
    std::error_code ec;
    // The root is resolved too: if it is reached through a link, the resolved file would otherwise
    // never compare as below it.
    const fs::path root = fs::canonical(Assets::Root(), ec);
    if (ec) return "";
    // canonical follows links and fails for a missing file. The containment test must use this
    // result, as a link inside the tree may lead out of it.
    const fs::path resolved = fs::canonical(*file, ec);
    if (ec || !fs::is_regular_file(resolved, ec) || !IsBelow(resolved, root)) return "";
    return "file://" + PercentEncodePath(resolved.string());
}

bool Browser::OpenUrl(const std::string& address) {
    std::string url = IsWebAddress(address) ? address : AssetPageUrl(address);
    if (url.empty()) {
        std::string shown;
        for (char ch : address) {
            auto c = static_cast<unsigned char>(ch);
            // Control characters are masked so that a refused address cannot break the log line.
            shown += (c < 0x20 || c == 0x7f) ? '?' : ch;
        }
        Log::Warning("Only web addresses and pages of the asset tree are opened, refused: \"" +
                     shown + "\"");
        return false;
    }
    BrowserState& s = State();
    // Recorded before the opener runs, so the address stays in the list even when opening fails.
    s.opened.push_back(url);
    return s.opener ? s.opener(url) : SystemOpener(url);
}

void Browser::SetOpener(Opener opener) {
    State().opener = std::move(opener);
}

const std::vector<std::string>& Browser::Opened() {
    // This is the live list, not a copy: later calls of OpenUrl and ClearOpened change what the
    // caller sees, and the reference must not outlive the running engine.
    return State().opened;
}

void Browser::ClearOpened() {
    State().opened.clear();
}

}  // namespace engine
