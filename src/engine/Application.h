#pragma once

#include <functional>
#include <string>

#include "engine/App.h"

namespace engine {

// Sets up the engine's services from the command line and runs the main loop.
class Application {
  public:
    // start runs once everything is set up (it loads the first scene). Answers the exit code.
    static int Run(const AppOptions& options, const std::function<bool()>& start);
    // Prepares time, randomness, the preference store and the asset root without
    // opening a window (also used by tests and tools).
    static void SetUp(const AppOptions& options);
    static const AppOptions& Options();
};

}  // namespace engine
