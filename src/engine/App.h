#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Distances in pixels from each edge of the screen to the safe area.
struct SafeAreaInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

// The engine's part of the command line: what every program on the engine takes.
struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;  // empty: the default data directory
    std::string assets;   // empty: the asset tree next to the binary
    std::optional<uint64_t> seed;
    int width = 540;
    int height = 960;
    int frames = -1;     // headless without a script: frames to run (default 60)
    std::string script;  // automation script ("-" = standard input)
    std::string record;  // write a replay of the run to this file
    std::string replay;  // play this replay back instead of taking input
    std::string font;    // a font file instead of the one fontconfig finds
    std::optional<SafeAreaInsets> safeArea;  // none: the whole screen is safe
    // Headless: seconds to wait for another process to let go of the data
    // directory before giving up (0: give up at once).
    double lockWait = 0;
    // The store is kept in memory only: no data directory is opened, locked or
    // written (the level check's child runs, which hold no player's data).
    bool memoryStore = false;
};

// An option that the application adds to the engine's own.
struct AppOption {
    std::string name;       // "--mode"
    std::string valueName;  // "MODE"; empty: a flag that takes no value
    std::string usage;      // how the usage line shows it, "[--mode a|b]"; empty: from the name
    std::string help;       // one line for --help
    // Receives the value ("" for a flag); false with a message refuses it.
    std::function<bool(const std::string& value, std::string& error)> apply;
};

// Adds or replaces an application option (by name). Options are parsed, shown
// and listed in the order they were added, after the engine's own.
void AddOption(AppOption option);
// Forgets every application option (tests).
void ClearOptions();

// Parses argv; false with a message on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);
// The one-line usage of every option.
std::string UsageText(const std::string& program);
// One line per option, name and meaning, for --help.
std::string OptionHelp();

// Reads a whole decimal number; false when the text is anything else.
bool ParseInteger(const std::string& text, long long& out);
// Reads "LEFT,TOP,RIGHT,BOTTOM", four whole non-negative numbers of pixels.
bool ParseSafeAreaInsets(const std::string& text, SafeAreaInsets& out);

}  // namespace engine
