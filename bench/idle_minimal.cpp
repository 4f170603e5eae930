// The yardstick for a window with something moving: the least an SDL program
// does to animate a window at 60 frames a second. bench/idle_cpu.sh measures
// the game's animating screens beside it.
//
//   idle_minimal [--surface] [WIDTHxHEIGHT]      (default 540x960, the game's own)
//
// Without --surface: SDL's own renderer (whichever SDL picks for the window,
// OpenGL where there is one), the whole window cleared, a 64 x 64 square
// moved and presented every frame. With --surface: the window's own pixels
// (no OpenGL), only the square's old and new places filled and shown by
// rectangles, as the game does for a small motion. Runs until it is closed
// or sent SIGTERM.

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int SQUARE = 64;
constexpr Uint32 FRAME_MS = 16;

int RunRenderer(SDL_Window* window, int width) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "idle_minimal: %s\n", SDL_GetError());
        return 1;
    }
    for (int frame = 0;; ++frame) {
        const Uint32 start = SDL_GetTicks();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_SetRenderDrawColor(renderer, 40, 120, 200, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 250, 220, 60, 255);
        const SDL_Rect square{frame % (width - SQUARE), 100, SQUARE, SQUARE};
        SDL_RenderFillRect(renderer, &square);
        SDL_RenderPresent(renderer);
        const Uint32 spent = SDL_GetTicks() - start;
        if (spent < FRAME_MS) SDL_Delay(FRAME_MS - spent);
    }
}

int RunSurface(SDL_Window* window, int width) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        std::fprintf(stderr, "idle_minimal: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 back = SDL_MapRGB(surface->format, 40, 120, 200);
    const Uint32 front = SDL_MapRGB(surface->format, 250, 220, 60);
    SDL_FillRect(surface, nullptr, back);
    SDL_UpdateWindowSurface(window);
    SDL_Rect last{0, 100, SQUARE, SQUARE};
    for (int frame = 0;; ++frame) {
        const Uint32 start = SDL_GetTicks();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        const SDL_Rect square{frame % (width - SQUARE), 100, SQUARE, SQUARE};
        SDL_FillRect(surface, &last, back);
        SDL_FillRect(surface, &square, front);
        const SDL_Rect shown[2] = {last, square};
        SDL_UpdateWindowSurfaceRects(window, shown, 2);
        last = square;
        const Uint32 spent = SDL_GetTicks() - start;
        if (spent < FRAME_MS) SDL_Delay(FRAME_MS - spent);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960;
    bool surface = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--surface") == 0) {
            surface = true;
        } else if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2 || width <= SQUARE) {
            std::fprintf(stderr, "usage: idle_minimal [--surface] [WIDTHxHEIGHT]\n");
            return 2;
        }
    }
    if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("idle_minimal", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window) {
        std::fprintf(stderr, "idle_minimal: %s\n", SDL_GetError());
        return 1;
    }
    const int code = surface ? RunSurface(window, width) : RunRenderer(window, width);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
