#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Prefs::Close();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pairlink-prefs-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Log::SetEchoToStderr(true);
    }

    fs::path File() const { return dir / "prefs.json"; }

    fs::path dir;
};

TEST_F(PrefsTest, WithoutOpenTheStoreLivesInMemoryInInsertionOrder) {
    Prefs::SetString("b", "1");
    Prefs::SetString("a", "2");
    Prefs::SetString("c", "3");
    Prefs::SetString("b", "4");  // keeps its place
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Prefs::GetString("b"), "4");
    EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(Prefs::GetString("missing"), "");
    EXPECT_TRUE(Prefs::HasKey("a"));

    Prefs::DeleteKey("a");
    Prefs::DeleteKey("never there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"b", "c"}));

    Prefs::Save();
    EXPECT_EQ(Prefs::Flushed(), Json::object());
    EXPECT_EQ(Prefs::DataDir(), "");

    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(PrefsTest, InMemoryASaveKeepsTheBytesAFileWouldHaveGot) {
    EXPECT_EQ(Prefs::SavedInMemory(), std::nullopt);  // nothing saved yet
    const int writes = Prefs::Writes();
    Prefs::SetString("USER_SAVE", R"({"level":2})");
    {
        Prefs::Batch batch;
        Prefs::SetString("UseSound", "yes");
        Prefs::Save();
        EXPECT_EQ(Prefs::SavedInMemory(), std::nullopt);  // the batch is still open
    }
    const std::optional<std::string> saved = Prefs::SavedInMemory();
    Prefs::SetString("UseSound", "no");  // not saved
    EXPECT_EQ(Prefs::SavedInMemory(), saved);
    EXPECT_EQ(Prefs::Writes(), writes);

    // The same values saved to a file give the same bytes; with a directory
    // nothing is kept in memory.
    Prefs::Open(dir.string());
    Prefs::SetString("USER_SAVE", R"({"level":2})");
    Prefs::SetString("UseSound", "yes");
    Prefs::Save();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(ReadFile(File()), *saved);
    EXPECT_EQ(Prefs::SavedInMemory(), std::nullopt);
}

TEST_F(PrefsTest, SavedValuesComeBackAfterReopen) {
    const fs::path nested = dir / "deeper" / "still";
    Prefs::Open(nested.string());
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(Prefs::DataDir(), nested.string());

    const std::string record = R"({"level":3,"name":"第一关 \"x\""})";
    Prefs::SetString("USER_SAVE", record);
    Prefs::SetString("UseSound", "yes");
    Prefs::SetString("", "empty key");
    EXPECT_EQ(Prefs::Flushed(), Json::object());  // nothing written yet
    Prefs::Save();

    Json expected = {{"USER_SAVE", record}, {"UseSound", "yes"}, {"", "empty key"}};
    EXPECT_EQ(Prefs::Flushed(), expected);
    EXPECT_EQ(ReadFile(nested / "prefs.json"), engine::WriteJson(expected));
    EXPECT_FALSE(fs::exists(nested / "prefs.json.tmp"));

    Prefs::SetString("UseSound", "no");  // not saved
    Prefs::Close();
    EXPECT_FALSE(Prefs::HasKey("USER_SAVE"));

    Prefs::Open(nested.string());
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"USER_SAVE", "UseSound", ""}));
    EXPECT_EQ(Prefs::GetString("USER_SAVE"), record);
    EXPECT_EQ(Prefs::GetString("UseSound"), "yes");
    EXPECT_EQ(Prefs::Flushed(), expected);
}

TEST_F(PrefsTest, CrashBeforeRenameLeavesPreviousFileWhole) {
    Prefs::Open(dir.string());
    Prefs::SetString("gold", "100");
    Prefs::Save();
    const std::string before = ReadFile(File());

    Prefs::SetString("gold", "250");
    Prefs::SetString("level", "9");
    Prefs::SetCrashBeforeRenameForTest(true);
    Prefs::Save();
    EXPECT_TRUE(fs::exists(dir / Prefs::TempFileName()));
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(Prefs::Flushed(), (Json{{"gold", "100"}}));

    Prefs::Close();  // also clears the crash switch
    LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("gold"), "100");
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_FALSE(fs::exists(dir / Prefs::TempFileName()));
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);

    Prefs::SetString("gold", "300");
    Prefs::Save();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("gold"), "300");
}

