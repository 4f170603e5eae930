/*
 * Writes a run as a header line, one line per incoming event or frame step and an end line, and
 * plays such a file back through the same frame loop. One session holds the mode, the file, the
 * clock and the cursor into the entries. A recording takes the start store first, then writes its
 * header, then appends entries as they come. A playback loads the file, puts the recorded store in
 * place and starts; each frame start then selects that frame's entries for the input and report
 * readers. The end compares store fingerprints, and a reset drops the session.
 */
#include "engine/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Kind = ReplayEntry::Kind;

constexpr const char* STORE_FILE = "prefs.json";

// The wall clock of a recorded or replayed run: it moves only at the start of
// a frame, so every read within one frame sees the same time.
class FrameClock : public IClock {
  public:
    explicit FrameClock(int64_t start) : ticks(start) {}
    int64_t NowTicks() override { return ticks; }
    int64_t ticks;
};

// The state of the one run in progress. The mode decides what each call does: entries are written
// only in RECORD and handed out only in PLAY.
struct Session {
    enum class Mode { OFF, RECORD, PLAY };
    Mode mode = Mode::OFF;
    ReplayFile file;  // loaded for playing, or the header being recorded
    bool loaded = false;
    Json game = Json::object();
    std::optional<std::string> startStore;
    std::ofstream out;
    std::string outPath;
    // Shared with Time, so moving its ticks here moves the wall clock the game reads.
    std::shared_ptr<FrameClock> clock;
    SystemClock realClock;
    bool window = false;
    int lastWidth = 0;
    int lastHeight = 0;
    double step = 0;
    // Playback: the entries of the current frame are [begin, end).
    size_t begin = 0;
    // Also where the next frame starts its search, so entries already played are not scanned
    // again.
    size_t end = 0;
    std::string dataDir;       // empty while recording: the store is in memory
    std::string temporaryDir;  // made for the replay; removed at the end
    std::function<void(int, int)> sizeHandler;
};

Session& State() {
    static Session session;
    return session;
}

// The bytes of the store file; none when there is none (or it is no
// regular file, which the store itself sets aside and starts empty).
std::optional<std::string> ReadStoreFile(const std::string& dataDir) {
    if (dataDir.empty()) return std::nullopt;
    const std::string path = (fs::path(dataDir) / STORE_FILE).string();
    // O_NOFOLLOW makes the open fail on a link under the store's name, which then counts as no
    // store.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// The kinds that TakeInput hands out. STEP and SIZE are used up by BeginFrame and CALL goes to
// TakeCalls, so a new kind of input must be added here to reach the game.
bool IsInput(Kind kind) {
    return kind == Kind::POINTER_DOWN || kind == Kind::POINTER_UP || kind == Kind::POINTER_MOVE ||
           kind == Kind::KEY_DOWN || kind == Kind::KEY_UP;
}

// Copies the current frame's entries of the wanted kinds, in recorded order. The cursor does not
// move, so asking twice within a frame gives the same entries twice.
std::vector<ReplayEntry> TakeOf(bool (*wanted)(Kind)) {
    Session& s = State();
    std::vector<ReplayEntry> out;
    if (s.mode != Session::Mode::PLAY) return out;
    for (size_t i = s.begin; i < s.end; ++i)
        if (wanted(s.file.entries[i].kind)) out.push_back(s.file.entries[i]);
    return out;
}

// Adding 0.5 before the cast rounds a non-negative step to the nearest tick: a product of
// 166666.67 gives 166667, where the cast alone would give 166666.
int64_t TicksOf(double seconds) {
    return static_cast<int64_t>(seconds * static_cast<double>(TICKS_PER_SECOND) + 0.5);
}

}  // namespace

bool Replay::Load(const std::string& path, const std::string& version, std::string& error) {
    Session& s = State();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the replay " + path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    ReplayFile file;
    std::string why;
    if (!ReadReplay(in, version, file, why)) {
        error = "the replay " + path + " is refused: " + why;
        return false;
    }
    // Replaced only once the whole file was accepted, so a refused replay leaves the session as it
    // was.
    s.file = std::move(file);
    s.loaded = true;
    return true;
}

const ReplayFile& Replay::Loaded() {
    return State().file;
}

void Replay::SetGameOptions(Json game) {
    State().game = game.is_object() ? std::move(game) : Json::object();
}

bool Replay::Recording() {
    return State().mode == Session::Mode::RECORD;
}

bool Replay::Playing() {
    return State().mode == Session::Mode::PLAY;
}

void Replay::NoteStartStore(const std::string& dataDir) {
    State().dataDir = dataDir;
    // Read now because the store may be changed or set aside once it is opened; BeginRecording
    // puts these bytes into the header.
    State().startStore = ReadStoreFile(dataDir);
}

