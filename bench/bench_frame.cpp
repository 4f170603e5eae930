// The logic of one frame with the game screen of the largest board (12 x 7
// tiles, level 13) open and nothing moving, headless: the whole game started
// through its host interface, then one frame of 1/60 s at a time (the
// per-frame steps of components, tasks, tweens, late work and end-of-frame
// work; headless nothing is drawn). The counters say how big the scene is:
// objects, components, and the components that have per-frame work.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "board/Item.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "pairlink/host.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LARGEST_BOARD_LEVEL = "13";
// The board's opening animations are long over after ten seconds.
constexpr int SETTLE_FRAMES = 600;
constexpr double FRAME = 1.0 / 60.0;

struct SceneSize {
    int objects = 0;
    int components = 0;
    int tiles = 0;
};

SceneSize CountScene() {
    SceneSize size;
    engine::World::ForEachObject(true, [&](engine::GameObject* go) {
        ++size.objects;
        size.components += static_cast<int>(go->Components().size());
        if (const Item* item = go->GetComponent<Item>(); item && item->hasItem) ++size.tiles;
    });
    return size;
}

// The game, started once for every run of the benchmark and settled.
class Game {
  public:
    Game() {
        fs::remove_all(Data());
        const std::string dataDir = Data().string();
        const char* argv[] = {"bench",    "--headless",        "--data-dir", dataDir.c_str(),
                              "--assets", PAIRLINK_ASSET_ROOT, "--seed",     "5",
                              "--level",  LARGEST_BOARD_LEVEL};
        _started = pairlink_host_start(static_cast<int>(std::size(argv)), argv) == 0;
        // A game that quit while settling has no frame to measure.
        for (int i = 0; _started && i < SETTLE_FRAMES; ++i) _started = pairlink_host_frame(FRAME);
    }
    ~Game() {
        pairlink_host_stop();
        fs::remove_all(Data());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    bool Started() const { return _started; }

  private:
    static fs::path Data() {
        return fs::temp_directory_path() / ("pairlink-bench-frame-" + std::to_string(::getpid()));
    }
    bool _started = false;
};

Game* g_game = nullptr;

void BM_FrameLogicLargestBoard(benchmark::State& state) {
    if (!g_game || !g_game->Started()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(pairlink_host_frame(FRAME));

    const SceneSize size = CountScene();
    state.counters["objects"] = size.objects;
    state.counters["components"] = size.components;
    state.counters["tiles"] = size.tiles;
    state.counters["per_frame"] = engine::World::PerFrameCount();
}
BENCHMARK(BM_FrameLogicLargestBoard)->Unit(benchmark::kMicrosecond);

// The same frame right after the tree changed shape (an object made, moved
// or destroyed), when the per-frame lists are gathered again.
void BM_FrameLogicAfterTreeChange(benchmark::State& state) {
    if (!g_game || !g_game->Started()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        engine::World::TreeChanged();
        benchmark::DoNotOptimize(pairlink_host_frame(FRAME));
    }
}
BENCHMARK(BM_FrameLogicAfterTreeChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        Game game;
        g_game = &game;
        benchmark::RunSpecifiedBenchmarks();
        g_game = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
