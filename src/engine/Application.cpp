#include "engine/Application.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/Components.h"
#include "engine/DataDirLock.h"
#include "engine/EngineContext.h"
#include "engine/FullScreen.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/StopSignals.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/WebPage.h"
#include "engine/WebPlatform.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
AppOptions& CurrentOptions() {
    static AppOptions options;
    return options;
}

AppIdentity& CurrentIdentity() {
    static AppIdentity identity;
    return identity;
}

bool Headless(const AppOptions& options) {
    return options.headless || !options.script.empty();
}

std::string DataDirOf(const AppOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    // In the browser the store lives in the page's own folder.
    const std::string browserFolder = WebPlatform::StoreFolder();
    return browserFolder.empty() ? Prefs::DefaultDataDir(CurrentIdentity().dataName)
                                 : browserFolder;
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

// The safe area the command line asked for, on the current screen size; the
// whole screen when it asked for none. At least one pixel stays safe each way
// when a window is made smaller than the insets.
void ApplySafeArea() {
    const std::optional<SafeAreaInsets>& insets = CurrentOptions().safeArea;
    if (!insets) {
        Screen::ClearSafeArea();
        return;
    }
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const float left = std::min(static_cast<float>(insets->left), w - 1);
    const float bottom = std::min(static_cast<float>(insets->bottom), h - 1);
    Screen::SetSafeArea({left, bottom, std::max(w - left - static_cast<float>(insets->right), 1.0f),
                         std::max(h - bottom - static_cast<float>(insets->top), 1.0f)});
}

// The drawing size of the window in pixels (it may differ from the window's
// own units on a high-density display).
void UpdateScreenSize(SDL_Renderer* renderer, SDL_Window* window) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        SDL_GetWindowSize(window, &w, &h);
    Screen::SetSize(w, h);
    // Insets from the command line follow the window; otherwise the safe area
    // stays whatever was set.
    if (CurrentOptions().safeArea) ApplySafeArea();
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool& vsync) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        Log::Warning(std::string("No accelerated renderer, drawing in software: ") +
                     SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    vsync = false;
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
        Log::Info(std::string("Renderer: ") + info.name + (vsync ? " with vsync" : ", 60 Hz cap"));
    }
    return renderer;
}

// One open window and what its frames share. It lives on the heap: in the
// browser the frames are called back after the function that opened it has
// left.
struct WindowRun {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> renderer;
    FrameWatch watch;
    bool drew = false;
    bool vsync = false;
    bool presented = false;
    int drawSystem = 0;
    double freq = 1;
    Uint64 last = 0;
    FullScreen fullScreen;

    // One frame: the window's events, the game's frame, the picture when it
    // changed. False once the run is to end.
    bool Frame();
};

bool WindowRun::Frame() {
    Input::BeginFrame();
    SDL_Event e;
    bool polled = false;
    while (SDL_PollEvent(&e)) {
        polled = true;
        Input::HandleEvent(e);
        if (e.type == SDL_QUIT) Loop::Quit();
        // The input queues the back key for the game; with nothing else
        // listening it still ends the run at once.
        if (e.type == SDL_KEYDOWN &&
            (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            Loop::Quit();
        // F11 toggles full screen; the canvas keeps its portrait shape
        // with bars at the sides.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat &&
            !WebPlatform::InBrowser()) {
            fullScreen.Toggle(window);
            UpdateScreenSize(sdlRenderer, window);
        }
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateScreenSize(sdlRenderer, window);
        // Uncovered, shown again, resized or a lost target: what the window
        // shows may be gone, so the next frame draws in any case.
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET ||
            e.type == SDL_RENDER_DEVICE_RESET)
            Loop::MarkDirty();
    }
    if (Loop::QuitRequested()) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / freq;
    last = now;
    if (dt > 0.1) dt = 0.1;
    Loop::Frame(dt);
    presented = drew;
    if (polled || drew) WebPlatform::FrameActive();
    if (drew) SDL_RenderPresent(sdlRenderer);
    drew = false;
    return !Loop::QuitRequested();
}

