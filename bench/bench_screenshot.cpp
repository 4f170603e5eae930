// The automation's screenshot command at 1080 x 1920 on the real game screen
// (level 3, 30 frames in), whole and in its two halves: drawing the frame
// offscreen and writing it as PNG. "LibraryDefaults" writes the same frame with
// SDL_image's own PNG writer (zlib level 6, adaptive filters), the way
// screenshots were written before, for comparison.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/Application.h"
#include "engine/Automation.h"
#include "engine/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/Renderer.h"

namespace {

namespace fs = std::filesystem;

// Times five paths from the running game to a PNG, all on one lazily started game that every
// benchmark gets through TheGame(). The first benchmark to run pays for the start, outside its
// timed loop, and the others find the same instance. The three encoding benchmarks draw their
// frame once before the loop, so drawing stays out of their times. Those that write files
// overwrite one path in a per-process temporary directory. WIDTH and HEIGHT must match the --size
// string passed in Game().
constexpr int WIDTH = 1080;
constexpr int HEIGHT = 1920;

struct Game {
    fs::path dir;
    bool started = false;
    // A negative code from ReadCommandLine means carry on and start; zero or above leaves started
    // false, and each benchmark then skips itself with an error. The process id in the directory
    // name keeps simultaneous runs apart.
    Game() {
        dir = fs::temp_directory_path() / ("pairlink-bench-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine::Log::SetEchoToStderr(false);
        engine::AppOptions options;
        GameOptions game;
        const int code =
            ReadCommandLine({"--headless", "--level", "3", "--seed", "1", "--size", "1080x1920",
                             "--data-dir", dir.string(), "--assets", PAIRLINK_ASSET_ROOT},
                            options, game);
        started = code < 0 && engine::Application::Start(options, GameStarter(game));
        if (started) engine::Automation::StepFrames(30);
    }
    // Shuts the game down before deleting its data directory. The error_code overload reports a
    // failed removal without throwing, which matters in a destructor.
    ~Game() {
        if (started) engine::Application::Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string File() const { return (dir / "shot.png").string(); }
};

// The local static is built on the first call and destroyed at normal program exit, so a run whose
// filter matches no benchmark never starts the game.
Game& TheGame() {
    static Game game;
    return game;
}

void BM_ScreenshotCommand(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.started) return state.SkipWithError("the game did not start");
    auto& hooks = engine::Automation::GetHooks();
    // Leaving the loop right after SkipWithError is required, as the library does not end it by
    // itself.
    for (auto _ : state) {
        int width = 0, height = 0;
        if (!hooks.screenshot(game.File(), width, height))
            return state.SkipWithError("the screenshot failed");
    }
    // Read after timing stops: the size of the last iteration's file.
    state.counters["bytes"] = static_cast<double>(fs::file_size(game.File()));
}
BENCHMARK(BM_ScreenshotCommand)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DrawOffscreen(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.started) return state.SkipWithError("the game did not start");
    for (auto _ : state) benchmark::DoNotOptimize(engine::Renderer::DrawOffscreen(WIDTH, HEIGHT));
}
BENCHMARK(BM_DrawOffscreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WritePng(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.started) return state.SkipWithError("the game did not start");
    SDL_Surface* frame = engine::Renderer::DrawOffscreen(WIDTH, HEIGHT);
    std::string error;
    for (auto _ : state)
        if (!engine::PngWriter::Write(game.File(), frame, error))
            return state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(fs::file_size(game.File()));
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EncodePngInMemory(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.started) return state.SkipWithError("the game did not start");
    SDL_Surface* frame = engine::Renderer::DrawOffscreen(WIDTH, HEIGHT);
    std::string error;
    // Lives outside the loop, so its size after the last iteration is still there for the counter.
    std::vector<unsigned char> out;
    for (auto _ : state)
        if (!engine::PngWriter::Encode(frame, out, error))
            return state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodePngInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WritePngLibraryDefaults(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.started) return state.SkipWithError("the game did not start");
    SDL_Surface* frame = engine::Renderer::DrawOffscreen(WIDTH, HEIGHT);
    // IMG_SavePNG answers 0 on success, the reverse of the bool from PngWriter::Write.
    for (auto _ : state)
        if (IMG_SavePNG(frame, game.File().c_str()) != 0)
            return state.SkipWithError(IMG_GetError());
    state.counters["bytes"] = static_cast<double>(fs::file_size(game.File()));
}
BENCHMARK(BM_WritePngLibraryDefaults)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
