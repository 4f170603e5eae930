// A frame of the window loop on the largest board at rest (level 13, 12 x 7
// tiles, nothing moving) at the window's default size of 540 x 960: the
// game's logic alone, the logic with the check that the picture is unchanged
// (what the window now does while nothing moves), and the logic with the
// scene drawn as well (what it did on every frame before, present left out).
// The whole game runs headless through the host interface. The counter
// "changed" counts the frames the check would have drawn: 1, the first.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Loop.h"
#include "engine/Screen.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/Renderer.h"
#include "pairlink/host.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Starts the game once for every benchmark of the run and lets the board settle.
bool StartBoard() {
    static int code = -1;
    if (code >= 0) return code == 0;
    namespace fs = std::filesystem;
    static const std::string data =
        (fs::temp_directory_path() / ("pairlink-bench-idle-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(data);
    const char* argv[] = {"bench",  "--headless", "--data-dir", data.c_str(),
                          "--seed", "3",          "--level",    "13",
                          "--size", "540x960",    "--assets",   PAIRLINK_ASSET_ROOT};
    code = pairlink_host_start(static_cast<int>(std::size(argv)), argv);
    for (int i = 0; code == 0 && i < 120; ++i) pairlink_host_frame(FRAME);
    return code == 0;
}

void RunFrames(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pairlink_host_frame(FRAME));
}

void BM_BoardAtRestLogicOnly(benchmark::State& state) {
    if (!StartBoard()) return state.SkipWithError("the game did not start");
    RunFrames(state);
}
BENCHMARK(BM_BoardAtRestLogicOnly)->Unit(benchmark::kMicrosecond);

void BM_BoardAtRestLogicAndWatch(benchmark::State& state) {
    if (!StartBoard()) return state.SkipWithError("the game did not start");
    engine::FrameWatch watch;
    int changed = 0;
    const int system = engine::Loop::AddSystem(engine::FrameSlot::DRAW, [&] {
        if (watch.Changed(engine::Screen::Width(), engine::Screen::Height(), {0, 0, 0, 1}))
            ++changed;
    });
    RunFrames(state);
    engine::Loop::RemoveSystem(system);
    // One for the first record; any more means something on the board moved.
    state.counters["changed"] = changed;
    state.counters["recordBytes"] = static_cast<double>(watch.RecordSize());
}
BENCHMARK(BM_BoardAtRestLogicAndWatch)->Unit(benchmark::kMicrosecond);

// The check alone: the walk drawing makes (most of it) and the record.
void BM_BoardAtRestWatchOnly(benchmark::State& state) {
    if (!StartBoard()) return state.SkipWithError("the game did not start");
    engine::FrameWatch watch;
    const int width = engine::Screen::Width(), height = engine::Screen::Height();
    for (auto _ : state) benchmark::DoNotOptimize(watch.Changed(width, height, {0, 0, 0, 1}));
}
BENCHMARK(BM_BoardAtRestWatchOnly)->Unit(benchmark::kMicrosecond);

void BM_BoardAtRestLogicAndDraw(benchmark::State& state) {
    if (!StartBoard()) return state.SkipWithError("the game did not start");
    const int system = engine::Loop::AddSystem(engine::FrameSlot::DRAW, [] {
        benchmark::DoNotOptimize(
            engine::Renderer::DrawOffscreen(engine::Screen::Width(), engine::Screen::Height()));
    });
    RunFrames(state);
    engine::Loop::RemoveSystem(system);
}
BENCHMARK(BM_BoardAtRestLogicAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
