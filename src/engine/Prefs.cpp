#include "engine/Prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/DataDirLock.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WebPlatform.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* FILE_NAME = "prefs.json";
// The temporary file of a save is prefs.json.tmp-<process>: no write of one
// process can land in a file another one renamed into place. Every name that
// starts with prefs.json.tmp is left over from a save that did not finish.
constexpr const char* TEMP_PREFIX = "prefs.json.tmp";
// The save is the player's own: its files are readable by the owner alone.
constexpr mode_t PRIVATE_FILE_MODE = 0600;
constexpr const char* BROKEN_SUFFIX = ".broken-";

// Everything runs on the main loop, so the store needs no lock.
// The data directory's descriptor, closed with the store that holds it (the
// engine's shutdown ends the store).
struct DirHandle {
    int fd = -1;
    DirHandle() = default;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DirHandle(DirHandle&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    DirHandle& operator=(DirHandle&& other) noexcept {
        if (this != &other) {
            Close();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    DirHandle& operator=(int newFd) {
        Close();
        fd = newFd;
        return *this;
    }
    ~DirHandle() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    operator int() const { return fd; }
};

struct PrefsState {
    std::string dataDir;  // empty: memory only
    Json values = Json::object();
    Json flushed = Json::object();
    // In memory: what the last save would have written.
    std::optional<Json> savedInMemory;
    bool crashBeforeRename = false;
    int batchDepth = 0;
    bool savePending = false;
    int writes = 0;
    // The data directory, opened once: every file in it is reached through
    // this descriptor, never through a link.
    DirHandle dirFd;
    struct SaveFailures {
        int count = 0;         // saves that failed in a row
        int sinceLogged = 0;   // of those, failed since the last line about them
        int64_t loggedAt = 0;  // wall ticks of that line
    } failures;
    int readErrorForTest = 0;
    int writeErrorForTest = 0;

};

PrefsState& State() {
    return EngineContext::Get<PrefsState>(EngineContext::Part::PREFS);
}

fs::path FilePath() {
    return fs::path(State().dataDir) / FILE_NAME;
}

std::string TempName() {
    return std::string(TEMP_PREFIX) + "-" + std::to_string(::getpid());
}

fs::path InDir(const std::string& name) {
    return fs::path(State().dataDir) / name;
}

bool IsTempName(const std::string& name) {
    return name == TEMP_PREFIX || name.rfind(std::string(TEMP_PREFIX) + "-", 0) == 0;
}

// The file's kind without following a link; false when nothing is there.
bool Look(const std::string& name, struct stat& st) {
    return ::fstatat(State().dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ReadAll(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Renames within the directory without replacing what is there; false with
// errno EEXIST when the target is taken. A link is renamed, never followed.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    const int dirFd = State().dirFd;
#ifdef RENAME_NOREPLACE
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The file system cannot refuse for us: look first.
    struct stat st;
    if (Look(to, st)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0;
}

// Removes one entry of the directory, a link itself and not what it leads to;
// a directory with everything in it.
bool RemoveEntry(const std::string& name) {
    const int dirFd = State().dirFd;
    if (::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    // remove_all takes links as they are and does not follow them.
    std::error_code ec;
    fs::remove_all(InDir(name), ec);
    struct stat st;
    return !Look(name, st);
}

bool RemoveTemp(const std::string& name) {
    if (!RemoveEntry(name)) {
        Log::Error("Preference temporary path could not be removed: " + InDir(name).string());
        return false;
    }
    Log::Info("Preference temporary file from an interrupted save removed: " +
              InDir(name).string());
    return true;
}

// Removes everything under a temporary name: files left by interrupted saves,
// or anything else (a directory, a link) that would stand in a save's way.
void RemoveStaleTemps() {
    const int dirFd = ::dup(State().dirFd);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsTempName(entry->d_name)) stale.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : stale) RemoveTemp(name);
}

// fd: the store opened for reading, or -1. Only a plain file with no other
// name has its mode made private: a link or a second name of some other file
// is moved as it is, so nothing outside the directory changes.
void MoveBrokenFileAside(int fd) {
    const fs::path path = FilePath();
    for (int n = 1;; ++n) {
        const std::string target = std::string(FILE_NAME) + BROKEN_SUFFIX + std::to_string(n);
        if (RenameNoReplace(FILE_NAME, target)) {
            struct stat st;
            // The copy holds the player's data: for the owner's eyes only.
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
                ::fchmod(fd, PRIVATE_FILE_MODE);
            Log::Error("Preference file unreadable, moved to: " + InDir(target).string());
            return;
        }
        if (errno != EEXIST) {
            Log::Info(std::string("Preference file rename failed: ") + std::strerror(errno));
            Log::Error("Preference file unreadable, could not be moved: " + path.string());
            return;
        }
    }
}

// The store is opened for reading without following a link and without
// waiting on a pipe. -1 with errno when it cannot be.
int OpenForReading() {
    if (int error = State().readErrorForTest) {
        errno = error;
        return -1;
    }
    return ::openat(State().dirFd, FILE_NAME,
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// False only when the store is there and may not be read.
bool LoadFile() {
    PrefsState& state = State();
    const fs::path path = FilePath();
    struct stat st;
    if (!Look(FILE_NAME, st)) return true;
    // A link is never followed: it may lead anywhere outside the directory.
    if (S_ISLNK(st.st_mode)) {
        Log::Info("Preference file is a symbolic link, not followed: " + path.string());
        MoveBrokenFileAside(-1);
        return true;
    }
    // Only a regular file is read: a pipe or a device there would stall the
    // start, a directory cannot be read. Whatever it is goes aside.
    if (!S_ISREG(st.st_mode)) {
        Log::Info("Preference file is not a regular file: " + path.string());
        MoveBrokenFileAside(-1);
        return true;
    }
    const int fd = OpenForReading();
    if (fd < 0) {
        // Not the game's file to repair: it stays where it is, and the game
        // does not go on without the player's record.
        if (errno == EACCES || errno == EPERM) {
            Log::Error("Preference file may not be read (" + std::string(std::strerror(errno)) +
                       "); it is left as it is: " + path.string());
            return false;
        }
        Log::Info("Preference file could not be opened (" + std::string(std::strerror(errno)) +
                  "): " + path.string());
        MoveBrokenFileAside(-1);
        return true;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // It may have changed between the look and the opening.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::Info("Preference file is not a regular file: " + path.string());
        MoveBrokenFileAside(-1);
        return true;
    }

    std::string text;
    Json parsed;
    std::string error;
    if (!ReadAll(fd, text)) {
        Log::Info("Preference file could not be read: " + path.string());
        MoveBrokenFileAside(fd);
        return true;
    }
    if (!ParseJson(text, parsed, &error) || !parsed.is_object()) {
        Log::Info("Preference file is not a JSON object: " +
                  (error.empty() ? std::string(JsonKindName(KindOf(parsed))) : error));
        MoveBrokenFileAside(fd);
        return true;
    }
    for (auto& [key, value] : parsed.items()) {
        if (!value.is_string()) {
            // Nothing stored is dropped: the value is kept as its JSON text, so
            // that a reader of the key still finds what was there.
            Log::Warning("Preference value is not a string, kept as its JSON text: " + key);
            state.values[key] = WriteJson(value);
            continue;
        }
        state.values[key] = value;
    }
    state.flushed = state.values;
    return true;
}

// write() until everything is out.
bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

constexpr int64_t FAILURE_LOG_INTERVAL = 60 * TICKS_PER_SECOND;

// A save that keeps failing (a full disk) is told once, then once a minute
// with the number of saves that failed meanwhile.
bool WriteFailed(const char* step, const std::string& temp) {
    PrefsState::SaveFailures& failures = State().failures;
    const int64_t now = Time::WallTicks();
    ++failures.count;
    ++failures.sinceLogged;
    if (failures.count == 1) {
        Log::Info(std::string("Preference save failed at ") + step + ": " + std::strerror(errno));
        Log::Error("Preference file could not be written: " + FilePath().string());
        failures.sinceLogged = 0;
        failures.loggedAt = now;
    } else if (now - failures.loggedAt >= FAILURE_LOG_INTERVAL) {
        Log::Error("Preference file still could not be written (" + std::string(step) + ": " +
                   std::strerror(errno) + "); " + std::to_string(failures.sinceLogged) +
                   " more saves failed since the last report: " + FilePath().string());
        failures.sinceLogged = 0;
        failures.loggedAt = now;
    }
    if (!temp.empty()) RemoveEntry(temp);
    return false;
}

void WriteWorked() {
    PrefsState::SaveFailures& failures = State().failures;
    if (failures.count == 0) return;
    Log::Info("Preference file written again after " + std::to_string(failures.count) +
              " failed saves: " + FilePath().string());
    failures = {};
}

// A new file of the directory, made here and now: never a link followed, never
// a file that was there. -1 with errno when it cannot be made.
int CreateNew(const std::string& name) {
    const int fd = ::openat(State().dirFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            PRIVATE_FILE_MODE);
    // Private whatever the umask says.
    if (fd >= 0) ::fchmod(fd, PRIVATE_FILE_MODE);
    return fd;
}

int OpenDirectory(const std::string& dataDir) {
    return ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

namespace detail {
EngineContext::PartState PrefsPart() {
    return EngineContext::Make<PrefsState>();
}
}  // namespace detail

bool Prefs::Open(const std::string& dataDir) {
    PrefsState& state = State();
    state.dirFd.Close();
    state.dataDir = dataDir;
    state.values = Json::object();
    state.flushed = Json::object();
    state.savedInMemory.reset();
    state.failures = {};

    if (!MakeDataDirectory(dataDir))
        Log::Error("Preference directory could not be created: " + dataDir);
    state.dirFd = OpenDirectory(dataDir);
    if (state.dirFd < 0) {
        Log::Error("Preference directory could not be opened (" +
                   std::string(std::strerror(errno)) + "): " + dataDir);
        return true;
    }

    // A temporary file is only left behind by a save that died before its
    // rename: the real file still holds the previous save whole.
    RemoveStaleTemps();
    return LoadFile();
}

void Prefs::Close() {
    const int writes = State().writes;
    State() = PrefsState{};
    State().writes = writes;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Json& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    return it->get<std::string>();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    State().values[key] = value;
}

bool Prefs::HasKey(const std::string& key) {
    return State().values.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    State().values.erase(key);
}

void Prefs::DeleteAll() {
    State().values = Json::object();
}

void Prefs::BeginBatch() {
    ++State().batchDepth;
}

void Prefs::EndBatch() {
    PrefsState& state = State();
    if (state.batchDepth == 0) return;
    if (--state.batchDepth > 0 || !state.savePending) return;
    state.savePending = false;
    Save();
}

int Prefs::Writes() {
    return State().writes;
}

void Prefs::Save() {
    PrefsState& state = State();
    if (state.dataDir.empty()) {
        // In memory a save only keeps what it would have written, so that a
        // recording of the run can say which store it left.
        if (state.batchDepth > 0)
            state.savePending = true;
        else
            state.savedInMemory = state.values;
        return;
    }
    if (state.batchDepth > 0) {
        state.savePending = true;
        return;
    }
    ++state.writes;

    const std::string temp = TempName();
    const std::string text = WriteJson(state.values);

    if (state.dirFd < 0) {
        // The directory could not be opened at the start; perhaps it can now.
        state.dirFd = OpenDirectory(state.dataDir);
        if (state.dirFd < 0) {
            WriteFailed("open of the directory", "");
            return;
        }
    }
    int fd = CreateNew(temp);
    // Something took the temporary name since the start (a link, a directory,
    // a file): it is cleared, never followed, and the save tries once more.
    if (fd < 0 && errno == EEXIST) {
        struct stat st;
        if (Look(temp, st) && S_ISLNK(st.st_mode))
            Log::Warning(
                "A symbolic link took the preference temporary name; it is not followed: " +
                InDir(temp).string());
        if (RemoveTemp(temp)) fd = CreateNew(temp);
    }
    if (fd < 0) {
        WriteFailed("open", "");
        return;
    }
    if (state.writeErrorForTest != 0) {
        ::close(fd);
        errno = state.writeErrorForTest;
        WriteFailed("write", temp);
        return;
    }
    if (!WriteAll(fd, text)) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        WriteFailed("write", temp);
        return;
    }
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        WriteFailed("fsync", temp);
        return;
    }
    if (::close(fd) != 0) {
        WriteFailed("close", temp);
        return;
    }
    if (state.crashBeforeRename) return;

    // Whatever stands under the store's name, a link included, is replaced;
    // nothing it may lead to is touched.
    if (::renameat(state.dirFd, temp.c_str(), state.dirFd, FILE_NAME) != 0) {
        WriteFailed("rename", temp);
        return;
    }
    state.flushed = state.values;
    WriteWorked();

    // The rename itself is only durable once the directory is synced.
    if (::fsync(state.dirFd) != 0 && errno != EINVAL)
        Log::Warning("Preference directory could not be synced: " + state.dataDir);
    WebPlatform::StoreWritten();
}

std::string Prefs::WriteNewFile(const std::string& stem, const std::string& suffix,
                                const std::string& text) {
    PrefsState& state = State();
    if (state.dirFd < 0) return "";
    for (int n = 1; n <= 100000; ++n) {
        const std::string name = stem + std::to_string(n) + suffix;
        const int fd = CreateNew(name);
        if (fd < 0) {
            if (errno != EEXIST) break;
            struct stat st;
            if (Look(name, st) && S_ISLNK(st.st_mode))
                Log::Warning("A symbolic link beside the store is left alone, not followed: " +
                             InDir(name).string());
            continue;
        }
        const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (written && closed) return InDir(name).string();
        RemoveEntry(name);
        break;
    }
    return "";
}

std::vector<std::string> Prefs::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : State().values.items()) keys.push_back(key);
    return keys;
}

Json Prefs::Flushed() {
    return State().flushed;
}

std::optional<std::string> Prefs::SavedInMemory() {
    const PrefsState& state = State();
    if (!state.dataDir.empty() || !state.savedInMemory) return std::nullopt;
    return WriteJson(*state.savedInMemory);
}

std::string Prefs::DataDir() {
    return State().dataDir;
}

std::string Prefs::DefaultDataDir(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (fs::path(xdg) / appName).string();
    fs::path base(".");
    if (const char* home = std::getenv("HOME"); home && *home) {
        base = home;
    } else if (const passwd* entry = ::getpwuid(::getuid());
               entry && entry->pw_dir && *entry->pw_dir) {
        base = entry->pw_dir;
    }
    return (base / ".local" / "share" / appName).string();
}

void Prefs::SetCrashBeforeRenameForTest(bool crash) {
    State().crashBeforeRename = crash;
}

void Prefs::SetReadErrorForTest(int error) {
    State().readErrorForTest = error;
}

void Prefs::SetWriteErrorForTest(int error) {
    State().writeErrorForTest = error;
}

std::string Prefs::TempFileName() {
    return TempName();
}

}  // namespace engine