TEST_F(PrefsTest, BrokenFilesAreMovedAsideWithoutOverwritingEarlierOnes) {
    fs::create_directories(dir);
    // Each of these is refused; every one must survive under its own name.
    const std::vector<std::string> broken = {"{\"gold\":\"1\"", "[\"a\",\"b\"]", "", "\"text\"",
                                             "{\"a\":\"1\"} trailing"};
    for (size_t i = 0; i < broken.size(); ++i) {
        WriteFile(File(), broken[i]);
        LogCapture log;
        Prefs::Open(dir.string());
        const fs::path aside = dir / ("prefs.json.broken-" + std::to_string(i + 1));
        EXPECT_TRUE(log.Contains(LogLevel::ERROR,
                                 "Preference file unreadable, moved to: " + aside.string()))
            << broken[i];
        EXPECT_TRUE(Prefs::Keys().empty());
        EXPECT_FALSE(fs::exists(File()));
        Prefs::Close();
    }
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_EQ(ReadFile(dir / ("prefs.json.broken-" + std::to_string(i + 1))), broken[i]);

    // A store opened over a broken file saves normally afterwards.
    WriteFile(File(), "nonsense");
    Prefs::Open(dir.string());
    Prefs::SetString("fresh", "yes");
    Prefs::Save();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("fresh"), "yes");
}

TEST_F(PrefsTest, UnreadableFileIsMovedAside) {
    fs::create_directories(File());  // a directory where the file should be
    LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Preference file unreadable, moved to: " +
                                                  (dir / "prefs.json.broken-1").string()));
    EXPECT_FALSE(fs::exists(File()));
}

// A value that is not a string (a record written by hand as an object, say)
// is kept as its JSON text with a warning, never dropped.
TEST_F(PrefsTest, NonStringMembersAreKeptAsTheirJsonTextWithAWarning) {
    fs::create_directories(dir);
    WriteFile(File(), R"({"a":"x","n":5,"o":{"k":"v"},"z":null,"b":"y"})");
    LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"a", "n", "o", "z", "b"}));
    EXPECT_EQ(Prefs::GetString("n"), "5");
    EXPECT_EQ(Prefs::GetString("o"), R"({"k":"v"})");
    EXPECT_EQ(Prefs::GetString("z"), "null");
    EXPECT_EQ(Prefs::GetString("b"), "y");
    EXPECT_EQ(log.Count(LogLevel::WARNING), 3);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.broken-1"));
}

// The save is private: a directory the store makes is 0700, its files 0600;
// a directory that was given and already there keeps its mode.
TEST_F(PrefsTest, TheStoreKeepsItsFilesToTheOwner) {
    auto mode = [](const fs::path& p) {
        return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::all);
    };
    Prefs::Open(dir.string());
    Prefs::SetString("k", "v");
    Prefs::Save();
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_EQ(mode(File()), 0600u);
    WriteFile(File(), "not json");
    fs::permissions(File(), fs::perms(0644));
    Prefs::Open(dir.string());
    EXPECT_EQ(mode(fs::path(File().string() + ".broken-1")), 0600u);

    const fs::path shared = dir.parent_path() / (dir.filename().string() + "-shared");
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(0755));
    Prefs::Open(shared.string());
    Prefs::Save();
    EXPECT_EQ(mode(shared), 0755u);
    EXPECT_EQ(mode(shared / "prefs.json"), 0600u);
    fs::remove_all(shared);
}

// Whatever sits under a temporary name, even a directory, is cleared, so
// that saving keeps working: at the start every temporary name (this
// process's, an older one's, the plain one), while it runs its own.
TEST_F(PrefsTest, ADirectoryUnderTheTemporaryNameDoesNotStopSaving) {
    const std::vector<std::string> names = {"prefs.json.tmp", Prefs::TempFileName(),
                                            "prefs.json.tmp-99999999"};
    for (const std::string& name : names) fs::create_directories(dir / name / "inner");
    Prefs::Open(dir.string());
    for (const std::string& name : names) EXPECT_FALSE(fs::exists(dir / name)) << name;
    Prefs::SetString("k", "v1");
    Prefs::Save();
    EXPECT_EQ(Prefs::Flushed()["k"], "v1");

    // One that appears while the game runs is cleared at the next save.
    fs::create_directories(dir / Prefs::TempFileName() / "inner");
    Prefs::SetString("k", "v2");
    Prefs::Save();
    EXPECT_EQ(Prefs::Flushed()["k"], "v2");
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("k"), "v2");
}

// A pipe named prefs.json would stall the start on its first read: it is
// moved aside like any store that cannot be read, and saving works.
TEST_F(PrefsTest, AStoreThatIsNoRegularFileIsMovedAsideWithoutReadingIt) {
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    Prefs::Open(dir.string());
    EXPECT_TRUE(Prefs::Keys().empty());
    EXPECT_EQ(fs::status(fs::path(File().string() + ".broken-1")).type(), fs::file_type::fifo);
    Prefs::SetString("k", "v");
    Prefs::Save();
    EXPECT_EQ(ReadFile(File()), R"({"k":"v"})");
}

