#pragma once

// Recording a run and playing it back (docs/replays.md). A recording writes
// the seed, the screen, the store the run started from and the program's
// options, then everything that enters the game from outside with the frame
// that took it: the pointer and the keys (real or made up by a driver), the
// screen's size, the platform's reports, and in a window each frame's time
// step and wall clock. A replay feeds exactly that back frame by frame and
// ignores real input, so it reaches the same boards, store and outcome.

#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/ReplayFile.h"

namespace engine {

class Replay {
  public:
    // Before the run: reads and checks a replay for playing back. False with
    // the reason when it is refused.
    static bool Load(const std::string& path, const std::string& version, std::string& error);
    // What Load read.
    static const ReplayFile& Loaded();
    // Before the run: what a recording keeps as the program's own options.
    static void SetGameOptions(Json game);

    static bool Recording();
    static bool Playing();

    // The run's start (Application::Start), once the data directory is
    // locked and before the store is opened: the bytes of the store file,
    // for the header. An empty dataDir is a store in memory: it starts
    // empty, and the end line fingerprints what its last save would have
    // written.
    static void NoteStartStore(const std::string& dataDir);
    // Then, once seed and clock are set: opens the file and writes the header.
    // False with the reason when it cannot be written.
    static bool BeginRecording(const std::string& path, const std::string& version, bool window,
                               std::string& error);
    // A replay's data directory: the one asked for, which must hold no store
    // yet, or a fresh temporary one removed when the replay ends. Empty with
    // the reason when there is none.
    static std::string PlaybackDataDir(const std::string& asked, std::string& error);
    // Writes the recorded start store into the locked directory, before the
    // store is opened. False with the reason.
    static bool WriteRecordedStore(const std::string& dataDir, std::string& error);
    // Starts the playback of what Load read; its clock replaces the run's.
    static void BeginPlaying();
    // What applies a recorded screen size during playback.
    static void SetSizeHandler(std::function<void(int width, int height)> handler);

    // The loop, before a frame's time moves: answers the time step the frame
    // takes (the recorded one in a replay; fixedDt for a run without a window).
    static double BeginFrame(double dt, double fixedDt);
    // The step of the frame begun last.
    static double FrameStep();
    // A replay whose last frame has run.
    static bool Finished();

    // During a recording: something that came in (frame 0: in this frame).
    static void Note(ReplayEntry entry);
    // During a replay: what came in this frame, pointer and keys / reports.
    static std::vector<ReplayEntry> TakeInput();
    static std::vector<ReplayEntry> TakeCalls();

    // The run's end: a recording writes its end line; a replay says how far it
    // came and whether it left the recorded store. Answers the exit code to
    // use: 3 when a replay that ran to its end left another store, else 0.
    static int End();
    // Forgets everything (the temporary directory of a replay goes too).
    static void Reset();
};

}  // namespace engine
