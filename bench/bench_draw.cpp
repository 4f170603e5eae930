// Drawing a busy screen offscreen at the reference size (1080 x 1920, the
// software renderer used for headless runs and screenshots): a full-screen
// background, a board of picture tiles with their frames, a few bars and
// icons (120 images in all) and 30 labels in Chinese and Latin. The counter
// "budget" is the share of a 60 Hz frame (16.7 ms) one frame takes.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

constexpr int WIDTH = 1080;
constexpr int HEIGHT = 1920;
constexpr double FRAME_BUDGET_SECONDS = 1.0 / 60.0;

// A striped picture, with a soft edge unless opaque, so blending has work to do.
std::shared_ptr<Sprite> MakeSprite(int size, Uint8 r, Uint8 g, Uint8 b, bool opaque = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            Uint8 a = static_cast<Uint8>(edge >= 8 || opaque ? 255 : edge * 32);
            Uint32 v = SDL_MapRGBA(s->format, static_cast<Uint8>(r ^ (x & 16 ? 40 : 0)), g, b, a);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    auto sprite = Sprite::FromSurface(s, "bench/sprite");
    SDL_FreeSurface(s);
    return sprite;
}

GameObject* Child(GameObject* parent, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create("e", true);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetRectTransform()->anchoredPosition = pos;
    go->GetRectTransform()->sizeDelta = size;
    return go;
}

void BuildScreen() {
    World::Reset();
    RegisterEngineComponents();
    RegisterRenderComponents();
    Screen::SetSize(WIDTH, HEIGHT);
    std::vector<std::shared_ptr<Sprite>> tiles;
    for (int i = 0; i < 8; ++i)
        tiles.push_back(MakeSprite(128, static_cast<Uint8>(40 + i * 25),
                                   static_cast<Uint8>(200 - i * 20), 120));
    auto frame = MakeSprite(64, 240, 230, 210);
    for (float& b : frame->border) b = 16;

    auto* canvas = GameObject::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* background = Child(canvas, {0, 0}, {1080, 1920})->AddComponent<Image>();
    background->sprite = MakeSprite(256, 30, 60, 110, true);
    int images = 1;

    // The board: up to 7 x 12 sliced tile frames, every other one with a picture.
    auto* board = Child(canvas, {0, -80}, {7 * 140, 12 * 120});
    for (int row = 0; row < 12 && images < 110; ++row)
        for (int col = 0; col < 7 && images < 110; ++col) {
            Vector2 pos{(static_cast<float>(col) - 3) * 140,
                        (5.5f - static_cast<float>(row)) * 120};
            auto* tile = Child(board, pos, {130, 112});
            auto* back = tile->AddComponent<Image>();
            back->sprite = frame;
            back->type = Image::ImageType::SLICED;
            ++images;
            if ((row * 7 + col) % 2 == 0 && images < 110) {
                Child(tile, {0, 0}, {100, 100})->AddComponent<Image>()->sprite =
                    tiles[static_cast<size_t>((row * 3 + col) % 8)];
                ++images;
            }
        }
    // The top bar: a clock bar, icons and a half-transparent panel.
    auto* top = Child(canvas, {0, 860}, {1080, 200});
    auto* clock = Child(top, {0, -60}, {900, 40})->AddComponent<Image>();
    clock->type = Image::ImageType::FILLED;
    clock->fillAmount = 0.6f;
    clock->color = {0.3f, 0.9f, 0.3f, 1};
    ++images;
    auto* panel = Child(canvas, {0, -860}, {1080, 200});
    panel->AddComponent<CanvasGroup>()->alpha = 0.8f;
    while (images < 120) {
        float x = -480 + static_cast<float>((images - 111) % 9) * 120;
        auto* icon = Child(images % 2 ? top : panel, {x, 20}, {90, 90})->AddComponent<Image>();
        icon->sprite = tiles[static_cast<size_t>(images % 8)];
        if (images % 3 == 0) icon->GetTransform()->SetLocalEulerAngles({0, 0, 15});
        ++images;
    }

    const char* words[] = {"金币 1250", "第 12 关", "提示",     "重排",     "Score",
                           "00:42",     "暂停",     "PairLink", "继续游戏", "Level 7"};
    for (int i = 0; i < 30; ++i) {
        auto* label =
            Child(canvas,
                  {static_cast<float>((i % 3) - 1) * 340, 900 - static_cast<float>(i / 3) * 190},
                  {320, 60})
                ->AddComponent<Text>();
        label->text = words[i % 10];
        label->fontSize = 36 + (i % 4) * 6;
        label->color = {1, 1, 1, 1};
    }
}

void BM_DrawReferenceScreen(benchmark::State& state) {
    if (!Fonts::EnsureReady()) {
        state.SkipWithError("no usable font");
        return;
    }
    BuildScreen();
    // The first frame uploads the textures; the rest draw from the caches.
    if (!Renderer::DrawOffscreen(WIDTH, HEIGHT)) {
        state.SkipWithError("no offscreen target");
        return;
    }
    if (const char* dump = std::getenv("PAIRLINK_DUMP_SCREEN"))
        Renderer::Screenshot(dump, WIDTH, HEIGHT);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::DrawOffscreen(WIDTH, HEIGHT));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // elapsed / (frames x 16.7 ms): below 1 fits a 60 Hz frame.
    state.counters["budget"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_BUDGET_SECONDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Renderer::ReleaseOffscreen();
    World::Reset();
}
BENCHMARK(BM_DrawReferenceScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
