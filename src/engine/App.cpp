/*
 * Turns the command line into an AppOptions value and builds the usage and help texts. The
 * engine's own options are handled by a chain of comparisons in ParseOptions; the program adds
 * others with AddOption, which have to be registered before parsing or printing help to be seen
 * there. Each option is checked as it is read, and rules that join several options are checked
 * after the loop. Failures come back as false with a message, and the options read up to then stay
 * written in the result.
 */
#include "engine/App.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::vector<AppOption>& Registered() {
    // Created on the first call, so an option can be registered during static initialisation
    // without depending on the order of source files.
    static std::vector<AppOption> options;
    return options;
}

struct HelpLine {
    const char* name;
    const char* text;
};

// The engine's own options, as --help lists them.
constexpr HelpLine ENGINE_HELP[] = {
    {"--headless", "no window; frames advance on a virtual clock"},
    {"--data-dir DIR", "where prefs.json (the save) lives"},
    {"--memory-store", "keep the store in memory only (the level check's child runs)"},
    {"--lock-wait SECONDS",
     "headless: wait this long for another copy to leave the data directory"},
    {"--assets DIR", "the asset tree (default: assets/ next to the program)"},
    {"--seed N", "seed of the game's random source"},
    {"--size WxH", "window size in pixels (default 540x960)"},
    {"--frames N", "headless without a script: frames to run (default 60)"},
    {"--script FILE", "automation script, one JSON command per line (- = stdin)"},
    {"--font FILE", "a font file to use instead of the one beside the program or fontconfig's"},
    {"--safe-area L,T,R,B", "insets of the safe area from each edge, in pixels (default none)"},
    {"--record FILE", "write a replay of the run: its seed, options, store and every input"},
    {"--replay FILE", "play a recorded run back (headless or in a window at its pace)"},
};

std::string HelpRow(const std::string& name, const std::string& text) {
    std::string row = "  " + name;
    // Pads the name to 18 characters, so texts line up in column 20: "--headless" has 10
    // characters and gets 8 spaces. A longer name such as "--lock-wait SECONDS", with 19, gets a
    // single space so that the two do not run together.
    row.append(name.size() < 18 ? 18 - name.size() : 1, ' ');
    return row + text + "\n";
}

}  // namespace

bool ParseInteger(const std::string& text, long long& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The second test demands that the whole text was used, so "12px" fails although 12 was read.
    // Empty text, a leading space, a plus sign and a number too big for long long fail as well.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// For "0,80,0,40" the commas at 1, 4 and 6 cut out 0, 80, 0 and 40, taken as left, top, right and
// bottom. "0,80,0" fails at the third number, where a comma is still expected, and a fifth number
// fails at the fourth, where none may follow.
bool ParseSafeAreaInsets(const std::string& text, SafeAreaInsets& out) {
    long long values[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == 3;
        // Exactly three commas: the last number runs to the end of the text.
        if (last != (comma == std::string::npos)) return false;
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseInteger(part, values[i]) || values[i] < 0 || values[i] > 8192) return false;
        start = comma + 1;
    }
    // Written only after all four numbers passed, so a failed parse leaves the caller's insets as
    // they were.
    out = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
           static_cast<int>(values[3])};
    return true;
}

// Keeps names unique: registering a name again replaces the earlier entry in its place, so the
// order in the help texts does not change.
void AddOption(AppOption option) {
    for (AppOption& o : Registered())
        if (o.name == option.name) {
            o = std::move(option);
            return;
        }
    Registered().push_back(std::move(option));
}

void ClearOptions() {
    Registered().clear();
}

std::string UsageText(const std::string& program) {
    std::string text = "usage: " + program +
                       " [--help] [--version] [--headless] [--data-dir DIR] [--lock-wait SECONDS]"
                       " [--assets DIR]"
                       " [--seed N] [--size WxH] [--frames N] [--script FILE] [--font FILE]"
                       " [--safe-area L,T,R,B] [--record FILE] [--replay FILE]";
    for (const AppOption& o : Registered()) {
        // An option may bring its own usage text; otherwise it is shown as its name, with the
        // value's name when it takes one, in square brackets.
        if (!o.usage.empty())
            text += " " + o.usage;
        else
            text += " [" + o.name + (o.valueName.empty() ? "" : " " + o.valueName) + "]";
    }
    return text;
}

std::string OptionHelp() {
    std::string text;
    for (const HelpLine& line : ENGINE_HELP) text += HelpRow(line.name, line.text);
    for (const AppOption& o : Registered())
        text += HelpRow(o.name + (o.valueName.empty() ? "" : " " + o.valueName), o.help);
    return text;
}

