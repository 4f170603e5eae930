#pragma once

#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "engine/App.h"

// What the command line means when a host application runs the game
// (include/pairlink/host.h). Answers 0 when the game may start; otherwise what
// pairlink_host_start answers: 2 for an option that cannot work under a host,
// 1 for a script that cannot be read. The reason goes to the console, naming
// the option or the file. A script is read whole into script.
int CheckHostOptions(const engine::AppOptions& options, const GameOptions& game,
                     std::vector<std::string>& script);

// True while a host's game runs (between a start that answered 0 and the stop).
bool HostGameRunning();

// A script under a host runs one command per host frame.
class HostScript {
  public:
    // The script's commands; until Load (and after Clear) the host drives the
    // frames itself.
    static void Load(std::vector<std::string> lines);
    static bool Loaded();
    // Runs the next command and prints its reply; false once the run is over
    // (no command left, "quit", the back key).
    static bool Next();
    static void Clear();
};

// Marks the time inside a host frame or command, when no other command may
// run (a callback of the game calling back in).
class HostBusy {
  public:
    HostBusy();
    ~HostBusy();
    HostBusy(const HostBusy&) = delete;
    HostBusy& operator=(const HostBusy&) = delete;
    static bool Inside();
};

// Sends the console to the host's log callback (or to standard error when the
// host gave none), once the process is a host.
void UseHostConsole();
