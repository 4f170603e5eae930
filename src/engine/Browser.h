#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Opens web pages in the system browser. Only "http://" and "https://"
// addresses are handed on, straight to SDL's URL opener (no shell is involved).
// Runs without a real window (headless, tests) open nothing: the address is
// only recorded.
class Browser {
  public:
    using Opener = std::function<bool(const std::string& url)>;

    // False (with a warning) for anything that is not a plain web address, or
    // when the opener fails.
    static bool OpenUrl(const std::string& url);
    // An "http" or "https" address (scheme in any case) with a host and
    // without spaces or control characters.
    static bool IsWebAddress(const std::string& url);

    // Replaces what opens an accepted address; an empty opener restores the default.
    static void SetOpener(Opener opener);
    // Every accepted address handed to the opener, oldest first.
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
};

}  // namespace engine
