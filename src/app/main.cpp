#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/LevelChecker.h"
#include "app/WebHost.h"
#include "engine/Application.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// A window brings the system's OpenGL driver, display and sound server
// libraries, which keep memory for the life of the process; with the short
// stacks of a bare run their leaks cannot be told from ours, so the sanitizer
// build checks leaks where no window is open (the tests, headless runs).
void IgnoreWindowLeaks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}
}  // namespace

int main(int argc, char** argv) {
    engine::AppOptions options;
    GameOptions game;
    const int code =
        ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, game);
    if (code >= 0) return code;
    if (!options.replay.empty() && ReadReplay(options, game) >= 0) return 1;
    // The level check plays through child runs of this program and ends here.
    if (game.check.enabled) return RunLevelCheck(options, game.check);
    if (!options.headless && options.script.empty()) IgnoreWindowLeaks();
    InstallWebHost();
    return engine::Application::Run(options, GameStarter(game));
}