TEST_F(PrefsTest, WriteFailureIsLoggedAndKeepsOldFile) {
    Prefs::Open(dir.string());
    Prefs::SetString("k", "old");
    Prefs::Save();
    Prefs::SetWriteErrorForTest(ENOSPC);

    Prefs::SetString("k", "new");
    LogCapture log;
    Prefs::Save();
    EXPECT_TRUE(
        log.Contains(LogLevel::ERROR, "Preference file could not be written: " + File().string()));
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Preference save failed at write: No space left"));
    EXPECT_EQ(Prefs::Flushed(), (Json{{"k", "old"}}));
    EXPECT_EQ(ReadFile(File()), R"({"k":"old"})");
    EXPECT_EQ(Prefs::GetString("k"), "new");
    EXPECT_FALSE(fs::exists(dir / Prefs::TempFileName()));
}

// A disk that stays full: the failure is told once, then once a minute with
// the number of saves that failed since, and once more when a save works.
TEST_F(PrefsTest, AFullDiskIsToldOnceAMinuteNotAtEverySave) {
    auto clock = std::make_shared<engine::VirtualClock>();
    engine::Time::SetClock(clock);
    Prefs::Open(dir.string());
    Prefs::SetWriteErrorForTest(ENOSPC);
    LogCapture log;
    auto saves = [&](int count, double secondsApart) {
        for (int i = 0; i < count; ++i) {
            Prefs::SetString("n", std::to_string(i));
            Prefs::Save();
            clock->Advance(secondsApart);
        }
    };
    saves(10 * 30, 0.1);                // ten a second for half a minute
    EXPECT_EQ(log.Lines().size(), 2u);  // the first failure: its step and the error
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
    saves(10 * 31, 0.1);  // past the minute
    ASSERT_EQ(log.Count(LogLevel::ERROR), 2);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Preference file still could not be written"));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "; 600 more saves failed since the last report"));
    EXPECT_EQ(log.Lines().size(), 3u);

    Prefs::SetWriteErrorForTest(0);
    log.Clear();
    saves(3, 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(
        log.Contains(LogLevel::INFO, "Preference file written again after 610 failed saves"));
    EXPECT_EQ(Prefs::Flushed()["n"], "2");

    // A new outage is told at once again.
    Prefs::SetWriteErrorForTest(EIO);
    log.Clear();
    saves(1, 1);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
    engine::Time::SetClock(std::make_shared<engine::SystemClock>());
}

// A store that exists but may not be read is not the game's to repair: it is
// left as it is and Open says so. (The tests may run as root, who may read
// any file, so the refusal of the system is made here.)
TEST_F(PrefsTest, AStoreThatMayNotBeReadIsLeftAlone) {
    for (int error : {EACCES, EPERM}) {
        fs::create_directories(dir);
        WriteFile(File(), R"({"USER_SAVE":"mine"})");
        Prefs::SetReadErrorForTest(error);
        LogCapture log;
        EXPECT_FALSE(Prefs::Open(dir.string())) << error;
        EXPECT_TRUE(
            log.Contains(LogLevel::ERROR, "Preference file may not be read (" +
                                              std::string(std::strerror(error)) +
                                              "); it is left as it is: " + File().string()));
        EXPECT_EQ(ReadFile(File()), R"({"USER_SAVE":"mine"})");
        EXPECT_FALSE(fs::exists(dir / "prefs.json.broken-1"));
        Prefs::Close();
    }
    // Other failures to open are a broken store as before.
    Prefs::SetReadErrorForTest(EIO);
    EXPECT_TRUE(Prefs::Open(dir.string()));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.broken-1"));
    Prefs::Close();
    EXPECT_TRUE(Prefs::Open(dir.string()));
}

// A link under any of the store's names is never followed: the file it leads
// to (outside the directory) keeps its text and its mode, a dangling one is
// not made, and the store goes on with a plain file of its own.
TEST_F(PrefsTest, LinksInTheDirectoryAreNeverFollowed) {
    struct Case {
        std::string name;    // in the directory
        std::string target;  // the text of the file outside; empty: a dangling link
        bool beforeOpen;     // planted before the store opens, else between saves
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"prefs.json", "not a store", true, "Preference file is a symbolic link, not followed"},
        {"prefs.json", R"({"USER_SAVE":"elsewhere"})", true, "Preference file is a symbolic link"},
        {"prefs.json", "", true, "Preference file is a symbolic link, not followed"},
        {"prefs.json", "not a store", false, ""},
        {"prefs.json.tmp", "outside", true, "Preference temporary file from an interrupted save"},
        {"prefs.json.tmp", "", true, "Preference temporary file from an interrupted save"},
        {Prefs::TempFileName(), "outside", true, "Preference temporary file from an interrupted"},
        {Prefs::TempFileName(), "outside", false, "A symbolic link took the preference temporary"},
        {Prefs::TempFileName(), "", false, "A symbolic link took the preference temporary name"},
    };
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
    for (const Case& c : cases) {
        const std::string what = c.name + (c.beforeOpen ? " before the start" : " between saves") +
                                 (c.target.empty() ? ", dangling" : ", to " + c.target);
        fs::remove_all(dir);
        fs::remove_all(outside);
        fs::create_directories(dir);
        fs::create_directories(outside);
        const fs::path target = outside / "target";
        if (!c.target.empty()) {
            WriteFile(target, c.target);
            fs::permissions(target, fs::perms(0644));
        }
        LogCapture log;
        if (c.beforeOpen) fs::create_symlink(target, dir / c.name);
        EXPECT_TRUE(Prefs::Open(dir.string())) << what;
        EXPECT_FALSE(Prefs::HasKey("USER_SAVE")) << what;
        Prefs::SetString("k", "v1");
        Prefs::Save();
        if (!c.beforeOpen) {
            fs::remove(dir / c.name);
            fs::create_symlink(target, dir / c.name);
        }
        Prefs::SetString("k", "v2");
        Prefs::Save();

        EXPECT_EQ(fs::symlink_status(File()).type(), fs::file_type::regular) << what;
        EXPECT_EQ(ReadFile(File()), R"({"k":"v2"})") << what;
        if (c.target.empty()) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << what;
        } else {
            EXPECT_EQ(ReadFile(target), c.target) << what;
            EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions() & fs::perms::all),
                      0644u)
                << what;
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << what;
        }
        // A link in place of the store went aside as it is, still a link.
        if (c.name == "prefs.json" && c.beforeOpen) {
            EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Preference file unreadable, moved to: "))
                << what;
            EXPECT_TRUE(fs::is_symlink(dir / "prefs.json.broken-1")) << what;
        }
        Prefs::Close();
    }
    fs::remove_all(outside);
}

