#include "engine/Application.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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
#include "engine/Replay.h"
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

std::function<void()>& PresentHook() {
    static std::function<void()> hook;
    return hook;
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
    // A replay's screen has the recorded sizes, whatever the window does.
    if (Replay::Playing()) return;
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        SDL_GetWindowSize(window, &w, &h);
    Screen::SetSize(w, h);
    // Insets from the command line follow the window; otherwise the safe area
    // stays whatever was set.
    if (CurrentOptions().safeArea) ApplySafeArea();
}

// No device node of a graphics card: OpenGL can only be drawn by the processor.
bool NoGraphicsDevice() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
    }
    return true;
#else
    return false;
#endif
}

// The renderer draws through OpenGL that the processor rasterises (Mesa's
// llvmpipe or softpipe, SwiftShader): its threads cost more than drawing
// into the window's pixels ourselves, which redraws only what moved.
bool OnSoftwareRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).find("opengl") == std::string_view::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* soft :
         {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast"})
        if (lower.find(soft) != std::string::npos) {
            Log::Info("OpenGL is drawn by the processor here (" + lower + ")");
            return true;
        }
    return false;
}

// keepsPixels: the renderer draws into the window's own surface, whose
// pixels stay from one frame to the next and which is shown by rectangles.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool& vsync, bool& keepsPixels) {
    // On the desktop the renderer is chosen here unless the player named one.
    const bool choose = !WebPlatform::InBrowser() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* renderer = nullptr;
    if (!choose || !NoGraphicsDevice()) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer && choose && OnSoftwareRasteriser(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        } else if (!renderer) {
            Log::Warning(std::string("No accelerated renderer, drawing in software: ") +
                         SDL_GetError());
        }
    }
    if (!renderer) {
        // The window's pixels in memory shown by the X server itself, not
        // through a texture of an OpenGL renderer.
        if (!WebPlatform::InBrowser()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    vsync = false;
    keepsPixels = false;
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
        keepsPixels = (info.flags & SDL_RENDERER_SOFTWARE) && !WebPlatform::InBrowser() &&
                      SDL_GetWindowSurface(window) != nullptr;
        Log::Info(std::string("Renderer: ") + info.name + (vsync ? " with vsync" : ", 60 Hz cap") +
                  (keepsPixels ? ", redrawing what changed" : ""));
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
    // Drawing into the window's surface: only what changed is drawn and shown.
    bool keepsPixels = false;
    std::vector<PixelRect> region;
    std::vector<SDL_Rect> shown;
    bool presented = false;
    int drawSystem = 0;
    double freq = 1;
    Uint64 last = 0;
    FullScreen fullScreen;

    // A host's window or renderer is left to the host when the run ends.
    bool ownsWindow = true;
    bool ownsRenderer = true;

    // One frame: the window's events, the game's frame, the picture when it
    // changed. False once the run is to end.
    bool Frame();
    // The window's events into the input; true when there were any.
    bool ReadEvents();
    // The game's frame of dt seconds and the picture when it changed.
    void Step(double dt);
    // The drawing slot out of the loop and what the run made let go.
    void Close();
    // The scene, where it changed since the picture on screen.
    void Draw();
    void Present();
};

void WindowRun::Draw() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
    const bool changed = watch.Changed(w, h, renderer->clearColor);
    if (!changed && !Loop::IsDirty()) return;
    const bool lost = Loop::IsDirty();
    Loop::ClearDirty();
    if (!keepsPixels) {
        // A GPU's back buffer keeps nothing between frames: all of it, every time.
        region.assign(1, PixelRect{0, 0, w, h});
        renderer->DrawRegion(watch.List(), region, {});
        drew = true;
        return;
    }
    renderer->SetSurface(SDL_GetWindowSurface(window));
    region = renderer->DrawChanges(watch, lost);
    drew = !region.empty();
}

void WindowRun::Present() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
    if (!keepsPixels || (region.size() == 1 && region[0] == PixelRect{0, 0, w, h})) {
        SDL_RenderPresent(sdlRenderer);
        return;
    }
    SDL_RenderFlush(sdlRenderer);
    shown.clear();
    for (const PixelRect& r : region) shown.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    if (SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) != 0)
        SDL_RenderPresent(sdlRenderer);
}

bool WindowRun::ReadEvents() {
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
            !WebPlatform::InBrowser() && !Replay::Playing()) {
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
    return polled;
}

void WindowRun::Step(double dt) {
    Loop::Frame(dt);
    presented = drew;
    if (drew) {
        Present();
        if (PresentHook()) PresentHook()();
    }
    drew = false;
}

bool WindowRun::Frame() {
    Input::BeginFrame();
    const bool polled = ReadEvents();
    if (Loop::QuitRequested()) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / freq;
    last = now;
    if (dt > 0.1) dt = 0.1;
    Step(dt);
    if (polled || presented) WebPlatform::FrameActive();
    return !Loop::QuitRequested();
}

