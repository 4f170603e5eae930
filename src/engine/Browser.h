#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Opens web pages in the system browser. Two kinds of address are handed on,
// straight to SDL's URL opener (no shell is involved):
//  - "http://" and "https://" addresses;
//  - pages shipped in the asset tree, named by their path in the tree
//    ("Web/privacy.html") or by a "file:" URL of a file inside it. These go to
//    the opener as the "file://" URL of the file itself, after links are
//    followed, and only when that file lies inside the tree (the tree's own
//    folder resolved the same way). Such an address never names a parent
//    folder ("..").
// Runs without a real window (headless, tests) open nothing: the address is
// recorded and the open fails with a warning that says why, as it does where
// no program to open pages is installed (xdg-open on Linux).
class Browser {
  public:
    using Opener = std::function<bool(const std::string& url)>;

    // False (with a warning) for anything else, or when the opener fails
    // (no display, no program to open pages, the system refused).
    static bool OpenUrl(const std::string& address);
    // An "http" or "https" address (scheme in any case) with a host and
    // without spaces or control characters.
    static bool IsWebAddress(const std::string& url);
    // The "file://" URL of the asset-tree file that the address names, or ""
    // when it names no regular file inside the tree.
    static std::string AssetPageUrl(const std::string& address);

    // Replaces what opens an accepted address; an empty opener restores the default.
    static void SetOpener(Opener opener);
    // Every accepted address handed to the opener, oldest first.
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
};

}  // namespace engine
