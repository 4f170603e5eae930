// A frame of the window loop on the largest board at rest (level 13, 12 x 7
// tiles, nothing moving) at the window's default size of 540 x 960: the
// game's logic alone, the logic with the check that the picture is unchanged
// (what the window now does while nothing moves), and the logic with the
// scene drawn as well (what it did on every frame before, present left out).
// The whole game runs headless through the host interface. The counter
// "changed" counts the frames the check would have drawn: 1, the first.
//
// With PAIRLINK_BENCH_SCENE set, the animating screens at 540 x 960 instead,
// one frame of logic and drawing into a target that keeps its pixels (as a
// window drawn in software does, the present left out), drawn where it
// changed or drawn whole:
//   hint  the first level, its hint blinking by itself (BM_HintBlinking_*)
//   rays  the gold pop-up after the stand-in video, its rays turning
//         (BM_RewardRays_*)
// The counter "drawn" is the share of the target's pixels drawn per frame.
// bench/idle_cpu.sh --cases measures the same screens in a real window.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Loop.h"
#include "engine/Screen.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/Renderer.h"
#include "pairlink/host.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

std::string Scene() {
    const char* scene = std::getenv("PAIRLINK_BENCH_SCENE");
    return scene ? scene : "board";
}

bool Tap(const char* path) {
    bool quit = false;
    const std::string command = std::string(R"({"cmd":"tap","path":")") + path + R"("})";
    return engine::Automation::Execute(command, quit).value("ok", false);
}

// Starts the game once for every benchmark of the run and lets the scene settle.
bool StartScene(const std::string& wanted) {
    static int code = -1;
    if (Scene() != wanted) return false;
    if (code >= 0) return code == 0;
    namespace fs = std::filesystem;
    static const std::string data =
        (fs::temp_directory_path() / ("pairlink-bench-idle-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(data);
    std::vector<const char*> argv = {
        "bench", "--headless", "--data-dir", data.c_str(), "--seed",
        "3",     "--size",     "540x960",    "--assets",   PAIRLINK_ASSET_ROOT};
    if (wanted == "board") argv.insert(argv.end(), {"--level", "13"});
    if (wanted == "hint") argv.insert(argv.end(), {"--level", "1"});
    if (wanted == "rays") argv.insert(argv.end(), {"--ads", "simulate"});
    code = pairlink_host_start(static_cast<int>(argv.size()), argv.data());
    auto frames = [](int n) {
        for (int i = 0; code == 0 && i < n; ++i) pairlink_host_frame(FRAME);
    };
    frames(wanted == "rays" ? 360 : 120);
    // The lobby's gold counter, the shop's video button, the video's 3 s.
    if (code == 0 && wanted == "rays") {
        if (!Tap("MainUI/Gold")) code = 1;
        frames(40);
        if (code == 0 && !Tap("GoldNotEnoughUI/AdBtn")) code = 1;
        frames(300);
    }
    return code == 0;
}

bool StartBoard() {
    return StartScene("board");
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

// A software target of the window's size that keeps its pixels.
class KeptTarget {
  public:
    KeptTarget() {
        _surface = SDL_CreateRGBSurfaceWithFormat(
            0, engine::Screen::Width(), engine::Screen::Height(), 32, SDL_PIXELFORMAT_RGBA32);
        _sdl = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (_sdl) _renderer = std::make_unique<engine::Renderer>(_sdl, _surface);
    }
    ~KeptTarget() {
        _renderer.reset();
        if (_sdl) SDL_DestroyRenderer(_sdl);
        if (_surface) SDL_FreeSurface(_surface);
    }
    KeptTarget(const KeptTarget&) = delete;
    KeptTarget& operator=(const KeptTarget&) = delete;
    bool Usable() const { return _renderer != nullptr; }
    // Pixels drawn.
    long long Draw(bool whole) {
        const bool changed = _watch.Changed(_surface->w, _surface->h, _renderer->clearColor);
        if (!changed && !whole) return 0;
        long long area = 0;
        if (whole) {
            // As before: all of it, nothing measured.
            _renderer->DrawRegion(_watch.List(), {{0, 0, _surface->w, _surface->h}}, {});
            area = Pixels();
        } else {
            for (const engine::PixelRect& r : _renderer->DrawChanges(_watch, false))
                area += r.Area();
        }
        SDL_RenderFlush(_sdl);
        return area;
    }
    long long Pixels() const { return 1LL * _surface->w * _surface->h; }

  private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<engine::Renderer> _renderer;
    engine::FrameWatch _watch;
};

void DrawnFrames(benchmark::State& state, const char* scene, bool whole) {
    if (!StartScene(scene))
        return state.SkipWithError(
            (std::string("runs with PAIRLINK_BENCH_SCENE=") + scene).c_str());
    KeptTarget target;
    if (!target.Usable()) return state.SkipWithError("no software target");
    long long drawn = 0;
    const int system =
        engine::Loop::AddSystem(engine::FrameSlot::DRAW, [&] { drawn += target.Draw(whole); });
    target.Draw(true);
    RunFrames(state);
    engine::Loop::RemoveSystem(system);
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(target.Pixels()) /
                              static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void BM_HintBlinking_RegionDraw(benchmark::State& state) {
    DrawnFrames(state, "hint", false);
}
BENCHMARK(BM_HintBlinking_RegionDraw)->Unit(benchmark::kMicrosecond);
void BM_HintBlinking_WholeDraw(benchmark::State& state) {
    DrawnFrames(state, "hint", true);
}
BENCHMARK(BM_HintBlinking_WholeDraw)->Unit(benchmark::kMicrosecond);
void BM_RewardRays_RegionDraw(benchmark::State& state) {
    DrawnFrames(state, "rays", false);
}
BENCHMARK(BM_RewardRays_RegionDraw)->Unit(benchmark::kMicrosecond);
void BM_RewardRays_WholeDraw(benchmark::State& state) {
    DrawnFrames(state, "rays", true);
}
BENCHMARK(BM_RewardRays_WholeDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
