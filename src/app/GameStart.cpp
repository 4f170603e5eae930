#include "app/GameStart.h"

#include <cstdio>

#include "app/DemoScreen.h"
#include "app/GameManager.h"
#include "app/GameWiring.h"
#include "board/GameUI.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "services/AdsManager.h"
#include "services/DesktopNative.h"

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
    const std::string ads = game.ads;
    return [demo, level, ads] {
        WireGame();
        // The desktop stand-in answers rewarded videos by itself in a window
        // and only when told in scripted and headless runs.
        DesktopNative::Mode mode = engine::Application::Options().headless
                                       ? DesktopNative::Mode::MANUAL
                                       : DesktopNative::Mode::SIMULATE;
        if (!ads.empty()) DesktopNative::ParseMode(ads, mode);
        DesktopNative::SetMode(mode);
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
        // The native bridge object of the scene the game plays in.
        engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        // Until the lobby exists the game opens on the board: the stored level,
        // or level N with --level N.
        GameUI::StartAtLevel(level);
        return true;
    };
}