void WindowRun::Close() {
    if (drawSystem) Loop::RemoveSystem(drawSystem);
    drawSystem = 0;
    renderer.reset();
    if (ownsRenderer && sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (ownsWindow && window) SDL_DestroyWindow(window);
    sdlRenderer = nullptr;
    window = nullptr;
}

// Draws the game into an open window: the renderer (the window's own when it
// has one), the screen size and the drawing slot. False, with the reason in
// the log, when no renderer can be had.
bool PrepareWindowRun(WindowRun& run) {
    run.sdlRenderer = SDL_GetRenderer(run.window);
    run.ownsRenderer = !run.sdlRenderer;
    // A renderer the host made draws whole frames; one of ours may draw only
    // what changed into the window's own pixels.
    run.keepsPixels = false;
    if (!run.sdlRenderer)
        run.sdlRenderer = CreateWindowRenderer(run.window, run.vsync, run.keepsPixels);
    if (!run.sdlRenderer) {
        Log::Error(std::string("No renderer for the window: ") + SDL_GetError());
        return false;
    }
    UpdateScreenSize(run.sdlRenderer, run.window);
    run.renderer = std::make_unique<Renderer>(
        run.sdlRenderer, run.keepsPixels ? SDL_GetWindowSurface(run.window) : nullptr);
    // The drawing slot draws only a frame whose picture differs from the one
    // on screen; the game's logic still runs every frame.
    WindowRun* r = &run;
    r->drawSystem = Loop::AddSystem(FrameSlot::DRAW, [r] { r->Draw(); });
    // The window starts with nothing on it.
    Loop::MarkDirty();
    return true;
}

// The window a host drives, and the SDL parts the engine started for it.
struct HostedState {
    std::unique_ptr<WindowRun> run;
    Uint32 startedSystems = 0;
};
HostedState& Hosted() {
    static HostedState state;
    return state;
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
    if (!PrepareWindowRun(*run)) {
        SDL_DestroyWindow(run->window);
        return 1;
    }
    // A replay sizes the window as the recorded screen was.
    SDL_Window* window = run->window;
    Replay::SetSizeHandler([window](int width, int height) {
        SDL_SetWindowSize(window, width, height);
        Screen::SetSize(width, height);
        if (CurrentOptions().safeArea) ApplySafeArea();
        Loop::MarkDirty();
    });
    WindowRun* r = run.get();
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
        // other sleeps out the rest of its sixtieth of a second. A replay's
        // frame lasts as long as the recorded one did.
        const bool replay = Replay::Playing();
        if (replay || !(r->presented && r->vsync)) {
            const double length = replay ? Replay::FrameStep() : Loop::FIXED_DT;
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / r->freq;
            if (spent < length) SDL_Delay(static_cast<Uint32>((length - spent) * 1000.0));
        }
    }
    Replay::SetSizeHandler(nullptr);
    r->Close();
    return 0;
}
}  // namespace

const AppOptions& Application::Options() {
    return CurrentOptions();
}

void Application::SetIdentity(const AppIdentity& identity) {
    CurrentIdentity() = identity;
}

void Application::SetPresentHook(std::function<void()> hook) {
    PresentHook() = std::move(hook);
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

bool Application::Start(const AppOptions& given, const std::function<bool()>& start) {
    AppOptions options = given;
    std::string replayError;
    // A replay runs on a store of its own: a fresh directory, or the one
    // asked for when it holds no store yet.
    if (!options.replay.empty()) {
        options.dataDir = Replay::PlaybackDataDir(options.dataDir, replayError);
        if (options.dataDir.empty()) {
            Log::Error("The replay cannot start: " + replayError);
            Replay::Reset();
            return false;
        }
    }
    // One process per data directory, before anything in it is read. A
    // headless run may wait for the directory as long as it was told to; a
    // window never waits.
    if (!options.memoryStore &&
        !DataDirLock::Acquire(DataDirOf(options), Headless(options) ? options.lockWait : 0)) {
        Replay::Reset();
        return false;
    }
    if (!options.replay.empty() && !Replay::WriteRecordedStore(DataDirOf(options), replayError)) {
        Log::Error("The replay cannot start: " + replayError);
        Replay::Reset();
        return false;
    }
    // A store in memory starts empty whatever lies in the default directory.
    if (!options.record.empty())
        Replay::NoteStartStore(options.memoryStore ? "" : DataDirOf(options));
    // A store the game may not read is not its own to replace.
    if (!SetUp(options)) {
        Log::Error("The game stops: the player's record cannot be read");
        Replay::Reset();
        return false;
    }
    // The clock and the frames of a replay or a recording start here.
    if (!options.replay.empty()) {
        Replay::BeginPlaying();
        Replay::SetSizeHandler([](int width, int height) {
            Screen::SetSize(width, height);
            if (CurrentOptions().safeArea) ApplySafeArea();
        });
    }
    if (!options.record.empty() &&
        !Replay::BeginRecording(options.record, PAIRLINK_VERSION, !CurrentOptions().headless,
                                replayError)) {
        Log::Error("The game stops: " + replayError);
        Shutdown();
        return false;
    }
    std::string fontError;
    if (!Fonts::Init(options.font, fontError)) {
        Log::Error("No usable font: " + fontError);
        Shutdown();
        return false;
    }
    Input::Install();
    Tweens::Install();
    // Headless runs never make a sound: they play on the dummy driver. The
    // mixer opens when the first sound needs it, mostly after the first frame.
    Audio::InitOnFirstUse(Options().headless);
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
    // A replay runs to its last recorded frame (its loop quits there).
    if (Replay::Playing() && options.headless)
        return Replay::Finished() ? 0 : RunHeadless(static_cast<int>(Replay::Loaded().frames));
    if (Replay::Playing() && Replay::Finished()) return 0;
    if (options.headless) return RunHeadless(options.frames < 0 ? 60 : options.frames);
    return RunWindow(options);
}

void Application::Shutdown(bool exiting) {
    Replay::End();
    Replay::Reset();
    // A host's window goes back to the host before the engine ends.
    CloseHostWindow();
    // The engine ends in its order (the offscreen target, the fonts, the mixer,
    // ...); a sound device kept for the exit stays open.
    if (exiting) Audio::ShutdownForExit();
    EngineContext::Shutdown();
    if (exiting) {
        SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_AUDIO);
        return;
    }
    // Only what the engine started: SDL may be the host's too (the sound
    // device has closed with the engine).
    if (Hosted().startedSystems) SDL_QuitSubSystem(Hosted().startedSystems);
    Hosted().startedSystems = 0;
}

