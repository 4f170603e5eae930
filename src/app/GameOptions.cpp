/*
 * Declares the game's command-line options and checks how they combine. Each option is a parser
 * callback that writes into a GameOptions or LevelCheckOptions owned by the caller, and answers
 * false with a message when its value is refused. A callback sees only its own value, so rules
 * between options wait for the two Validate functions, which ReadCommandLine calls after parsing.
 * They tell what was given from the fields alone: a value outside the accepted range, such as
 * level 0 or delay -1, means the option was absent.
 */
#include "app/GameOptions.h"

#include <cmath>
#include <cstdlib>

#include "engine/App.h"

// The callbacks keep a pointer to options, not a copy, so the struct must stay in place until
// parsing is over.
void RegisterGameOptions(GameOptions& options) {
    GameOptions* target = &options;
    engine::AddOption({"--ads", "MODE", "[--ads manual|simulate|off]",
                       "manual, simulate or off: the desktop stand-in for advertisements",
                       [target](const std::string& value, std::string& error) {
                           if (value != "manual" && value != "simulate" && value != "off") {
                               error = "--ads takes manual, simulate or off";
                               return false;
                           }
                           target->ads = value;
                           return true;
                       }});
    engine::AddOption(
        {"--demo", "", "", "show the UI demo screen", [target](const std::string&, std::string&) {
             target->demo = true;
             return true;
         }});
    engine::AddOption({"--level", "N", "", "open the game screen at level N instead of the lobby",
                       [target](const std::string& value, std::string& error) {
                           long long n = 0;
                           // The number is read as long long and its range tested before the cast
                           // to int, so a huge value is refused instead of wrapping. 1000000
                           // passes, 1000001 does not.
                           if (!engine::ParseInteger(value, n) || n < 1 || n > 1'000'000) {
                               error = "--level takes a level number from 1";
                               return false;
                           }
                           target->level = static_cast<int>(n);
                           return true;
                       }});

    // --- the game playing itself
    engine::AddOption({"--autoplay", "", "",
                       "the game plays itself through the lobby and the levels",
                       [target](const std::string&, std::string&) {
                           target->autoplay = true;
                           return true;
                       }});
    engine::AddOption({"--autoplay-delay", "SECONDS", "",
                       "pause between the player's actions (default 0.6 in a window, 0 headless)",
                       [target](const std::string& value, std::string& error) {
                           char* end = nullptr;
                           const double seconds = std::strtod(value.c_str(), &end);
                           // strtod stops at the first character it cannot use, so the whole text
                           // must have been consumed: "1.5s" leaves end at the s, three characters
                           // in out of four, and is refused. strtod also accepts "nan", which
                           // passes both range comparisons because they are false for it; isfinite
                           // catches that.
                           if (value.empty() || end != value.c_str() + value.size() ||
                               !std::isfinite(seconds) || seconds < 0 || seconds > 60) {
                               error = "--autoplay-delay takes seconds from 0 to 60";
                               return false;
                           }
                           target->autoplayDelay = seconds;
                           return true;
                       }});
    engine::AddOption({"--autoplay-report", "", "",
                       "play one level by itself, print one JSON line about it and quit",
                       [target](const std::string&, std::string&) {
                           // Reporting implies playing, so this option suffices without
                           // --autoplay.
                           target->autoplay = true;
                           target->autoplayReport = true;
                           return true;
                       }});

    RegisterLevelCheckOptions(options.check);
}

// ---------------------------------------------------------------- the level check

namespace {
// A whole number from low to high for an option of the level check.
engine::AppOption CheckNumberOption(LevelCheckOptions* check, const char* name, const char* help,
                                    int low, int high, int LevelCheckOptions::*field) {
    // The callback outlives this call, so it captures its own string rather than the name pointer.
    // The member pointer picks the field to fill, which lets one function serve every numeric
    // option of the check.
    const std::string option = name;
    return {option, "N", "", help,
            [check, option, low, high, field](const std::string& value, std::string& error) {
                long long n = 0;
                if (!engine::ParseInteger(value, n) || n < low || n > high) {
                    error = option + " takes a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high);
                    return false;
                }
                check->*field = static_cast<int>(n);
                // Only the first option is kept. With "--runs 5 --csv a.csv" and no
                // --check-levels, the later refusal names --runs.
                if (check->firstGiven.empty()) check->firstGiven = option;
                return true;
            }};
}

engine::AppOption CheckFileOption(LevelCheckOptions* check, const char* name, const char* help,
                                  std::string LevelCheckOptions::*field,
                                  const char* kind = "FILE") {
    const std::string option = name;
    // kind is both the placeholder in the help and the choice of wording for the error; any kind
    // but DIR is described as a file name.
    const std::string what = std::string(kind) == "DIR" ? "a directory" : "a file name";
    return {option, kind, "", help,
            [check, option, field, what](const std::string& value, std::string& error) {
                if (value.empty()) {
                    error = option + " takes " + what;
                    return false;
                }
                check->*field = value;
                if (check->firstGiven.empty()) check->firstGiven = option;
                return true;
            }};
}
}  // namespace

