#include "engine/Application.h"

#include <SDL.h>

#include <fstream>
#include <iostream>

#include "engine/Assets.h"
#include "engine/Automation.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace engine {

namespace {
AppOptions& CurrentOptions() {
    static AppOptions options;
    return options;
}

int RunHeadless(int frames) {
    Automation::StepFrames(frames);
    return 0;
}

int RunScript(const std::string& script) {
    if (script == "-") return Automation::Run(std::cin, std::cout);
    std::ifstream in(script);
    if (!in) {
        Log::Error("Script could not be opened: " + script);
        return 1;
    }
    return Automation::Run(in, std::cout);
}

int RunWindow(const AppOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Video could not start: ") + SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("PairLink", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!Loop::QuitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) Loop::Quit();
            if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                Loop::Quit();
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
        last = now;
        if (dt > 0.1) dt = 0.1;
        Loop::Frame(dt);
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 20, 24, 40, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
        // Without vsync, cap at 60 Hz.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        if (spent < Loop::FIXED_DT) SDL_Delay(static_cast<Uint32>((Loop::FIXED_DT - spent) * 1000));
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}
}  // namespace

const AppOptions& Application::Options() { return CurrentOptions(); }

void Application::SetUp(const AppOptions& options) {
    CurrentOptions() = options;
    RegisterEngineComponents();
    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromClock();
    // Scripted runs are headless: frames advance only when the script says so.
    if (!options.script.empty()) CurrentOptions().headless = true;
    if (CurrentOptions().headless) Time::SetClock(std::make_shared<VirtualClock>());
    Prefs::Open(options.dataDir.empty() ? Prefs::DefaultDataDir() : options.dataDir);
    Assets::SetRoot(options.assets.empty() ? Assets::DefaultRoot() : options.assets);
}

int Application::Run(const AppOptions& options, const std::function<bool()>& start) {
    SetUp(options);
    if (!options.script.empty()) Automation::Install();
    if (start && !start()) return 1;
    int code = 0;
    if (!Options().script.empty())
        code = RunScript(Options().script);
    else if (Options().headless)
        code = RunHeadless(options.frames < 0 ? 60 : options.frames);
    else
        code = RunWindow(options);
    SDL_Quit();
    return code;
}

}  // namespace engine
