#include "app/GameStart.h"

#include <climits>

#include "app/Autoplay.h"
#include "app/DemoScreen.h"
#include "app/GameManager.h"
#include "app/GameWiring.h"
#include "app/HallController.h"
#include "app/StartupMeasure.h"
#include "board/GameUI.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "screens/LoadingScene.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"

int ReadCommandLine(const std::vector<std::string>& args, engine::AppOptions& options,
                    GameOptions& game) {
    engine::ClearOptions();
    RegisterGameOptions(game);
    std::string error;
    if (!engine::ParseOptions(args, options, error) ||
        !ValidateLevelCheckOptions(options, game, error)) {
        engine::Console::Err("pairlink: " + error + "\n" + engine::UsageText("pairlink") + "\n");
        return 2;
    }
    if (options.help) {
        engine::Console::Out(std::string("PairLink ") + PAIRLINK_VERSION +
                             " - a tile-pair puzzle\n" + engine::UsageText("pairlink") + "\n" +
                             engine::OptionHelp());
        return 0;
    }
    if (options.version) {
        engine::Console::Out(std::string("pairlink ") + PAIRLINK_VERSION + "\n");
        return 0;
    }
    // A reported level without --frames runs until the level ends.
    if (game.autoplayReport && options.frames < 0) options.frames = INT_MAX;
    return -1;
}

namespace {

// The game plays itself from the first frame on.
void InstallAutoplay(const GameOptions& game, bool headless) {
    Autoplay::Settings settings;
    settings.delay = game.autoplayDelay >= 0 ? game.autoplayDelay : (headless ? 0.0 : 0.6);
    settings.report = game.autoplayReport;
    const engine::AppOptions& options = engine::Application::Options();
    if (game.autoplayReport && options.script.empty() && options.frames >= 0 &&
        options.frames != INT_MAX)
        settings.frames = options.frames;
    Autoplay::Install(settings);
}

}  // namespace

std::function<bool()> GameStarter(const GameOptions& game) {
    engine::Application::SetIdentity({"PairLink", "pairlink"});
    engine::World::RegisterScene("Loading", [] { BuildLoadingScene(); });
    engine::World::RegisterScene("Hall", [] { BuildHallScene(); });
    engine::World::RegisterScene("Demo", [] { BuildDemoScreen(); });
    const bool demo = game.demo;
    const int level = demo ? 0 : game.level;
    const std::string ads = game.ads;
    const bool autoplay = game.autoplay && !demo;
    const GameOptions autoplayOptions = game;
    return [demo, level, ads, autoplay, autoplayOptions] {
        // Start-up stores the record several times over (created, repaired,
        // the level opened, its board dealt): one write at the end does.
        engine::Prefs::Batch oneWrite;
        WireGame();
        InstallStartupMeasure();
        // The desktop stand-in answers rewarded videos by itself in a window
        // and only when told in scripted and headless runs; a game that plays
        // itself gets its videos paid by themselves there too.
        const bool headless = engine::Application::Options().headless;
        DesktopBridge::Mode mode =
            headless && !autoplay ? DesktopBridge::Mode::MANUAL : DesktopBridge::Mode::SIMULATE;
        if (!ads.empty()) DesktopBridge::ParseMode(ads, mode);
        DesktopBridge::SetMode(mode);
        // Before the first screen opens, so that the board's first deal is seen.
        if (autoplay) InstallAutoplay(autoplayOptions, headless);
        if (demo) {
            engine::World::LoadScene("Demo");
            return true;
        }
        // Configuration that cannot serve ends the start here, with the
        // document and member it concerns, before anything is shown.
        std::string configError;
        if (!GameManager::LoadConfiguration(configError) ||
            !GameManager::CheckFirstScreenViews(configError)) {
            engine::Console::Err("pairlink: " + configError + "\n");
            return false;
        }
        if (level <= 0) {
            // The loading bar fills, then the lobby starts the game.
            engine::World::LoadScene("Loading");
            return true;
        }
        // A developer's shortcut: the lobby at once, then the board of level N.
        engine::World::LoadScene("Hall");
        GameUI::StartAtLevel(level);
        return true;
    };
}
