#pragma once

// The text of a replay: one JSON object per line (docs/replays.md). The first
// line is the header (the version that recorded it, the seed, the screen, the
// store the run started from, the program's own options), then one line per
// input in frame order, and last an end line with the frame the run ended at
// and a fingerprint of the store it left. Reading checks everything and
// answers a message naming the line at fault; it never throws.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Json.h"

namespace engine {

// One thing that entered the game from outside, at the frame that took it.
struct ReplayEntry {
    enum class Kind {
        STEP,          // a window frame: its time step and how far the wall clock moved
        POINTER_DOWN,  // button, x, y (pixels)
        POINTER_UP,
        POINTER_MOVE,
        KEY_DOWN,  // key
        KEY_UP,
        SIZE,  // width, height: the screen's size from this frame on
        CALL   // name, arg: a report of the platform's side (a video that finished)
    };
    int64_t frame = 0;
    Kind kind = Kind::STEP;
    double dt = 0;
    int64_t wall = 0;  // ticks of 100 ns
    int button = 0;
    float x = 0;
    float y = 0;
    int32_t key = 0;
    int width = 0;
    int height = 0;
    std::string name;
    std::string arg;
    bool operator==(const ReplayEntry&) const = default;
};

struct ReplayFile {
    static constexpr int FORMAT = 1;
    static constexpr const char* MAGIC = "PairLink replay";

    int format = FORMAT;
    std::string version;
    uint64_t seed = 0;
    int width = 0;
    int height = 0;
    std::optional<SafeAreaInsets> safeArea;
    // A window run's frames have the steps they took (one STEP entry each);
    // a headless run's are all 1/60 s, the wall clock moving with them.
    bool window = false;
    int64_t clock = 0;  // the wall clock when the run started
    // The bytes of the store file the run started from; none: there was none.
    std::optional<std::string> store;
    Json game = Json::object();  // the program's own options
    std::vector<ReplayEntry> entries;
    int64_t frames = 0;  // the run ended after this frame
    // StoreFingerprint of the store file the run left; empty: it left none.
    std::string endStore;
};

// Reads a whole replay. False with a message ("line 3: ...") when the text is
// not one of this program's replays: another format or version (checked
// first, so that an old file says so), a line that is not JSON, a member
// missing or of the wrong kind, frames out of order, no end line.
bool ReadReplay(std::istream& in, const std::string& version, ReplayFile& out, std::string& error);

// The lines as ReadReplay reads them, without the line break.
std::string ReplayHeaderLine(const ReplayFile& file);
std::string ReplayEntryLine(const ReplayEntry& entry);
std::string ReplayEndLine(int64_t frames, const std::string& endStore);

// A short fingerprint of a store file's bytes (64-bit FNV-1a, 16 hex digits).
std::string StoreFingerprint(const std::string& bytes);

}  // namespace engine
