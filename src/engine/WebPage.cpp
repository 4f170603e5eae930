#include "engine/WebPage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Automation.h"
#include "engine/Browser.h"
#include "engine/Json.h"
#include "engine/WebPlatform.h"

namespace {

// clang-format off
EM_JS(void, OpenPageInNewTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

}  // namespace

namespace engine {

void WebPage::Install() {
    // Pages of the asset tree are served beside the game (Web/ next to
    // index.html): the packed tree's file URL becomes that relative address.
    Browser::SetOpener([](const std::string& url) {
        std::string address = url;
        const std::string packed = "file:///assets/";
        if (address.rfind(packed, 0) == 0) address = address.substr(packed.size());
        OpenPageInNewTab(address.c_str());
        return true;
    });
    // The snapshot's "log" member collects from here on.
    Automation::Install();
}

}  // namespace engine

// The page's way into the automation driver: one JSON command in, one JSON
// reply out, as a string the caller frees with _free.
extern "C" EMSCRIPTEN_KEEPALIVE char* PairLinkWebCommand(const char* line) {
    // A command may tap or change the page: the frames run at full pace.
    engine::WebPlatform::FrameActive();
    bool quit = false;
    const std::string reply =
        engine::WriteJson(engine::Automation::Execute(line ? line : "", quit));
    char* out = static_cast<char*>(std::malloc(reply.size() + 1));
    if (out) std::memcpy(out, reply.c_str(), reply.size() + 1);
    return out;
}

#else

namespace engine {

void WebPage::Install() {}

}  // namespace engine

#endif
