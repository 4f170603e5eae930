#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/LevelChecker.h"
#include "app/WebHost.h"
#include "engine/Application.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    GameOptions game;
    const int code =
        ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, game);
    if (code >= 0) return code;
    // The level check plays through child runs of this program and ends here.
    if (game.check.enabled) return RunLevelCheck(options, game.check);
    InstallWebHost();
    return engine::Application::Run(options, GameStarter(game));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build knows the one leak that is not ours (fontconfig keeps
// pieces of its parsed configuration for the whole process), so a bare run
// of it ends cleanly; full stacks let that suppression name fontconfig's own
// function without hiding a leak of ours that merely passes through it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\n";
}
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif
