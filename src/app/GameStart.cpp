#include "app/GameStart.h"

#include <cstdio>

#include "app/DemoScreen.h"
#include "app/GameManager.h"
#include "app/GameWiring.h"
#include "board/GameUI.h"
#include "engine/Application.h"
#include "engine/World.h"

int ReadCommandLine(const std::vector<std::string>& args, engine::AppOptions& options,
                    GameOptions& game) {
    engine::ClearOptions();
    RegisterGameOptions(game);
    std::string error;
    if (!engine::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "pairlink: %s\n%s\n", error.c_str(),
                     engine::UsageText("pairlink").c_str());
        return 2;
    }
    if (options.help) {
        std::printf("PairLink %s - a tile-pair puzzle\n%s\n%s", PAIRLINK_VERSION,
                    engine::UsageText("pairlink").c_str(), engine::OptionHelp().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("pairlink %s\n", PAIRLINK_VERSION);
        return 0;
    }
    return -1;
}

std::function<bool()> GameStarter(const GameOptions& game) {
    engine::Application::SetIdentity({"PairLink", "pairlink"});
    engine::World::RegisterScene("Loading", [] {});
    engine::World::RegisterScene("Demo", [] { BuildDemoScreen(); });
    const bool demo = game.demo;
    const int level = demo ? 0 : game.level;
    return [demo, level] {
        WireGame();
        if (!demo) {
            // Configuration that cannot serve ends the start here, with the
            // document and member it concerns.
            std::string bootError;
            if (!GameManager::LoadCoreData(bootError)) {
                std::fprintf(stderr, "pairlink: %s\n", bootError.c_str());
                return false;
            }
        }
        engine::World::LoadScene(demo ? "Demo" : "Loading");
        if (demo) return true;
        GameManager::Instance();
        // Until the lobby exists the game opens on the board: the stored level,
        // or level N with --level N.
        GameUI::StartAtLevel(level);
        return true;
    };
}
