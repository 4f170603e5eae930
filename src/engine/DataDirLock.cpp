/*
 * Keeps a second process off a data directory by holding an exclusive flock on a file inside it.
 * Acquire makes the directory, opens the lock file without following links, polls for the lock
 * until a deadline and then writes its process number into the file. The open descriptor is the
 * lock: it is kept in a single process-wide state, and closing it lets go. Since the file itself
 * stays in place, its presence says nothing about whether the lock is held.
 */
#include "engine/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr mode_t PRIVATE_DIR_MODE = 0700;
constexpr mode_t PRIVATE_FILE_MODE = 0600;
constexpr const char* BROKEN_SUFFIX = ".broken-";

// dir and fd are set together once the lock is taken and reset together by Release; fd -1 means
// that nothing is held.
struct LockState {
    std::string dir;
    int fd = -1;
};

LockState& State() {
    // A function static rather than a part of the engine context, so the lock outlasts an engine
    // shutdown and restart.
    static LockState state;
    return state;
}

std::string PathOf(const std::string& dir) {
    return (fs::path(dir) / DataDirLock::FILE_NAME).string();
}

// Something other than a plain file of our own sits under the lock's name (a
// link, a directory, a file with more names): it is renamed aside, never
// followed or written.
bool MoveAside(int dirFd, const std::string& dir, const char* what) {
    for (int n = 1; n < 10000; ++n) {
        const std::string target =
            std::string(DataDirLock::FILE_NAME) + BROKEN_SUFFIX + std::to_string(n);
        struct stat st;
        // A taken name is skipped, since renameat would replace an earlier file that was moved
        // aside. The check does not follow links, so a dangling link counts as taken too.
        if (::fstatat(dirFd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (::renameat(dirFd, DataDirLock::FILE_NAME, dirFd, target.c_str()) != 0) break;
        Log::Warning(std::string("The data directory's lock file is ") + what +
                     "; it is not followed and was moved to: " + (fs::path(dir) / target).string());
        return true;
    }
    Log::Error(std::string("The data directory's lock file is ") + what +
               " and could not be moved aside: " + PathOf(dir));
    return false;
}

// Opens (making it when missing) the lock file, never through a link. -1 when
// it cannot be had.
int OpenLockFile(int dirFd, const std::string& dir) {
    // The first round may find something foreign and move it aside; the second then creates a
    // fresh file under the free name. After two failed rounds it gives up rather than loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NOFOLLOW turns a link into ELOOP, O_NONBLOCK keeps the open from hanging on special
        // files, and O_CLOEXEC keeps a program started later from inheriting the descriptor, which
        // would hold the lock on after this process ends.
        const int fd = ::openat(dirFd, DataDirLock::FILE_NAME,
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                PRIVATE_FILE_MODE);
        const char* what = nullptr;
        if (fd < 0) {
            if (errno == ELOOP)
                what = "a symbolic link";
            else if (errno == EISDIR)
                what = "a directory";
            else {
                Log::Error("The data directory's lock file could not be opened (" +
                           std::string(std::strerror(errno)) + "): " + PathOf(dir));
                return -1;
            }
        } else {
            struct stat st;
            // A link count above 1 means the same file is also known under another name, so
            // writing to it would change that one as well.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) return fd;
            what = S_ISREG(st.st_mode) ? "a file with more than one name" : "no regular file";
            ::close(fd);
        }
        if (!MoveAside(dirFd, dir, what)) return -1;
    }
    return -1;
}

std::string Holder(int fd) {
    // One byte is held back from the read, so at most 31 characters are taken. The result is just
    // for messages and may be empty when the holder has not written its number yet.
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void WriteHolder(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    // Emptied first because the new number may be shorter: "99\n" written over "12345\n" would
    // leave "99\n45\n". A failure here is only a warning, as the lock itself does not depend on
    // the text.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        Log::Warning("The data directory's lock file could not be written (" +
                     std::string(std::strerror(errno)) + ")");
    ::fchmod(fd, PRIVATE_FILE_MODE);
}

}  // namespace

bool MakeDataDirectory(const std::string& dataDir) {
    std::error_code ec;
    // Must be asked before create_directories, after which the directory exists either way.
    const bool existed = fs::exists(dataDir, ec);
    fs::create_directories(dataDir, ec);
    if (ec) return false;
    // A directory the game made is private; one that was given and already
    // there (it may be shared) keeps its mode.
    if (!existed) ::chmod(dataDir.c_str(), PRIVATE_DIR_MODE);
    return true;
}

bool DataDirLock::Acquire(const std::string& dataDir, double waitSeconds) {
    LockState& state = State();
    if (state.fd >= 0 && state.dir == dataDir) return true;
    // The old lock goes before the new one is tried, so a failure further down leaves the process
    // holding none.
    Release();
    if (!MakeDataDirectory(dataDir)) {
        Log::Error("Preference directory could not be created: " + dataDir);
        return false;
    }
    const int dirFd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Log::Error("The data directory could not be opened (" + std::string(std::strerror(errno)) +
                   "): " + dataDir);
        return false;
    }
    const int fd = OpenLockFile(dirFd, dataDir);
    ::close(dirFd);
    if (fd < 0) return false;

    using Clock = std::chrono::steady_clock;
    // A zero or negative wait puts the deadline at the present moment; the lock is still tried
    // once before the deadline is looked at.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(waitSeconds > 0 ? waitSeconds : 0));
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A signal interrupted the call, which says nothing about the lock, so it is tried again
        // at once.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            Log::Error("The data directory could not be locked (" +
                       std::string(std::strerror(errno)) + "): " + PathOf(dataDir));
            ::close(fd);
            return false;
        }
        const std::string holder = Holder(fd);
        const std::string who = holder.empty() ? "" : " (process " + holder + ")";
        if (Clock::now() >= deadline) {
            Log::Error("Another copy of the game" + who + " is using the data directory " +
                       dataDir + "; only one may run on it at a time");
            ::close(fd);
            return false;
        }
        // Said once per call, not on every 20 ms round.
        if (!told) {
            Log::Info("Another copy of the game" + who + " is using the data directory " + dataDir +
                      "; waiting for it");
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Written only now that the lock is held, so a waiting process never overwrites the holder's
    // number.
    WriteHolder(fd);
    state.fd = fd;
    state.dir = dataDir;
    return true;
}

void DataDirLock::Release() {
    LockState& state = State();
    if (state.fd >= 0) ::close(state.fd);
    state = LockState{};
}

std::string DataDirLock::Held() {
    return State().dir;
}

}  // namespace engine
