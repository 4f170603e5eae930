#include "engine/Prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/WebPlatform.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* FILE_NAME = "prefs.json";
constexpr const char* TEMP_SUFFIX = ".tmp";
// The save is the player's own: files and the directory the game makes are
// readable by the owner alone.
constexpr mode_t PRIVATE_FILE_MODE = 0600;
constexpr mode_t PRIVATE_DIR_MODE = 0700;
constexpr const char* BROKEN_SUFFIX = ".broken-";

// Everything runs on the main loop, so the store needs no lock.
struct PrefsState {
    std::string dataDir;  // empty: memory only
    Json values = Json::object();
    Json flushed = Json::object();
    bool crashBeforeRename = false;
    int batchDepth = 0;
    bool savePending = false;
    int writes = 0;
};

PrefsState& State() {
    return EngineContext::Get<PrefsState>(EngineContext::Part::PREFS);
}

fs::path FilePath() {
    return fs::path(State().dataDir) / FILE_NAME;
}

fs::path TempPath() {
    fs::path path = FilePath();
    path += TEMP_SUFFIX;
    return path;
}

bool ReadWholeFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad() || buffer.fail()) return false;
    text = buffer.str();
    return true;
}

// Renames without replacing an existing file; false with errno EEXIST when the
// target is taken.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The file system cannot refuse for us: look first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Removes what sits under the temporary name: a file left by an interrupted
// save, or anything else (a directory) that would make every save fail.
bool RemoveStaleTemp() {
    const fs::path temp = TempPath();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(temp, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status))
        fs::remove_all(temp, ec);
    else
        fs::remove(temp, ec);
    if (ec || fs::exists(fs::symlink_status(temp, ec))) {
        Log::Error("Preference temporary path could not be removed: " + temp.string());
        return false;
    }
    Log::Info("Preference temporary file from an interrupted save removed: " + temp.string());
    return true;
}

void MoveBrokenFileAside(const fs::path& path) {
    for (int n = 1;; ++n) {
        fs::path target = path;
        target += BROKEN_SUFFIX + std::to_string(n);
        if (RenameNoReplace(path, target)) {
            // The copy holds the player's data: for the owner's eyes only.
            ::chmod(target.c_str(), PRIVATE_FILE_MODE);
            Log::Error("Preference file unreadable, moved to: " + target.string());
            return;
        }
        if (errno != EEXIST) {
            Log::Info(std::string("Preference file rename failed: ") + std::strerror(errno));
            Log::Error("Preference file unreadable, could not be moved: " + path.string());
            return;
        }
    }
}

void LoadFile() {
    PrefsState& state = State();
    const fs::path path = FilePath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    // Only a regular file is read: a pipe or a device there would stall the
    // start, a directory cannot be read. Whatever it is goes aside.
    if (!fs::is_regular_file(fs::status(path, ec))) {
        Log::Info("Preference file is not a regular file: " + path.string());
        MoveBrokenFileAside(path);
        return;
    }

    std::string text;
    Json parsed;
    std::string error;
    if (!ReadWholeFile(path, text)) {
        Log::Info("Preference file could not be read: " + path.string());
        MoveBrokenFileAside(path);
        return;
    }
    if (!ParseJson(text, parsed, &error) || !parsed.is_object()) {
        Log::Info("Preference file is not a JSON object: " +
                  (error.empty() ? std::string(JsonKindName(KindOf(parsed))) : error));
        MoveBrokenFileAside(path);
        return;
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

bool WriteFailed(const char* step, const fs::path& temp) {
    Log::Info(std::string("Preference save failed at ") + step + ": " + std::strerror(errno));
    Log::Error("Preference file could not be written: " + FilePath().string());
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
}

}  // namespace

namespace detail {
EngineContext::PartState PrefsPart() {
    return EngineContext::Make<PrefsState>();
}
}  // namespace detail

void Prefs::Open(const std::string& dataDir) {
    PrefsState& state = State();
    state.dataDir = dataDir;
    state.values = Json::object();
    state.flushed = Json::object();

    std::error_code ec;
    const bool existed = fs::exists(dataDir, ec);
    fs::create_directories(dataDir, ec);
    if (ec) Log::Error("Preference directory could not be created: " + dataDir);
    // A directory the game made is private; one that was given and already
    // there (it may be shared) keeps its mode.
    if (!existed && !ec) ::chmod(dataDir.c_str(), PRIVATE_DIR_MODE);

    // A temporary file is only left behind by a save that died before its
    // rename: the real file still holds the previous save whole.
    RemoveStaleTemp();
    LoadFile();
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
    if (state.dataDir.empty()) return;
    if (state.batchDepth > 0) {
        state.savePending = true;
        return;
    }
    ++state.writes;

    const fs::path temp = TempPath();
    const std::string text = WriteJson(state.values);

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PRIVATE_FILE_MODE);
    // Something that is no file took the temporary name since the start: clear
    // it once and try again.
    if (fd < 0 && errno == EISDIR && RemoveStaleTemp())
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PRIVATE_FILE_MODE);
    if (fd < 0) {
        WriteFailed("open", temp);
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

    if (std::rename(temp.c_str(), FilePath().c_str()) != 0) {
        WriteFailed("rename", temp);
        return;
    }
    state.flushed = state.values;

    // The rename itself is only durable once the directory is synced.
    int dirFd = ::open(state.dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Log::Warning("Preference directory could not be synced: " + state.dataDir);
        return;
    }
    if (::fsync(dirFd) != 0 && errno != EINVAL)
        Log::Warning("Preference directory could not be synced: " + state.dataDir);
    ::close(dirFd);
    WebPlatform::StoreWritten();
}

std::vector<std::string> Prefs::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : State().values.items()) keys.push_back(key);
    return keys;
}

Json Prefs::Flushed() {
    return State().flushed;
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

}  // namespace engine
