// The game's fullest screen, built through the real start-up and forms at the
// reference size (1080 x 1920, the software renderer of headless runs and
// screenshots): the largest board (12 x 7) with its bomb tile blinking, a
// hint line, 40 stars in flight to the score counter and the pause pop-up
// open over it all.
//
//   BM_GameScreen_Draw     one draw of the game screen before the pop-up opens
//   BM_FullestScene_Draw   one draw of the whole screen, the scene standing still
//   BM_FullestScene_Logic  one frame of the game's logic (no drawing)
//   BM_FullestScene_Frame  one frame of logic and its draw
//   BM_FrameCopy           the yardstick: one 1080 x 1920 frame of pixels
//                          copied (memcpy), the least a drawn frame costs
//
// The counter "budget" is the share of a 60 Hz frame (16.7 ms) one iteration
// takes. The logic runs keep exactly 40 stars in the air: every few frames,
// with the timing stopped, the stars are replaced by 40 new ones that have
// just left their cells. PAIRLINK_DUMP_SCREEN=file.png writes the screen
// drawn by BM_FullestScene_Draw.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameStart.h"
#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "board/Star.h"
#include "core/Const.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Automation.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

constexpr int WIDTH = 1080;
constexpr int HEIGHT = 1920;
constexpr double FRAME_BUDGET_SECONDS = 1.0 / 60.0;
// The first level of the largest board size that has a bomb.
constexpr int FULLEST_LEVEL = 18;
constexpr int STARS = 40;
// Stars wait on their cells this many frames, then fly for at least as long again.
constexpr int STAR_WAIT_FRAMES = static_cast<int>(Const::STAR_STAY_TIME / FRAME_BUDGET_SECONDS) + 1;
constexpr int FLIGHT_FRAMES_MEASURED =
    static_cast<int>(Const::STAR_FLY_TIME / FRAME_BUDGET_SECONDS) - 2;

std::string DataDir() {
    return (std::filesystem::temp_directory_path() / "pairlink-bench-draw").string();
}

std::shared_ptr<GameUI> Game() {
    return FindOpenGameUI();
}

int StarCount(GameUI& game) {
    GameObject* content = game.itemContent.Get();
    return content ? static_cast<int>(content->GetComponentsInChildren<Star>().size()) : 0;
}

// Drops the stars alive and launches 40 new ones from the first cells of the
// board, then lets them wait out their stay: they leave their cells.
void RelaunchStars(GameUI& game) {
    if (GameObject* content = game.itemContent.Get())
        for (Star* star : content->GetComponentsInChildren<Star>()) Destroy(star->GetGameObject());
    PathList path;
    for (int i = 1; i <= game.row && static_cast<int>(path.size()) < STARS; ++i)
        for (int j = 1; j <= game.col && static_cast<int>(path.size()) < STARS; ++j)
            path.push_back({i, j});
    game.CreateAllStar(path);
    Automation::StepFrames(STAR_WAIT_FRAMES);
}

bool Tap(const std::string& path, std::string& error) {
    bool quit = false;
    const Json reply = Automation::Execute(R"({"cmd":"tap","path":")" + path + R"("})", quit);
    if (reply.value("ok", false)) return true;
    error = "tapping " + path + ": " + reply.dump();
    return false;
}

// Starts the game as `pairlink --headless --size 1080x1920 --level 18` does,
// then brings the board to its fullest: a hint, the pause pop-up and the stars.
bool OpenFullestScene(std::string& error) {
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directories(DataDir());
    AppOptions options;
    options.headless = true;
    options.dataDir = DataDir();
    options.assets = PAIRLINK_ASSET_ROOT;
    options.seed = 1;
    options.width = WIDTH;
    options.height = HEIGHT;
    GameOptions gameOptions;
    gameOptions.level = FULLEST_LEVEL;
    if (!Application::Start(options, GameStarter(gameOptions))) {
        error = "the game did not start";
        return false;
    }
    Automation::StepFrames(30);
    std::shared_ptr<GameUI> game = Game();
    if (!game || !game->bombItem.Get()) {
        error = "no game screen with a bomb";
        return false;
    }
    // As a player would: the bomb's guide closed, a hint bought, the pause button.
    for (const char* tap : {"GuideUI/Button", "GameUI/BottomArea/HintBtn"}) {
        if (!Tap(tap, error)) return false;
        Automation::StepFrames(30);
    }
    if (game->HintPath().empty()) {
        error = "no hint line";
        return false;
    }
    RelaunchStars(*game);
    if (StarCount(*game) != STARS) {
        error = "the stars did not take off";
        return false;
    }
    return true;
}

