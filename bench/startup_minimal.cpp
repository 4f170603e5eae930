// The yardstick for start-up: the least an SDL program does to show one frame
// the way a headless run of the game draws, an offscreen RGBA surface with a
// software renderer on it, cleared and presented once. bench_startup times the
// game against it.
//
//   startup_minimal [WIDTHxHEIGHT]      (default 540x960, the game's own)
//
// With PAIRLINK_MEASURE_START set it prints, like the game, one line on
// standard error: "startup: frame <monotonic nanoseconds>" right after the
// frame is presented.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    int width = 540, height = 960;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: startup_minimal [WIDTHxHEIGHT]\n");
        return 2;
    }
    if (SDL_Init(0) != 0) return 1;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "startup_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 40, 120, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (std::getenv("PAIRLINK_MEASURE_START")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "startup: frame %lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
