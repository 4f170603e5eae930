// The yardstick for start-up: the least an SDL program does to show one frame.
//
//   startup_minimal [WIDTHxHEIGHT]            (default 540x960, the game's own)
//   startup_minimal --window [WIDTHxHEIGHT]
//
// Headless, the way a headless run of the game draws: an offscreen RGBA
// surface with a software renderer on it, cleared and presented once. With
// --window: a window of that size with the renderer the game asks for (an
// accelerated one with vsync, else any accelerated one, else software),
// cleared and presented once. bench_startup times the game against it.
//
// With PAIRLINK_MEASURE_START set it prints, like the game, one line on
// standard error: "startup: frame <monotonic nanoseconds>" right after the
// frame is presented.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void Stamp() {
    if (!std::getenv("PAIRLINK_MEASURE_START")) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "startup: frame %lld\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

int Fail(const char* what) {
    std::fprintf(stderr, "startup_minimal: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

int Headless(int width, int height) {
    if (SDL_Init(0) != 0) return Fail("SDL_Init");
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return Fail("renderer");
    SDL_SetRenderDrawColor(renderer, 40, 120, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    Stamp();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}

int Window(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail("SDL_Init");
    SDL_Window* window =
        SDL_CreateWindow("startup_minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE);
    if (!window) return Fail("window");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Fail("renderer");
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 40, 120, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    Stamp();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960;
    bool window = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--window") == 0) {
        window = true;
        ++arg;
    }
    if ((arg < argc && std::sscanf(argv[arg++], "%dx%d", &width, &height) != 2) || arg < argc) {
        std::fprintf(stderr, "usage: startup_minimal [--window] [WIDTHxHEIGHT]\n");
        return 2;
    }
    return window ? Window(width, height) : Headless(width, height);
}