// Once open, the pause pop-up stays for the rest of the run.
bool pauseOpen = false;

// The pause pop-up over it all (the benchmarks from the first that asks on run with it).
bool OpenPause() {
    if (pauseOpen) return true;
    std::shared_ptr<GameUI> game = Game();
    std::string error;
    if (!game || !Tap("GameUI/TopArea/PauseBtn", error)) return false;
    Automation::StepFrames(60);  // the pop-up's opening animation settles
    RelaunchStars(*game);
    pauseOpen = true;
    return true;
}
void ReportBudget(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // elapsed / (iterations x 16.7 ms): below 1 fits a 60 Hz frame.
    state.counters["budget"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_BUDGET_SECONDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DrawStill(benchmark::State& state, const char* dumpVariable) {
    // The first draw uploads the textures; the rest draw from the caches.
    if (!Renderer::DrawOffscreen(WIDTH, HEIGHT)) {
        state.SkipWithError("no offscreen target");
        return;
    }
    if (const char* dump = std::getenv(dumpVariable)) Renderer::Screenshot(dump, WIDTH, HEIGHT);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::DrawOffscreen(WIDTH, HEIGHT));
    ReportBudget(state);
}

// The game screen alone: board, bomb, hint line and stars, no pop-up.
void BM_GameScreen_Draw(benchmark::State& state) {
    if (pauseOpen || Game() == nullptr) {
        state.SkipWithError("runs only before the pause pop-up opens");
        return;
    }
    DrawStill(state, "PAIRLINK_DUMP_GAME_SCREEN");
}
BENCHMARK(BM_GameScreen_Draw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullestScene_Draw(benchmark::State& state) {
    if (!OpenPause()) {
        state.SkipWithError("the pause pop-up did not open");
        return;
    }
    DrawStill(state, "PAIRLINK_DUMP_SCREEN");
}
BENCHMARK(BM_FullestScene_Draw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames while the stars fly; the scene is brought back to its fullest, off
// the clock, before they land.
template <bool WITH_DRAW>
void RunFrames(benchmark::State& state) {
    std::shared_ptr<GameUI> game = Game();
    if (!game || !OpenPause()) {
        state.SkipWithError("no game screen with its pause pop-up");
        return;
    }
    Renderer::DrawOffscreen(WIDTH, HEIGHT);
    int flown = 0;
    for (auto _ : state) {
        if (flown == FLIGHT_FRAMES_MEASURED) {
            state.PauseTiming();
            RelaunchStars(*game);
            flown = 0;
            state.ResumeTiming();
        }
        Automation::StepFrames(1);
        if constexpr (WITH_DRAW) benchmark::DoNotOptimize(Renderer::DrawOffscreen(WIDTH, HEIGHT));
        ++flown;
    }
    if (StarCount(*game) != STARS) state.SkipWithError("stars landed while measured");
    ReportBudget(state);
}

void BM_FullestScene_Logic(benchmark::State& state) {
    RunFrames<false>(state);
}
BENCHMARK(BM_FullestScene_Logic)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FullestScene_Frame(benchmark::State& state) {
    RunFrames<true>(state);
}
BENCHMARK(BM_FullestScene_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameCopy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(WIDTH) * HEIGHT * 4;
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    ReportBudget(state);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    if (!OpenFullestScene(error)) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        Application::Shutdown();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::Shutdown();
    std::filesystem::remove_all(DataDir());
    return 0;
}