int RunWindow(const AppOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Video could not start: ") + SDL_GetError());
        return 1;
    }
    auto run = std::make_unique<WindowRun>();
    run->window = SDL_CreateWindow(
        CurrentIdentity().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        options.width, options.height,
        SDL_WINDOW_RESIZABLE | (WebPlatform::InBrowser() ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (!run->window) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return 1;
    }
    run->sdlRenderer = CreateWindowRenderer(run->window, run->vsync);
    if (!run->sdlRenderer) {
        Log::Error(std::string("No renderer for the window: ") + SDL_GetError());
        SDL_DestroyWindow(run->window);
        return 1;
    }
    UpdateScreenSize(run->sdlRenderer, run->window);
    run->renderer = std::make_unique<Renderer>(run->sdlRenderer);
    // The drawing slot draws only a frame whose picture differs from the one
    // on screen; the game's logic still runs every frame.
    WindowRun* r = run.get();
    r->drawSystem = Loop::AddSystem(FrameSlot::DRAW, [r] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r->sdlRenderer, &w, &h);
        const bool changed = r->watch.Changed(w, h, r->renderer->clearColor);
        if (!changed && !Loop::IsDirty()) return;
        Loop::ClearDirty();
        r->renderer->DrawScene();
        r->drew = true;
    });
    // The window starts with nothing on it.
    Loop::MarkDirty();

    r->freq = static_cast<double>(SDL_GetPerformanceFrequency());
    r->last = SDL_GetPerformanceCounter();
    // In the browser the frames are called back from here on.
    if (WebPlatform::RunFrames([r] { return r->Frame(); })) {
        run.release();
        return 0;
    }
    while (true) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!r->Frame()) break;
        // A frame that presented with vsync has waited for the display; any
        // other sleeps out the rest of its sixtieth of a second.
        if (!(r->presented && r->vsync)) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / r->freq;
            if (spent < Loop::FIXED_DT)
                SDL_Delay(static_cast<Uint32>((Loop::FIXED_DT - spent) * 1000.0));
        }
    }
    Loop::RemoveSystem(r->drawSystem);
    r->renderer.reset();
    SDL_DestroyRenderer(r->sdlRenderer);
    SDL_DestroyWindow(r->window);
    return 0;
}
}  // namespace

const AppOptions& Application::Options() {
    return CurrentOptions();
}

void Application::SetIdentity(const AppIdentity& identity) {
    CurrentIdentity() = identity;
}

bool Application::SetUp(const AppOptions& options) {
    EngineContext::Start();
    CurrentOptions() = options;
    RegisterEngineComponents();
    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromClock();
    // Scripted runs are headless: frames advance only when the script says so.
    if (!options.script.empty()) CurrentOptions().headless = true;
    if (CurrentOptions().headless) Time::SetClock(std::make_shared<VirtualClock>());
    // A store kept in memory has no file: Save() writes nothing and syncs nothing.
    const bool opened = options.memoryStore || Prefs::Open(DataDirOf(options));
    Assets::SetRoot(options.assets.empty() ? Assets::DefaultRoot() : options.assets);
    // Headless runs draw offscreen at the asked size; a window sets its own.
    Screen::SetSize(options.width, options.height);
    ApplySafeArea();
    return opened;
}

bool Application::Start(const AppOptions& options, const std::function<bool()>& start) {
    // One process per data directory, before anything in it is read. A
    // headless run may wait for the directory as long as it was told to; a
    // window never waits.
    if (!options.memoryStore &&
        !DataDirLock::Acquire(DataDirOf(options), Headless(options) ? options.lockWait : 0))
        return false;
    // A store the game may not read is not its own to replace.
    if (!SetUp(options)) {
        Log::Error("The game stops: the player's record cannot be read");
        return false;
    }
    std::string fontError;
    if (!Fonts::Init(options.font, fontError)) {
        Log::Error("No usable font: " + fontError);
        SDL_Quit();
        return false;
    }
    Input::Install();
    Tweens::Install();
    // Headless runs never make a sound: they play on the dummy driver.
    Audio::Init(Options().headless);
    Automation::Hooks& hooks = Automation::GetHooks();
    if (!hooks.screenshot)
        hooks.screenshot = [](const std::string& file, int& width, int& height) {
            width = Screen::Width();
            height = Screen::Height();
            return Renderer::Screenshot(file, width, height);
        };
    if (!options.script.empty()) Automation::Install();
    WebPage::Install();
    if (start && !start()) {
        Shutdown();
        return false;
    }
    return true;
}

int Application::RunLoop() {
    const AppOptions& options = Options();
    // A stop signal during the start: nothing more runs.
    if (StopSignals::Pending()) return StopSignals::ExitStatus();
    if (!options.script.empty()) return RunScript(options.script);
    if (options.headless) return RunHeadless(options.frames < 0 ? 60 : options.frames);
    return RunWindow(options);
}

void Application::Shutdown(bool exiting) {
    // The engine ends in its order (the offscreen target, the fonts, the mixer,
    // ...); a sound device kept for the exit stays open.
    if (exiting) Audio::ShutdownForExit();
    EngineContext::Shutdown();
    if (exiting)
        SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_AUDIO);
    else
        SDL_Quit();
}

int Application::Run(const AppOptions& options, const std::function<bool()>& start) {
    // Without a window nothing would read SDL's quit event: these handlers
    // end the run at a frame boundary instead.
    if (Headless(options)) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        StopSignals::Install();
    }
    if (!Start(options, start)) return 1;
    int code = RunLoop();
    Shutdown(true);
    if (StopSignals::Pending()) {
        Log::Info("Stopped by signal " + std::to_string(StopSignals::Pending()));
        code = StopSignals::ExitStatus();
    }
    return code;
}

}  // namespace engine
