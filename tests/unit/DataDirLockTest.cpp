/*
 * Checks the lock that keeps a data directory to one process: that it is taken and given back,
 * refused while held elsewhere, gone with a killed holder, and not taken through a link. The lock
 * is state of the whole process, so the fixture releases it before and after each test and gives
 * each test a temporary directory of its own. The other holder is played either by a second open
 * of the lock file in this process or by a forked child. Most checks look at the files left behind
 * as well as at the answer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/DataDirLock.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::DataDirLock;
using engine::LogCapture;
using engine::LogLevel;

// A file that can't be opened gives an empty string, so a missing file shows up as a failed
// comparison, not as an exception.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Every entry of a directory with its text (files) or its target (links).
std::map<std::string, std::string> Listing(const fs::path& dir) {
    // The map is sorted by name, so two listings compare equal whatever order the directory is
    // read in.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // A link is recorded by where it points and isn't read through, so swapping a file for a
        // link to the same text would still show.
        const fs::path p = entry.path();
        entries[p.filename().string()] =
            fs::is_symlink(p) ? "-> " + fs::read_symlink(p).string() : ReadFile(p);
    }
    return entries;
}

class DataDirLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        DataDirLock::Release();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number and the test's name keep runs at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() /
              ("pairlink-lock-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        DataDirLock::Release();
        // The error code keeps a failed removal from throwing out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(Outside(), ec);
        engine::Log::SetEchoToStderr(true);
    }
    fs::path LockFile() const { return dir / DataDirLock::FILE_NAME; }
    fs::path Outside() const { return dir.string() + "-outside"; }

    // Whether another open of the lock file could take it now.
    bool Free() const {
        // A flock lock belongs to one open of the file, so this new open competes with the lock
        // even inside the same process. A file that can't be opened counts as free, and closing
        // the descriptor gives back whatever the probe took.
        const int fd = ::open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    fs::path dir;
};

TEST_F(DataDirLockTest, TheLockIsHeldWithTheProcessNumberInIt) {
    ASSERT_TRUE(DataDirLock::Acquire(dir.string(), 0));
    EXPECT_EQ(DataDirLock::Held(), dir.string());
    EXPECT_EQ(static_cast<unsigned>(fs::status(dir).permissions() & fs::perms::all), 0700u);
    EXPECT_EQ(static_cast<unsigned>(fs::status(LockFile()).permissions() & fs::perms::all), 0600u);
    EXPECT_EQ(ReadFile(LockFile()), std::to_string(::getpid()) + "\n");
    EXPECT_FALSE(Free());
    EXPECT_TRUE(DataDirLock::Acquire(dir.string(), 0));  // held already

    DataDirLock::Release();
    EXPECT_TRUE(Free());
    EXPECT_EQ(DataDirLock::Held(), "");
}

// Another holder: the start is refused by name, and nothing in the directory
// changes.
TEST_F(DataDirLockTest, ADirectoryHeldElsewhereIsRefusedAndLeftAsItIs) {
    fs::create_directories(dir);
    {
        std::ofstream(LockFile()) << "4242\n";
        std::ofstream(dir / "prefs.json") << R"({"USER_SAVE":"theirs"})";
    }
    // This separate open stands for the other process. The number in the error message below has
    // to come from the file's text, 4242, since the real holder is this test.
    const int other = ::open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const auto before = Listing(dir);

    LogCapture log;
    EXPECT_FALSE(DataDirLock::Acquire(dir.string(), 0));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR,
                             "Another copy of the game (process 4242) is using "
                             "the data directory " +
                                 dir.string() + "; only one may run on it"));
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(DataDirLock::Held(), "");

    ::close(other);
    EXPECT_TRUE(DataDirLock::Acquire(dir.string(), 0));
}

// The lock of a process that died is gone with it.
TEST_F(DataDirLockTest, ALockLeftByAKilledProcessNeverBlocks) {
    // The child leaves through _exit or a signal, so it doesn't run the rest of the tests or their
    // clean-up. SIGKILL can't be caught, so no code of the child can release the lock.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!DataDirLock::Acquire(dir.string(), 0)) ::_exit(1);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit with 1 (lock not taken) or 2 (signal without effect) fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The file outlives the child with the old number in it. What counts is the lock, so the next
    // start takes it and writes its own number.
    EXPECT_EQ(ReadFile(LockFile()), std::to_string(child) + "\n");
    EXPECT_TRUE(DataDirLock::Acquire(dir.string(), 0));
    EXPECT_EQ(ReadFile(LockFile()), std::to_string(::getpid()) + "\n");
}

// A link (or a second name of some file) under the lock's name is moved aside
// as it is: what it leads to is never opened or written.
TEST_F(DataDirLockTest, ALinkUnderTheLocksNameIsMovedAsideNotFollowed) {
    for (bool hard : {false, true}) {
        // Both rounds start from an empty directory, which is why the name moved to ends in 1 each
        // time.
        fs::remove_all(dir);
        fs::remove_all(Outside());
        fs::create_directories(dir);
        fs::create_directories(Outside());
        std::ofstream(Outside() / "target") << "outside";
        // The mode differs from the 0600 of a lock file, so a change of mode made through the link
        // would show below.
        fs::permissions(Outside() / "target", fs::perms(0644));
        if (hard)
            fs::create_hard_link(Outside() / "target", LockFile());
        else
            fs::create_symlink(Outside() / "target", LockFile());
        LogCapture log;
        ASSERT_TRUE(DataDirLock::Acquire(dir.string(), 0)) << hard;
        EXPECT_TRUE(log.Contains(LogLevel::WARNING, "it is not followed and was moved to: " +
                                                        (dir / "prefs.lock.broken-1").string()))
            << hard;
        EXPECT_EQ(ReadFile(Outside() / "target"), "outside");
        EXPECT_EQ(
            static_cast<unsigned>(fs::status(Outside() / "target").permissions() & fs::perms::all),
            0644u);
        EXPECT_EQ(fs::symlink_status(LockFile()).type(), fs::file_type::regular);
        // A hard link is a regular file in its own right, so just the symbolic one is still a link
        // after the move.
        EXPECT_EQ(fs::is_symlink(dir / "prefs.lock.broken-1"), !hard);
        DataDirLock::Release();
    }
    // A dangling link is not made into a file either.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Opening this name with the create flag would follow the link and make the missing target.
    fs::create_symlink(Outside() / "nothing", LockFile());
    ASSERT_TRUE(DataDirLock::Acquire(dir.string(), 0));
    EXPECT_FALSE(fs::exists(Outside() / "nothing"));
}

}  // namespace