bool Replay::BeginRecording(const std::string& path, const std::string& version, bool window,
                            std::string& error) {
    Session& s = State();
    s.out.open(path, std::ios::binary | std::ios::trunc);
    if (!s.out) {
        error = "the replay " + path + " cannot be written: " + std::strerror(errno);
        return false;
    }
    s.outPath = path;
    ReplayFile& h = s.file;
    // Starts from an empty record, so nothing of an earlier file gets into the header.
    h = ReplayFile{};
    h.version = version;
    h.seed = Random::GetSeed();
    h.width = Screen::Width();
    h.height = Screen::Height();
    h.window = window;
    h.store = s.startStore;
    h.game = s.game;
    s.window = window;
    s.lastWidth = h.width;
    s.lastHeight = h.height;
    if (window) {
        // A window's clock is the real one, read once per frame.
        s.clock = std::make_shared<FrameClock>(s.realClock.NowTicks());
        Time::SetClock(s.clock);
    }
    // Read after the frame clock is set, so that in a window the header holds the time from which
    // the first frame's wall step is counted.
    h.clock = Time::WallTicks();
    s.out << ReplayHeaderLine(h) << '\n';
    // Note drops entries until the mode is RECORD; switching after the header is written keeps the
    // header the first line.
    s.mode = Session::Mode::RECORD;
    return true;
}

std::string Replay::PlaybackDataDir(const std::string& asked, std::string& error) {
    Session& s = State();
    if (!asked.empty()) {
        std::error_code ec;
        // symlink_status looks at the name itself, so even a link that leads nowhere counts as a
        // store already there.
        if (fs::exists(fs::symlink_status(fs::path(asked) / STORE_FILE, ec))) {
            error = "a replay starts from the store it recorded, and " + asked +
                    " holds one already: give it a directory without " + STORE_FILE;
            return "";
        }
        return asked;
    }
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "pairlink-replay-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real directory
    // name afterwards.
    if (!::mkdtemp(pattern.data())) {
        error = "no temporary directory for the replay: " + std::string(std::strerror(errno));
        return "";
    }
    s.temporaryDir = pattern;
    return pattern;
}

bool Replay::WriteRecordedStore(const std::string& dataDir, std::string& error) {
    Session& s = State();
    if (!s.loaded) {
        error = "no replay was read";
        return false;
    }
    s.dataDir = dataDir;
    // A recording that started without a store writes nothing here, so the replay starts without
    // one too.
    if (s.file.store) {
        const std::string path = (fs::path(dataDir) / STORE_FILE).string();
        // O_EXCL refuses a name that is already taken, so a file that appeared after the directory
        // was checked is not overwritten.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "the recorded store cannot be written to " + path + ": " + std::strerror(errno);
            return false;
        }
        const std::string& bytes = *s.file.store;
        size_t done = 0;
        // write may take only part of the bytes. With 10000 to write and 4096 taken, done is 4096
        // and the next call offers the remaining 5904.
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<size_t>(wrote);
        }
        ::close(fd);
        if (done != bytes.size()) {
            error = "the recorded store cannot be written to " + path;
            return false;
        }
    }
    return true;
}

void Replay::BeginPlaying() {
    Session& s = State();
    // Starts at the header's wall time; BeginFrame adds each frame's recorded step to it.
    s.clock = std::make_shared<FrameClock>(s.file.clock);
    Time::SetClock(s.clock);
    s.begin = s.end = 0;
    s.mode = Session::Mode::PLAY;
    Log::Info("Replay of " + std::to_string(s.file.frames) + " frames recorded by PairLink " +
              s.file.version);
}

void Replay::SetSizeHandler(std::function<void(int, int)> handler) {
    State().sizeHandler = std::move(handler);
}