// A second name of a file outside the directory (a hard link) is read like
// any file, but moved aside as it is when broken: its mode stays.
TEST_F(PrefsTest, ABrokenStoreWithAnotherNameKeepsItsMode) {
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
    fs::create_directories(dir);
    fs::create_directories(outside);
    WriteFile(outside / "system", "not a store");
    fs::permissions(outside / "system", fs::perms(0644));
    fs::create_hard_link(outside / "system", File());
    Prefs::Open(dir.string());
    EXPECT_TRUE(fs::exists(dir / "prefs.json.broken-1"));
    EXPECT_EQ(static_cast<unsigned>(fs::status(outside / "system").permissions() & fs::perms::all),
              0644u);
    Prefs::Save();
    EXPECT_EQ(ReadFile(outside / "system"), "not a store");
    fs::remove_all(outside);
}

// Files beside the store are new files of their own: a link under a name
// counts as taken and is left alone.
TEST_F(PrefsTest, ANewFileBesideTheStoreNeverGoesThroughALink) {
    EXPECT_EQ(Prefs::WriteNewFile("copy-", ".txt", "x"), "");  // memory only: nowhere
    Prefs::Open(dir.string());
    const fs::path dangling = dir.parent_path() / (dir.filename().string() + "-nowhere");
    fs::create_symlink(dangling, dir / "copy-1.txt");
    WriteFile(dir / "copy-2.txt", "earlier");
    LogCapture log;
    const std::string file = Prefs::WriteNewFile("copy-", ".txt", "the record");
    EXPECT_EQ(file, (dir / "copy-3.txt").string());
    EXPECT_EQ(ReadFile(file), "the record");
    EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions() & fs::perms::all), 0600u);
    EXPECT_EQ(ReadFile(dir / "copy-2.txt"), "earlier");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dangling)));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "A symbolic link beside the store is left alone"));
}

class EnvOverride {
  public:
    EnvOverride(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

  private:
    const char* name;
    std::optional<std::string> saved;
};

TEST_F(PrefsTest, DefaultDataDirFollowsXdgThenHome) {
    EnvOverride home("HOME", "/home/player");
    {
        EnvOverride xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(Prefs::DefaultDataDir("pairlink"), "/data/xdg/pairlink");
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(Prefs::DefaultDataDir("pairlink"), "/home/player/.local/share/pairlink");
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Prefs::DefaultDataDir("pairlink"), "/home/player/.local/share/pairlink");
    }
}

}  // namespace