void RegisterLevelCheckOptions(LevelCheckOptions& check) {
    LevelCheckOptions* target = &check;
    engine::AddOption({"--check-levels", "", "",
                       "let the bot play every level (child runs) and report how hard each is",
                       [target](const std::string&, std::string&) {
                           // Leaves firstGiven alone: that field is for the options that depend on
                           // this one.
                           target->enabled = true;
                           return true;
                       }});
    engine::AddOption(CheckNumberOption(target, "--from", "--check-levels: the first level", 1,
                                        1'000'000, &LevelCheckOptions::from));
    engine::AddOption(CheckNumberOption(target, "--to", "--check-levels: the last level", 1,
                                        1'000'000, &LevelCheckOptions::to));
    engine::AddOption(CheckNumberOption(target, "--runs",
                                        "--check-levels: seeded runs per level (default 3)", 1,
                                        1000, &LevelCheckOptions::runs));
    engine::AddOption(CheckFileOption(target, "--chart",
                                      "--check-levels: write a PNG chart of difficulty by level",
                                      &LevelCheckOptions::chart));
    engine::AddOption(CheckFileOption(target, "--csv", "--check-levels: write the table as CSV",
                                      &LevelCheckOptions::csv));
    engine::AddOption(CheckNumberOption(
        target, "--jobs", "--check-levels: child runs at once (default: one per online core)", 1,
        4096, &LevelCheckOptions::jobs));
    engine::AddOption(CheckNumberOption(target, "--deals",
                                        "--check-levels: deals per level for the simulated "
                                        "players (default 20)",
                                        1, 100000, &LevelCheckOptions::deals));
    engine::AddOption(CheckFileOption(target, "--players",
                                      "--check-levels: the simulated players' file (default "
                                      "Checker/Players.json of the asset tree)",
                                      &LevelCheckOptions::players));
    engine::AddOption({"--suggest-times", "", "",
                       "--check-levels: propose each level's time limit for the target curve",
                       [target](const std::string&, std::string&) {
                           target->suggestTimes = true;
                           // This option takes no value and so has its own callback, which must
                           // record firstGiven itself as the two helpers do.
                           if (target->firstGiven.empty()) target->firstGiven = "--suggest-times";
                           return true;
                       }});
    engine::AddOption(CheckFileOption(target, "--replays",
                                      "--check-levels: keep each level's hardest run as "
                                      "DIR/level-N.replay (default level-replays)",
                                      &LevelCheckOptions::replays, "DIR"));
}

// Stops at the first broken rule, so error describes one problem at a time. The memory store is
// tested first because its rules hold whether or not the check is enabled.
bool ValidateLevelCheckOptions(const engine::AppOptions& options, const GameOptions& game,
                               std::string& error) {
    const LevelCheckOptions& check = game.check;
    // A store in memory is for the check's own child runs: a run that plays
    // one level headless and reports it. Never for a player's data directory.
    if (options.memoryStore) {
        const char* clash = !options.dataDir.empty()  ? "--data-dir"
                            : !options.script.empty() ? "--script"
                                                      : nullptr;
        if (clash) {
            error = std::string("--memory-store does not go with ") + clash;
            return false;
        }
        // Together with the clash list below, this keeps --memory-store out of a --check-levels
        // run: it demands --autoplay-report, which the check refuses.
        if (!options.headless || !game.autoplayReport) {
            error = "--memory-store only goes with --headless --autoplay-report";
            return false;
        }
    }
    if (!check.enabled) {
        if (check.firstGiven.empty()) return true;
        error = check.firstGiven + " only goes with --check-levels";
        return false;
    }
    // The order decides which option the message names. --autoplay-report sets autoplay too, so it
    // is tested first; otherwise the message would blame --autoplay, which the user may not have
    // typed.
    const char* clash = !options.script.empty() ? "--script"
                        : game.demo             ? "--demo"
                        : game.level > 0        ? "--level"
                        : game.autoplayReport   ? "--autoplay-report"
                        : game.autoplay         ? "--autoplay"
                                                : nullptr;
    if (clash) {
        error = std::string("--check-levels does not go with ") + clash;
        return false;
    }
    // 0 means an end was left open, so the two are compared only when both were given. --from 5
    // --to 5 is a valid range of one level; --from 5 --to 3 is refused.
    if (check.from > 0 && check.to > 0 && check.from > check.to) {
        error =
            "--from " + std::to_string(check.from) + " is past --to " + std::to_string(check.to);
        return false;
    }
    return true;
}

// Has to run before ReadReplay, which writes the recorded ads, demo and level into the same
// struct; after that they would look like options given beside --replay.
bool ValidateReplayOptions(const engine::AppOptions& options, const GameOptions& game,
                           std::string& error) {
    // Without a replay, the one combination left to refuse is the check with --record.
    if (options.replay.empty()) {
        if (!game.check.enabled || options.record.empty()) return true;
        error = "--check-levels does not go with --record";
        return false;
    }
    // The delay is compared with >= 0, not > 0, because 0 is a value the user may give and only
    // the default of -1 means absent.
    const char* clash = game.check.enabled        ? "--check-levels"
                        : !game.ads.empty()       ? "--ads"
                        : game.demo               ? "--demo"
                        : game.level > 0          ? "--level"
                        : game.autoplayReport     ? "--autoplay-report"
                        : game.autoplay           ? "--autoplay"
                        : game.autoplayDelay >= 0 ? "--autoplay-delay"
                                                  : nullptr;
    if (clash) {
        error = std::string("--replay does not go with ") + clash;
        // The added reason fits the game's options, which a replay supplies, but not
        // --check-levels, which it does not.
        if (!game.check.enabled) error += ": the replay brings its own";
        return false;
    }
    return true;
}
