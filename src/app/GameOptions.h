#pragma once

#include <string>

// The game's own part of the command line, added to the engine's options.
struct GameOptions {
    bool demo = false;  // show the UI demo screen instead of the game
    std::string ads;    // "manual", "simulate" or "off"; empty: manual headless, else simulate
    int level = 0;      // above 0: open the game screen at this level instead of the lobby

    // The game plays itself (Autoplay.h).
    bool autoplay = false;
    double autoplayDelay = -1;  // seconds between its actions; below 0: 0.6 in a window, 0 headless
    bool autoplayReport = false;  // play one level, print one line about it and quit
};

// Adds --ads, --demo, --level, --autoplay, --autoplay-delay and
// --autoplay-report to the command line; parsing fills options.
void RegisterGameOptions(GameOptions& options);
