#pragma once

#include <string>

// The game's own part of the command line, added to the engine's options.
struct GameOptions {
    bool demo = false;  // show the UI demo screen instead of the game
    std::string ads;    // "manual", "simulate" or "off"; empty: manual headless, else simulate
    int level = 0;      // above 0: open the game screen at this level instead of the lobby
};

// Adds --ads, --demo and --level to the command line; parsing fills options.
void RegisterGameOptions(GameOptions& options);