bool Application::OpenHostWindow(const HostWindow& given) {
    HostedState& h = Hosted();
    if (h.run) CloseHostWindow();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Video could not start: ") + SDL_GetError());
        return false;
    }
    h.startedSystems |= SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    auto run = std::make_unique<WindowRun>();
    if (given.window) {
        run->window = static_cast<SDL_Window*>(given.window);
        run->ownsWindow = false;
    } else if (given.nativeHandle) {
        // SDL's window over the host's own; destroying it leaves the host's.
        run->window = SDL_CreateWindowFrom(given.nativeHandle);
    } else {
        run->window = SDL_CreateWindow(CurrentIdentity().title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, Options().width, Options().height,
                                       SDL_WINDOW_RESIZABLE);
    }
    if (!run->window) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    if (!PrepareWindowRun(*run)) {
        run->renderer.reset();
        if (run->ownsWindow) SDL_DestroyWindow(run->window);
        return false;
    }
    h.run = std::move(run);
    return true;
}

void Application::CloseHostWindow() {
    HostedState& h = Hosted();
    if (!h.run) return;
    // The drawing slot lives in the engine's loop, which may be gone already.
    if (!EngineContext::Running()) h.run->drawSystem = 0;
    h.run->Close();
    h.run.reset();
}

bool Application::HasHostWindow() {
    return Hosted().run != nullptr;
}

void Application::HostFrame(double dt, bool readEvents) {
    WindowRun* run = Hosted().run.get();
    if (readEvents) {
        if (run) {
            run->ReadEvents();
        } else {
            if (!(Hosted().startedSystems & SDL_INIT_EVENTS)) {
                if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
                    Hosted().startedSystems |= SDL_INIT_EVENTS;
            }
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                Input::HandleEvent(e);
                if (e.type == SDL_KEYDOWN &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    Loop::Quit();
            }
        }
        if (Loop::QuitRequested()) return;
    }
    if (run)
        run->Step(dt);
    else
        Loop::Frame(dt);
}

void Application::Resize(int width, int height) {
    if (WindowRun* run = Hosted().run.get())
        UpdateScreenSize(run->sdlRenderer, run->window);
    else if (width > 0 && height > 0)
        Screen::SetSize(width, height);
    ApplySafeArea();
    Loop::MarkDirty();
}

void Application::SetSafeAreaInsets(const std::optional<SafeAreaInsets>& insets) {
    CurrentOptions().safeArea = insets;
    ApplySafeArea();
    Loop::MarkDirty();
}

void Application::ReleaseCaches() {
    if (WindowRun* run = Hosted().run.get())
        if (run->renderer) run->renderer->ClearCaches();
    Renderer::ReleaseOffscreen();
    Assets::UnloadUnusedAssets();
    Loop::MarkDirty();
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
    // A replay that left another store than the recorded one says so.
    const int replayCode = Replay::End();
    if (code == 0) code = replayCode;
    Shutdown(true);
    if (StopSignals::Pending()) {
        Log::Info("Stopped by signal " + std::to_string(StopSignals::Pending()));
        code = StopSignals::ExitStatus();
    }
    return code;
}

}  // namespace engine
