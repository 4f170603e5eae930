#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "engine/App.h"
#include "engine/Json.h"

// Reads the command line into the engine's options and the game's. Answers -1
// when the game is to start; otherwise the exit code of a run that ends here:
// 0 after --help or --version (printed), 2 after a bad command line (the
// message and the usage line on standard error).
int ReadCommandLine(const std::vector<std::string>& args, engine::AppOptions& options,
                    GameOptions& game);

// --replay FILE: reads the replay and takes the seed, the screen and the
// game's options from it. Answers -1 when the replay is to run, else 1 (the
// file is refused, the message on standard error).
int ReadReplay(engine::AppOptions& options, GameOptions& game);

// What the engine runs once it is set up: wires the game, loads the
// configuration and the player record (false, with the message on standard
// error, when the configuration cannot serve) and opens the first screen.
std::function<bool()> GameStarter(const GameOptions& game);

// Ends a run that GameStarter began (its scenes, forms, tweens, tasks, timers,
// sounds and the self-playing driver, then the engine) and forgets everything
// the run left in the game's own statics: the record, the configuration, the
// hooks, the message listeners, the native side's fetched object and the
// stand-in's requests. A later start then begins as the first one did.
void StopGame();
