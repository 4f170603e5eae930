#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/LevelChecker.h"
#include "engine/Application.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    GameOptions game;
    const int code =
        ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, game);
    if (code >= 0) return code;
    // The level check plays through child runs of this program and ends here.
    if (game.check.enabled) return RunLevelCheck(options, game.check);
    return engine::Application::Run(options, GameStarter(game));
}
