#pragma once

#include <string>

#include "engine/App.h"

// --check-levels: every level of a range played by the bot in child runs, and
// a report of how hard each one was.
struct LevelCheckOptions {
    bool enabled = false;
    int from = 0;               // 0: the first row of the level table
    int to = 0;                 // 0: the last row
    int runs = 3;               // seeded runs per level
    std::string chart;          // a PNG of difficulty by level; empty: none
    std::string csv;            // the table as CSV; empty: none
    int jobs = 0;               // child runs at once; 0: one per online core
    int deals = 20;             // deals per level for the simulated players
    std::string players;        // the players file; empty: the asset tree's
    bool suggestTimes = false;  // propose the limits that fit the target curve
    // Where each level's hardest run is kept as a replay (level-N.replay).
    std::string replays = DEFAULT_REPLAYS;
    static constexpr const char* DEFAULT_REPLAYS = "level-replays";
    // The first of --from, --to, --runs, --chart, --csv, --jobs, --deals,
    // --players, --suggest-times and --replays that was given (they only go
    // with --check-levels); empty: none.
    std::string firstGiven;
};

// The game's own part of the command line, added to the engine's options.
struct GameOptions {
    bool demo = false;  // show the UI demo screen instead of the game
    std::string ads;    // "manual", "simulate" or "off"; empty: manual headless, else simulate
    int level = 0;      // above 0: open the game screen at this level instead of the lobby

    // The game plays itself (Autoplay.h).
    bool autoplay = false;
    double autoplayDelay = -1;  // seconds between its actions; below 0: 0.6 in a window, 0 headless
    bool autoplayReport = false;  // play one level, print one line about it and quit

    LevelCheckOptions check;
};

// Adds --ads, --demo, --level, --autoplay, --autoplay-delay and
// --autoplay-report to the command line; parsing fills options.
void RegisterGameOptions(GameOptions& options);

// Adds --check-levels, --from, --to, --runs, --chart, --csv, --jobs, --deals,
// --players, --suggest-times and --replays (RegisterGameOptions calls it).
void RegisterLevelCheckOptions(LevelCheckOptions& check);
// Once the whole command line is read: the check's options only go with
// --check-levels, and it runs on its own (no --script, --demo, --level or
// --autoplay); --memory-store only goes with --headless --autoplay-report and
// never with --data-dir.
bool ValidateLevelCheckOptions(const engine::AppOptions& options, const GameOptions& game,
                               std::string& error);
// A replay brings the game's options it was recorded with: none of them goes
// with --replay, nor does --check-levels with --record or --replay (its
// children may record themselves).
bool ValidateReplayOptions(const engine::AppOptions& options, const GameOptions& game,
                           std::string& error);
