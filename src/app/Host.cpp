// The frame-driving half of the C interface for a mobile host: the host starts
// the game, hands in its window and input, runs the frames and stops it.
#include "pairlink/host.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/HostSupport.h"
#include "core/iResourceManager.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/DataDirLock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "progress/SaveModel.h"
#include "services/native/NativeCallbacks.h"

namespace {

// What the host set, kept across runs, and the state of the current run.
struct HostState {
    void* window = nullptr;
    const void* nativeWindow = nullptr;
    bool ownWindow = false;
    bool sdlEvents = false;
    std::optional<engine::SafeAreaInsets> insets;

    bool running = false;
    bool paused = false;
    // The wall clock less the time the app spent in the background; null
    // with the virtual clock.
    std::shared_ptr<engine::PausableClock> clock;
};

HostState& Host() {
    static HostState state;
    return state;
}

// Reports that no run will take: sent while none ran (found at the next
// start), or left undelivered by the run that stops.
void DropReports(const char* what) {
    for (const NativeCallbacks::Call& call : NativeCallbacks::Take())
        engine::Log::Warning(std::string(what) + call.method);
}

bool Playing() {
    return Host().running && !engine::Loop::QuitRequested();
}

}  // namespace

// While a host's game runs (between a start that answered 0 and the stop).
bool HostGameRunning() {
    return Host().running;
}

extern "C" int pairlink_host_start(int argc, const char* const* argv) {
    UseHostConsole();
    HostState& h = Host();
    if (h.running) {
        engine::Console::Err("pairlink: the game is already running\n");
        return 1;
    }
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i)
        if (argv[i]) args.emplace_back(argv[i]);
    engine::AppOptions options;
    GameOptions game;
    const int code = ReadCommandLine(args, options, game);
    if (code >= 0) return code == 0 ? 1 : code;
    std::vector<std::string> script;
    if (const int refused = CheckHostOptions(options, game, script)) return refused;
    if (h.insets) options.safeArea = h.insets;
    engine::Loop::ClearQuit();
    // The automation driver's snapshot collects the log from the game's start on.
    const std::function<bool()> starter = GameStarter(game);
    const auto start = [starter] {
        engine::Automation::Install();
        return starter();
    };
    if (!engine::Application::Start(options, start)) {
        StopGame();
        engine::DataDirLock::Release();
        return 1;
    }
    DropReports("A native report sent while no game ran is dropped: ");
    if (h.window || h.nativeWindow || h.ownWindow) {
        engine::Application::HostWindow window;
        window.window = h.window;
        window.nativeHandle = h.window ? nullptr : h.nativeWindow;
        if (!engine::Application::OpenHostWindow(window)) {
            StopGame();
            engine::DataDirLock::Release();
            return 1;
        }
    }
    // Headless the clock is the virtual one, which moves only with the frames.
    h.clock.reset();
    if (!options.headless && options.script.empty()) {
        h.clock = std::make_shared<engine::PausableClock>(std::make_shared<engine::SystemClock>());
        engine::Time::SetClock(h.clock);
    }
    if (!options.script.empty()) HostScript::Load(std::move(script));
    h.running = true;
    h.paused = false;
    return 0;
}

extern "C" int pairlink_host_frame(double seconds) {
    HostState& h = Host();
    if (!Playing()) return 0;
    if (h.paused) return 1;
    HostBusy busy;
    if (HostScript::Loaded()) return HostScript::Next() ? 1 : 0;
    if (!(seconds >= 0)) seconds = 0;
    // Headless the game's wall clock is the virtual one: it moves with the frames.
    if (auto* clock = dynamic_cast<engine::VirtualClock*>(&engine::Time::Clock()))
        clock->Advance(seconds);
    engine::Application::HostFrame(seconds, h.sdlEvents);
    return engine::Loop::QuitRequested() ? 0 : 1;
}

extern "C" void pairlink_host_stop(void) {
    HostState& h = Host();
    if (!h.running) return;
    h.running = false;
    h.paused = false;
    h.insets.reset();
    DropReports("A native report the last frame did not take is dropped: ");
    HostScript::Clear();
    StopGame();
    h.clock.reset();
    engine::DataDirLock::Release();
}

extern "C" int pairlink_host_set_window(void* sdl_window) {
    if (Host().running) return -1;
    Host().window = sdl_window;
    return 0;
}

extern "C" int pairlink_host_set_native_window(const void* native_window) {
    if (Host().running) return -1;
    Host().nativeWindow = native_window;
    return 0;
}

extern "C" int pairlink_host_open_own_window(int on) {
    if (Host().running) return -1;
    Host().ownWindow = on != 0;
    return 0;
}

extern "C" void pairlink_host_use_sdl_events(int on) {
    Host().sdlEvents = on != 0;
}

extern "C" void pairlink_host_touch(int action, float x, float y) {
    if (!Playing()) return;
    const engine::Vector2 pixel{x, y};
    switch (action) {
        case PAIRLINK_TOUCH_DOWN:
            engine::Input::InjectPointerDown(pixel);
            break;
        case PAIRLINK_TOUCH_MOVE:
            engine::Input::InjectPointerMove(pixel);
            break;
        case PAIRLINK_TOUCH_UP:
            engine::Input::InjectPointerUp(pixel);
            break;
        default:
            engine::Log::Warning("A touch of no known action is ignored: " +
                                 std::to_string(action));
            break;
    }
}

extern "C" void pairlink_host_key(int key) {
    if (!Playing() || key <= 0) return;
    const auto code = static_cast<engine::KeyCode>(key);
    engine::Input::InjectKeyDown(code);
    engine::Input::InjectKeyUp(code);
    // As in the program's window: nothing else has to listen for it to end the run.
    if (key == PAIRLINK_KEY_BACK) engine::Loop::Quit();
}

extern "C" void pairlink_host_resize(int width, int height) {
    if (!Host().running) return;
    engine::Application::Resize(width, height);
}

extern "C" void pairlink_host_safe_area(int left, int top, int right, int bottom) {
    engine::SafeAreaInsets insets;
    insets.left = left < 0 ? 0 : left;
    insets.top = top < 0 ? 0 : top;
    insets.right = right < 0 ? 0 : right;
    insets.bottom = bottom < 0 ? 0 : bottom;
    Host().insets = insets;
    if (Host().running) engine::Application::SetSafeAreaInsets(insets);
}

extern "C" void pairlink_host_pause(void) {
    HostState& h = Host();
    if (!h.running || h.paused) return;
    h.paused = true;
    // The record is written through already; what waits (the notification
    // switch, a batch) goes to disk now, as the app may not come back.
    if (SaveModel::player) SaveModel::ForceStorageSave();
    engine::Prefs::Save();
    engine::Audio::PauseOutput();
    if (h.clock) h.clock->Pause();
    engine::Log::Info("The game pauses");
}

extern "C" void pairlink_host_resume(void) {
    HostState& h = Host();
    if (!h.running || !h.paused) return;
    h.paused = false;
    if (h.clock) h.clock->Resume();
    engine::Audio::ResumeOutput();
    // What the window showed may be gone.
    engine::Loop::MarkDirty();
    engine::Log::Info("The game resumes");
}

extern "C" void pairlink_host_low_memory(void) {
    if (!Host().running) return;
    iResourceManager::UnLoad();
    engine::Application::ReleaseCaches();
    engine::Log::Info("Low memory: the caches that can be rebuilt are let go");
}
