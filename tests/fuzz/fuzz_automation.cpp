// The automation command parser: the whole game runs headless, once, and each
// input is a handful of command lines handed to the driver as a script would.
// Every line must get one reply object with an "ok" boolean, whatever it holds.
//
// So that one input stays short, the harness lowers the frame counts of
// "step", "wait" and "waitFor" and stands in for the screenshot writer (it
// writes nothing). The game goes on from input to input, so a finding may need
// the inputs before it; the game's log (PAIRLINK_FUZZ_LOG=1) tells the story.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/GameStart.h"
#include "engine/Application.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Loop.h"

using engine::Json;

namespace {

constexpr size_t MAX_LINES = 32;
constexpr double MAX_FRAMES = 20;
constexpr double MAX_SECONDS = 0.3;

// The line as the driver gets it: a command's counts lowered, else unchanged.
std::string Bounded(const std::string& line) {
    Json cmd;
    if (!engine::ParseJson(line, cmd) || !cmd.is_object()) return line;
    bool changed = false;
    // Counts the driver refuses stay as they are: the refusal is under test.
    auto lower = [&](const char* key, double most, double refusedAbove) {
        auto it = cmd.find(key);
        if (it == cmd.end() || !it->is_number()) return;
        const double value = it->get<double>();
        if (value > most && value <= refusedAbove) {
            *it = most;
            changed = true;
        }
    };
    lower("frames", MAX_FRAMES, 1e7);
    lower("seconds", MAX_SECONDS, 1e6);
    lower("timeout", MAX_SECONDS, 1e6);
    return changed ? engine::WriteJson(cmd) : line;
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    // fontconfig keeps pieces of its configuration for the whole process. The
    // fuzzer's quick stacks stop inside the library (it keeps no frame
    // pointers), so the whole stack of such a leak is fontconfig's own.
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Automation::GetHooks().screenshot = [](const std::string&, int& width, int& height) {
        width = 540;
        height = 960;
        return true;
    };
    engine::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = fuzz::ScratchDir("automation").string();
    options.assets = fuzz::AssetRoot();
    GameOptions game;
    FUZZ_CHECK(engine::Application::Start(options, GameStarter(game)), "the game did not start");
    // Through the loading screen to the lobby.
    engine::Automation::StepFrames(6 * 60);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (size_t n = 0; n < MAX_LINES && std::getline(in, line); ++n) {
        bool quit = false;
        const Json reply = engine::Automation::Execute(Bounded(line), quit);
        FUZZ_CHECK(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean(),
                   engine::WriteJson(reply));
        if (!reply["ok"].get<bool>())
            FUZZ_CHECK(reply.contains("error") && reply["error"].is_string(),
                       engine::WriteJson(reply));
        engine::WriteJson(reply);
        // The back key and "quit" end a script; here the game goes on.
        engine::Loop::ClearQuit();
    }
    return 0;
}
