#include <cstdio>
#include <string>
#include <vector>

#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "core/GameBoot.h"
#include "core/GameComponents.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/World.h"
#include "engine/ui/DemoScreen.h"
#include "ui/UIAutomation.h"
#include "ui/UIComponents.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::AppOptions options;
    std::string error;
    if (!engine::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "pairlink: %s\n%s\n", error.c_str(),
                     engine::UsageText("pairlink").c_str());
        return 2;
    }
    if (options.help) {
        std::printf("PairLink %s - a tile-pair puzzle\n%s\n", PAIRLINK_VERSION,
                    engine::UsageText("pairlink").c_str());
        std::printf(
            "  --headless        no window; frames advance on a virtual clock\n"
            "  --data-dir DIR    where prefs.json (the save) lives\n"
            "  --assets DIR      the asset tree (default: assets/ next to the program)\n"
            "  --seed N          seed of the game's random source\n"
            "  --size WxH        window size in pixels (default 540x960)\n"
            "  --frames N        headless without a script: frames to run (default 60)\n"
            "  --script FILE     automation script, one JSON command per line (- = stdin)\n"
            "  --ads MODE        manual or simulate: the desktop stand-in for advertisements\n"
            "  --font FILE       a font file to use instead of the one fontconfig finds\n"
            "  --demo            show the UI demo screen\n"
            "  --level N         open the game screen at level N instead of the lobby\n");
        return 0;
    }
    if (options.version) {
        std::printf("pairlink %s\n", PAIRLINK_VERSION);
        return 0;
    }
    engine::World::RegisterScene("Loading", [] {});
    engine::World::RegisterScene("Demo", [] { engine::BuildDemoScreen(); });
    const std::string firstScene = options.demo ? "Demo" : "Loading";
    const int level = options.demo ? 0 : options.level;
    return engine::Application::Run(options, [firstScene, demo = options.demo, level] {
        RegisterGameComponents();
        RegisterUIComponents();
        InstallUIAutomation();
        InstallGameAutomation();
        if (!demo) {
            // Configuration that cannot serve ends the start here, with the
            // document and member it concerns.
            std::string bootError;
            if (!GameBoot::LoadCoreData(bootError)) {
                std::fprintf(stderr, "pairlink: %s\n", bootError.c_str());
                return false;
            }
        }
        engine::World::LoadScene(firstScene);
        // Until the lobby exists the game opens on the board: the stored level,
        // or level N with --level N.
        if (!demo) GameUI::StartAtLevel(level);
        return true;
    });
}
