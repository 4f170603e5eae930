// The frame-driving half of the C interface for a mobile host: the host starts
// the game, runs its frames and stops it; the game opens no window of its own.
#include "pairlink/host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/HostSupport.h"
#include "engine/Application.h"
#include "engine/Automation.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Time.h"

namespace {
bool running = false;
}  // namespace

// While a host's game runs (between a start that answered 0 and the stop).
bool HostGameRunning() {
    return running;
}

extern "C" int pairlink_host_start(int argc, const char* const* argv) {
    UseHostConsole();
    if (running) {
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
    engine::Loop::ClearQuit();
    // The automation driver's snapshot collects the log from the game's start on.
    const std::function<bool()> starter = GameStarter(game);
    const auto start = [starter] {
        engine::Automation::Install();
        return starter();
    };
    if (!engine::Application::Start(options, start)) return 1;
    if (!options.script.empty()) HostScript::Load(std::move(script));
    running = true;
    return 0;
}

extern "C" int pairlink_host_frame(double seconds) {
    if (!running || engine::Loop::QuitRequested()) return 0;
    HostBusy busy;
    if (HostScript::Loaded()) return HostScript::Next() ? 1 : 0;
    if (!(seconds >= 0)) seconds = 0;
    // Headless the game's wall clock is the virtual one: it moves with the frames.
    if (auto* clock = dynamic_cast<engine::VirtualClock*>(&engine::Time::Clock()))
        clock->Advance(seconds);
    engine::Loop::Frame(seconds);
    return engine::Loop::QuitRequested() ? 0 : 1;
}

extern "C" void pairlink_host_stop(void) {
    if (!running) return;
    running = false;
    HostScript::Clear();
    engine::Application::Shutdown();
}