double Replay::BeginFrame(double dt, double fixedDt) {
    Session& s = State();
    // The frame count has not moved yet, so the frame about to run has the next number. Entries
    // noted during the frame get the same number from Note.
    const int64_t frame = Time::FrameCount() + 1;
    if (s.mode == Session::Mode::RECORD) {
        if (s.window) {
            const int64_t now = s.realClock.NowTicks();
            ReplayEntry step;
            step.frame = frame;
            step.kind = Kind::STEP;
            step.dt = dt;
            // Kept as a difference from the previous frame's reading: with the clock at 1000 and
            // now at 1160, wall is 160 and the clock moves to 1160. Playback adds the same 160.
            step.wall = now - s.clock->ticks;
            s.clock->ticks = now;
            Note(step);
        }
        // Only a change against the last known size is written; the header already holds the first
        // one.
        if (Screen::Width() != s.lastWidth || Screen::Height() != s.lastHeight) {
            s.lastWidth = Screen::Width();
            s.lastHeight = Screen::Height();
            ReplayEntry size;
            size.frame = frame;
            size.kind = Kind::SIZE;
            size.width = s.lastWidth;
            size.height = s.lastHeight;
            Note(size);
        }
        s.step = dt;
        return dt;
    }
    if (s.mode != Session::Mode::PLAY) {
        s.step = dt;
        return dt;
    }
    const std::vector<ReplayEntry>& entries = s.file.entries;
    // Relies on entries being in ascending frame order. For entries of frames 1, 1 and 3, frame 1
    // takes [0, 2), frame 2 the empty range [2, 2) and frame 3 takes [2, 3).
    s.begin = s.end;
    while (s.begin < entries.size() && entries[s.begin].frame < frame) ++s.begin;
    s.end = s.begin;
    while (s.end < entries.size() && entries[s.end].frame == frame) ++s.end;
    // Holds for a frame without a STEP entry, as in recordings made without a window: both the
    // step and the wall clock then move by fixedDt.
    double step = fixedDt;
    int64_t wall = TicksOf(fixedDt);
    for (size_t i = s.begin; i < s.end; ++i) {
        const ReplayEntry& e = entries[i];
        if (e.kind == Kind::STEP) {
            step = e.dt;
            wall = e.wall;
        } else if (e.kind == Kind::SIZE && s.sizeHandler) {
            // Runs before the frame's time moves, the same point at which the recording noticed
            // the new size.
            s.sizeHandler(e.width, e.height);
        }
    }
    s.clock->ticks += wall;
    s.step = step;
    return step;
}

double Replay::FrameStep() {
    return State().step;
}

bool Replay::Finished() {
    const Session& s = State();
    // The comparison is by frame count and not by entries left, since the last frames may have had
    // no events.
    return s.mode == Session::Mode::PLAY && Time::FrameCount() >= s.file.frames;
}

void Replay::Note(ReplayEntry entry) {
    Session& s = State();
    // Outside a recording the entry is dropped, so callers need not ask for the mode first.
    if (s.mode != Session::Mode::RECORD) return;
    if (entry.frame <= 0) entry.frame = Time::FrameCount();
    s.out << ReplayEntryLine(entry) << '\n';
}

std::vector<ReplayEntry> Replay::TakeInput() {
    return TakeOf(IsInput);
}

std::vector<ReplayEntry> Replay::TakeCalls() {
    return TakeOf([](Kind kind) { return kind == Kind::CALL; });
}

int Replay::End() {
    Session& s = State();
    const int64_t frames = Time::FrameCount();
    const Session::Mode mode = s.mode;
    // Switched off before the closing work, so no entry can follow the end line.
    s.mode = Session::Mode::OFF;
    if (mode == Session::Mode::RECORD) {
        // A store in memory left what its last save would have written.
        const std::optional<std::string> store =
            s.dataDir.empty() ? Prefs::SavedInMemory() : ReadStoreFile(s.dataDir);
        s.out << ReplayEndLine(frames, store ? StoreFingerprint(*store) : "") << '\n';
        s.out.flush();
        // A failed stream stays failed, so this one test after the flush also catches entries that
        // could not be written earlier.
        if (!s.out) Log::Error("The replay could not be written whole: " + s.outPath);
        s.out.close();
        return 0;
    }
    if (mode != Session::Mode::PLAY) return 0;
    const std::string of = " of " + std::to_string(s.file.frames);
    // A replay stopped early is not compared, because the recorded fingerprint belongs to the last
    // frame: stopping at 120 of 500 frames answers 0.
    if (frames < s.file.frames) {
        Log::Info("Replay stopped at frame " + std::to_string(frames) + of);
        return 0;
    }
    const std::optional<std::string> store = ReadStoreFile(s.dataDir);
    if ((store ? StoreFingerprint(*store) : "") == s.file.endStore) {
        Log::Info("Replay reached the recorded store at frame " + std::to_string(frames));
        return 0;
    }
    Log::Error("Replay ended at frame " + std::to_string(frames) +
               " with another store than the one recorded");
    return 3;
}

void Replay::Reset() {
    Session& s = State();
    if (s.out.is_open()) s.out.close();
    if (s.clock) Time::SetClock(nullptr);
    // Set only for a directory made by PlaybackDataDir itself; one the caller asked for is left in
    // place. The name is lost with the session, so the removal comes first.
    if (!s.temporaryDir.empty()) {
        std::error_code ec;
        fs::remove_all(s.temporaryDir, ec);
    }
    s = Session{};
}

}  // namespace engine
