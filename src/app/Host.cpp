// The frame-driving half of the C interface for a mobile host: the host starts
// the game, runs its frames and stops it; the game opens no window of its own.
#include "pairlink/host.h"

#include <memory>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/Application.h"
#include "engine/Loop.h"
#include "engine/Time.h"

namespace {
bool running = false;
}  // namespace

extern "C" int pairlink_host_start(int argc, const char* const* argv) {
    if (running) return 1;
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i)
        if (argv[i]) args.emplace_back(argv[i]);
    engine::AppOptions options;
    GameOptions game;
    const int code = ReadCommandLine(args, options, game);
    if (code >= 0) return code == 0 ? 1 : code;
    engine::Loop::ClearQuit();
    if (!engine::Application::Start(options, GameStarter(game))) return 1;
    running = true;
    return 0;
}

extern "C" int pairlink_host_frame(double seconds) {
    if (!running || engine::Loop::QuitRequested()) return 0;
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
    engine::Application::Shutdown();
}
