#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The command line shared by every run of the game.
struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    std::string dataDir;  // empty: the default data directory
    std::string assets;   // empty: the asset tree next to the binary
    std::optional<uint64_t> seed;
    int width = 540;
    int height = 960;
    int frames = -1;     // headless without a script: frames to run (default 60)
    std::string script;  // automation script ("-" = standard input)
    std::string ads;     // "manual" or "simulate"; empty: by mode
    std::string font;    // a font file instead of the one fontconfig finds
    int level = 0;       // above 0: open the game screen at this level instead of the lobby
};

// Parses argv; false with a message on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);
std::string UsageText(const std::string& program);

}  // namespace engine
