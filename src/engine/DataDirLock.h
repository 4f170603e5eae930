#pragma once

// One process per data directory. The lock is an exclusive flock on the file
// DIR/prefs.lock, taken before anything in the directory is read or written
// and held until the process ends (the system drops it when the process dies
// in any way, so a lock left by a killed process never blocks). The file
// holds the number of the process that holds the lock.

#include <string>

namespace engine {

class DataDirLock {
  public:
    static constexpr const char* FILE_NAME = "prefs.lock";

    // Makes the directory when missing (private, 0700), then takes the lock.
    // When another process holds it, waits up to waitSeconds for it (0: not
    // at all) and then answers false with an error logged; nothing in the
    // directory is changed then. Taking the lock of the directory already
    // held answers true; another directory's lock replaces the one held.
    static bool Acquire(const std::string& dataDir, double waitSeconds);
    // Lets go of the lock (tests; a process keeps it until it ends).
    static void Release();
    // The directory whose lock is held; empty when none.
    static std::string Held();
};

// Makes dataDir with its parents when it is missing; a directory made here is
// private (0700), one already there keeps its mode. False when it cannot be
// made.
bool MakeDataDirectory(const std::string& dataDir);

}  // namespace engine
