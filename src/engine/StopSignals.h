#pragma once

// SIGINT and SIGTERM in a run without a window. The window turns them into a
// quit, as closing it does; headless nothing would read that quit, so these
// handlers take the signals instead: the run ends at the next frame boundary
// (every save of the frame is complete by then) with the status 128 + the
// signal. While the program only waits for input between frames nothing is
// being written, so a signal then ends the process at once with that status.

namespace engine {

class StopSignals {
  public:
    // Takes SIGINT and SIGTERM from their default (or from SDL, which leaves
    // a handler alone that it did not install).
    static void Install();
    // Back to the default action (tests).
    static void Uninstall();
    // The signal received since Install, 0 when none.
    static int Pending();
    // The exit status for the pending signal: 128 + its number.
    static int ExitStatus();
    // Forgets a received signal (tests).
    static void Clear();

    // Lives while the program waits for input between frames: a signal
    // received before or during the wait ends the process at once.
    class Idle {
      public:
        Idle();
        ~Idle();
        Idle(const Idle&) = delete;
        Idle& operator=(const Idle&) = delete;
    };
};

}  // namespace engine
