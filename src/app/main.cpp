#include <cstdlib>
#include <cstring>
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

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build knows the one leak that is not ours (fontconfig keeps
// pieces of its parsed configuration for the whole process), so that a bare
// run of it ends cleanly. Full stack unwinding at every allocation is not
// asked for here: a software OpenGL driver allocates while it registers the
// frames of its generated code, and the full unwinder waits for that very
// registration, so a window would hang at its first frame. The tests ask for
// full stacks themselves (ASAN_OPTIONS), and with them the suppression names
// fontconfig's own function, so that a leak of ours that merely passes
// through fontconfig is still reported; with the short stacks of a bare run
// it names the library.
extern "C" const char* __lsan_default_suppressions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options && std::strstr(options, "fast_unwind_on_malloc=0"))
        return "leak:FcInitLoadConfigAndFonts\n";
    return "leak:FcInitLoadConfigAndFonts\nleak:libfontconfig.so\n";
}
#endif