// Reads the arguments from left to right; a repeated option overwrites its earlier value. Asking
// for help or the version does not end the loop, so a later bad argument still makes the whole
// call fail.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error) {
    // The options a replay brings itself, and that therefore do not go with it.
    std::string replayClash;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first clashing option is kept, for the message. It cannot be judged here,
        // because --replay may come later on the line.
        if (replayClash.empty() && (a == "--seed" || a == "--size" || a == "--safe-area" ||
                                    a == "--frames" || a == "--script" || a == "--record"))
            replayClash = a;
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. Whatever stands there is taken, even text that starts with dashes. The
        // reference a still names the option afterwards, since it was bound before i moved.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--data-dir") {
            if (!value(options.dataDir)) return false;
            if (options.dataDir.empty()) {
                error = "--data-dir takes a directory, not an empty name";
                return false;
            }
        } else if (a == "--memory-store") {
            options.memoryStore = true;
        } else if (a == "--lock-wait") {
            if (!value(v)) return false;
            long long n = 0;
            // The upper bound of 86400 seconds is one day.
            if (!ParseInteger(v, n) || n < 0 || n > 86400) {
                error = "--lock-wait takes whole seconds from 0 to 86400";
                return false;
            }
            options.lockWait = static_cast<double>(n);
        } else if (a == "--assets") {
            if (!value(options.assets)) return false;
        } else if (a == "--font") {
            if (!value(options.font)) return false;
        } else if (a == "--script") {
            if (!value(options.script)) return false;
            std::error_code ec;
            // The form with an error code is used because the other one throws when the path
            // cannot be examined. A path that does not exist passes this test.
            if (options.script.empty() || std::filesystem::is_directory(options.script, ec)) {
                error = "--script takes a file (or - for standard input): " + options.script;
                return false;
            }
        } else if (a == "--record" || a == "--replay") {
            // One branch serves both options; the reference selects the member that receives the
            // file name.
            std::string& file = a == "--record" ? options.record : options.replay;
            if (!value(file)) return false;
            std::error_code ec;
            if (file.empty() || std::filesystem::is_directory(file, ec)) {
                error = a + " takes a file: " + file;
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long n = 0;
            if (!ParseInteger(v, n) || n < 0) {
                error = "--seed takes a non-negative integer";
                return false;
            }
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!ParseInteger(v, n) || n < 0) {
                error = "--frames takes a non-negative integer";
                return false;
            }
            options.frames = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // The order of the tests matters: without an x in the text, x + 1 would wrap to 0 and
            // the height would be read from the start. For "540x960" the x is at 3, giving 540 and
            // 960.
            if (x == std::string::npos || !ParseInteger(v.substr(0, x), w) ||
                !ParseInteger(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT, for example 540x960";
                return false;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            SafeAreaInsets insets;
            if (!ParseSafeAreaInsets(v, insets)) {
                error =
                    "--safe-area takes LEFT,TOP,RIGHT,BOTTOM in whole pixels, for example "
                    "0,80,0,40";
                return false;
            }
            options.safeArea = insets;
        } else {
            // Registered options are looked up last, so one that shares a name with an engine
            // option is not reached from here.
            const AppOption* match = nullptr;
            for (const AppOption& o : Registered())
                if (o.name == a) match = &o;
            if (!match) {
                error = "unknown option: " + a;
                return false;
            }
            // An option without a value name is a plain switch: no argument is consumed and apply
            // receives an empty string.
            if (!match->valueName.empty() && !value(v)) return false;
            // An apply that refuses the value returns false and supplies the message itself.
            if (match->apply && !match->apply(v, error)) return false;
        }
    }
    if (!options.replay.empty() && !replayClash.empty()) {
        error = "--replay does not go with " + replayClash;
        // The longer message suits the seed, size, safe area and frame count, which the replay
        // supplies; a script or a recording is refused without that explanation.
        if (replayClash != "--script" && replayClash != "--record")
            error += ": the replay brings its own";
        return false;
    }
    // Checked once every option is read: --size may come after --safe-area.
    if (options.safeArea) {
        const SafeAreaInsets& s = *options.safeArea;
        // At least one pixel must remain each way. On a screen 540 wide, insets of 300 and 240 add
        // up to 540 and are refused, while 300 and 239 leave one column. Without --size the
        // default size held in options is used.
        if (s.left + s.right >= options.width || s.top + s.bottom >= options.height) {
            error = "--safe-area leaves nothing of a " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " screen";
            return false;
        }
    }
    return true;
}

}  // namespace engine
