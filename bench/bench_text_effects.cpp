// Rasterising an outlined, shadowed label at the reference size, as a label
// does once whenever its text changes: the logo (96 px, 8 px outline, soft
// shadow) and a top-bar counter (40 px, 3 px outline). The counter "budget"
// is the share of a 60 Hz frame (16.7 ms) one label takes.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/Fonts.h"
#include "engine/render/TextEffects.h"

using namespace engine;

namespace {

constexpr double FRAME_BUDGET_SECONDS = 1.0 / 60.0;

void RasteriseLabel(benchmark::State& state, const std::string& text, int pixelSize,
                    const TextEffects& effects) {
    if (!Fonts::EnsureReady()) {
        state.SkipWithError("no font");
        return;
    }
    TextStyle style;
    style.pixelSize = pixelSize;
    for (auto _ : state) {
        SDL_Surface* glyphs = Fonts::Render(text, style);
        TextPadding pad;
        SDL_Surface* framed = DrawTextEffects(glyphs, effects, pad);
        benchmark::DoNotOptimize(framed);
        SDL_FreeSurface(framed);
        SDL_FreeSurface(glyphs);
    }
    // elapsed / (labels x 16.7 ms): below 1 fits a 60 Hz frame.
    state.counters["budget"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_BUDGET_SECONDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LogoLabel(benchmark::State& state) {
    TextEffects effects;
    effects.outlineColor = {0.91f, 0.41f, 0.1f, 1};
    effects.outlineWidth = 8;
    effects.shadowColor = {0.23f, 0.14f, 0.08f, 0.4f};
    effects.shadowY = 8;
    effects.shadowSoftness = 8;
    RasteriseLabel(state, "PairLink 连连看", 96, effects);
}

void BM_CounterLabel(benchmark::State& state) {
    TextEffects effects;
    effects.outlineColor = {0.23f, 0.14f, 0.08f, 1};
    effects.outlineWidth = 3;
    RasteriseLabel(state, "12345", 40, effects);
}

}  // namespace

BENCHMARK(BM_LogoLabel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CounterLabel)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
