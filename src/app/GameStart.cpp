#include "app/GameStart.h"

#include <climits>

#include "app/Autoplay.h"
#include "app/DemoScreen.h"
#include "app/GameHooks.h"
#include "app/GameManager.h"
#include "app/GameWiring.h"
#include "app/HallController.h"
#include "app/StartupMeasure.h"
#include "board/GameUI.h"
#include "core/Config.h"
#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "core/Singleton.h"
#include "core/iResourceManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Replay.h"
#include "engine/World.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "screens/LoadingScene.h"
#include "services/AudioManager.h"
#include "services/TaskRunner.h"
#include "services/Toast.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/DesktopVideoOverlay.h"
#include "ui/PopUpManager.h"
#include "ui/UIMaskMgr.h"

int ReadCommandLine(const std::vector<std::string>& args, engine::AppOptions& options,
                    GameOptions& game) {
    engine::ClearOptions();
    RegisterGameOptions(game);
    std::string error;
    if (!engine::ParseOptions(args, options, error) ||
        !ValidateLevelCheckOptions(options, game, error) ||
        !ValidateReplayOptions(options, game, error)) {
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

// The desktop stand-in's mode when --ads does not say: it answers rewarded
// videos by itself in a window and only when told in scripted and headless
// runs; a game that plays itself gets its videos paid by themselves there too.
DesktopBridge::Mode AdsMode(const std::string& ads, bool headless, bool autoplay) {
    DesktopBridge::Mode mode =
        headless && !autoplay ? DesktopBridge::Mode::MANUAL : DesktopBridge::Mode::SIMULATE;
    if (!ads.empty()) DesktopBridge::ParseMode(ads, mode);
    return mode;
}

// What a recording keeps of the game's options.
engine::Json RecordedOptions(const GameOptions& game) {
    engine::Json options = engine::Json::object();
    options["ads"] = game.ads;
    options["demo"] = game.demo;
    options["level"] = game.level;
    options["autoplay"] = game.autoplay;
    return options;
}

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

int ReadReplay(engine::AppOptions& options, GameOptions& game) {
    std::string error;
    if (!engine::Replay::Load(options.replay, PAIRLINK_VERSION, error)) {
        std::fprintf(stderr, "pairlink: %s\n", error.c_str());
        return 1;
    }
    const engine::ReplayFile& file = engine::Replay::Loaded();
    const engine::Json& recorded = file.game;
    auto text = [&](const char* name, std::string& out) {
        auto it = recorded.find(name);
        if (it == recorded.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    auto flag = [&](const char* name, bool& out) {
        auto it = recorded.find(name);
        if (it == recorded.end() || !it->is_boolean()) return false;
        out = it->get<bool>();
        return true;
    };
    std::string ads;
    bool autoplay = false;
    auto level = recorded.find("level");
    DesktopBridge::Mode mode = DesktopBridge::Mode::MANUAL;
    if (!text("ads", ads) || (!ads.empty() && !DesktopBridge::ParseMode(ads, mode)) ||
        !flag("demo", game.demo) || !flag("autoplay", autoplay) || level == recorded.end() ||
        !level->is_number_integer() || level->get<long long>() < 0 ||
        level->get<long long>() > 1'000'000) {
        std::fprintf(stderr,
                     "pairlink: the replay %s is refused: line 1: the game's options are "
                     "damaged\n",
                     options.replay.c_str());
        return 1;
    }
    game.level = level->get<int>();
    // The stand-in for advertisements works as it did while recording; its
    // reports come from the replay, and the player's part is in the input.
    game.ads = DesktopBridge::ModeName(AdsMode(ads, !file.window, autoplay));
    game.autoplay = false;
    game.autoplayReport = false;
    options.seed = file.seed;
    options.width = file.width;
    options.height = file.height;
    options.safeArea = file.safeArea;
    return -1;
}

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
    engine::Replay::SetGameOptions(RecordedOptions(game));
    return [demo, level, ads, autoplay, autoplayOptions] {
        // Start-up stores the record several times over (created, repaired,
        // the level opened, its board dealt): one write at the end does.
        engine::Prefs::Batch oneWrite;
        WireGame();
        InstallStartupMeasure();
        const bool headless = engine::Application::Options().headless;
        DesktopBridge::SetMode(AdsMode(ads, headless, autoplay));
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

void StopGame() {
    // What reaches into the engine goes while it still runs.
    Autoplay::Remove();
    iResourceManager::UnLoad();
    engine::Application::Shutdown();
    // The game's own statics: nothing here touches the engine any more.
    ResetHooks();
    MessageCenter::RemoveAllMsgListener();
    SaveModel::player.reset();
    GalleryModel::Reset();
    Config::Destory();
    IndexManager::Destory();
    PopUpManager::Destory();
    GameManager::ForgetConfiguration();
    AllSceneSingletonSet::_ddolObjects.clear();
    UIMaskMgr::_Instance.Reset();
    AdsManager::instance.Reset();
    AdsManager::_androidBridge.reset();
    TaskRunner::instance.Reset();
    Toast::current.Reset();
    DesktopVideoOverlay::current.Reset();
    DesktopBridge::ClearRequests();
    DesktopBridge::SetMode(DesktopBridge::Mode::MANUAL);
    AudioManager::playedEffects.clear();
    AudioManager::droppedEffects = 0;
}
