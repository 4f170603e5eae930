#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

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
    EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp"));
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(Prefs::Flushed(), (Json{{"gold", "100"}}));

    Prefs::Close();  // also clears the crash switch
    LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("gold"), "100");
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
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

// Whatever sits under the temporary name, even a directory, is cleared, so
// that saving keeps working.
TEST_F(PrefsTest, ADirectoryUnderTheTemporaryNameDoesNotStopSaving) {
    const fs::path temp = fs::path(File().string() + ".tmp");
    fs::create_directories(temp / "inner");
    Prefs::Open(dir.string());
    EXPECT_FALSE(fs::exists(temp));
    Prefs::SetString("k", "v1");
    Prefs::Save();
    EXPECT_EQ(Prefs::Flushed()["k"], "v1");

    // One that appears while the game runs is cleared at the next save.
    fs::create_directories(temp / "inner");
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
    // The temporary name leading to a full device makes the write fail.
    fs::create_symlink("/dev/full", dir / "prefs.json.tmp");

    Prefs::SetString("k", "new");
    LogCapture log;
    Prefs::Save();
    EXPECT_TRUE(
        log.Contains(LogLevel::ERROR, "Preference file could not be written: " + File().string()));
    EXPECT_EQ(Prefs::Flushed(), (Json{{"k", "old"}}));
    EXPECT_EQ(ReadFile(File()), R"({"k":"old"})");
    EXPECT_EQ(Prefs::GetString("k"), "new");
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
