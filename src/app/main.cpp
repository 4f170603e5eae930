#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/Application.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    GameOptions game;
    const int code =
        ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, game);
    if (code >= 0) return code;
    return engine::Application::Run(options, GameStarter(game));
}
