// The automation command parser: the whole game runs headless, once, and each
// input is a handful of command lines handed to the driver as a script would.
// Every line must get one reply object with an "ok" boolean, whatever it holds.
//
// So that one input stays short, the harness lowers the frame counts of
// "step", "wait" and "waitFor" and stands in for the screenshot writer (it
// writes nothing). The game goes on from input to input, so a finding may need
// the inputs before it; the game's log (PAIRLINK_FUZZ_LOG=1) tells the story.

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/GameStart.h"
#include "engine/Application.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Loop.h"
#include "engine/render/PngWriter.h"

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

// The shipped tree as the game needs it to start: the source tree holds no
// pictures (the asset generator makes them), so a copy gets a one-pixel
// picture for every tile picture the galleries name. A tree given with
// PAIRLINK_ASSETS that has its pictures is used as it is.
std::string PlayableAssets(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    const fs::path source = fuzz::AssetRoot();
    std::error_code ec;
    if (fs::is_directory(source / "Images", ec)) return source.string();
    const fs::path copy = scratch / "assets";
    fs::copy(source, copy, fs::copy_options::recursive, ec);
    Json table;
    std::string text;
    std::ifstream in(copy / "Config/Gallery.json");
    std::getline(in, text, '\0');
    SDL_Surface* pixel = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    fs::create_directories(copy / "Images", ec);
    if (pixel && engine::ParseJson(text, table) && table.contains("gallery"))
        for (const Json& set : table["gallery"]) {
            const std::string name = set.value("imgName", "");
            for (int n = 1; n <= set.value("typeCount", 0); ++n) {
                std::string error;
                engine::PngWriter::Write(
                    (copy / "Images" / ("img_" + name + "_" + std::to_string(n) + ".png")).string(),
                    pixel, error);
            }
        }
    if (pixel) SDL_FreeSurface(pixel);
    return copy.string();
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
    const std::filesystem::path scratch = fuzz::ScratchDir("automation");
    options.dataDir = (scratch / "data").string();
    options.assets = PlayableAssets(scratch);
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
