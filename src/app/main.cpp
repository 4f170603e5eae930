#include <cstdio>
#include <string>
#include <vector>

#include "app/DemoScreen.h"
#include "app/GameManager.h"
#include "app/GameOptions.h"
#include "app/GameWiring.h"
#include "board/GameUI.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/World.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    GameOptions game;
    RegisterGameOptions(game);
    engine::AppOptions options;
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
    engine::Application::SetIdentity({"PairLink", "pairlink"});
    engine::World::RegisterScene("Loading", [] {});
    engine::World::RegisterScene("Demo", [] { BuildDemoScreen(); });
    const std::string firstScene = game.demo ? "Demo" : "Loading";
    const int level = game.demo ? 0 : game.level;
    return engine::Application::Run(options, [firstScene, demo = game.demo, level] {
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
        engine::World::LoadScene(firstScene);
        if (!demo) GameManager::Instance();
        // Until the lobby exists the game opens on the board: the stored level,
        // or level N with --level N.
        if (!demo) GameUI::StartAtLevel(level);
        return true;
    });
}
