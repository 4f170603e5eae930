#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "pairlink/host.h"
#include "progress/SaveModel.h"
#include "ui/UIManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("pairlink-batch-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

Json FileContent(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    Json parsed;
    ParseJson(text.str(), parsed);
    return parsed;
}

TEST(PrefsBatchTest, SavesInsideABatchAreWrittenOnceWhenTheOutermostEnds) {
    const fs::path dir = FreshDir("store");
    Prefs::Open(dir.string());
    const int before = Prefs::Writes();
    {
        Prefs::Batch outer;
        Prefs::SetString("a", "1");
        Prefs::Save();
        {
            Prefs::Batch inner;
            Prefs::SetString("b", "2");
            Prefs::Save();
        }
        // The inner end writes nothing: the outer batch is still open.
        EXPECT_EQ(Prefs::Writes(), before);
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));
        EXPECT_TRUE(Prefs::Flushed().empty());
        Prefs::SetString("a", "3");
    }
    EXPECT_EQ(Prefs::Writes(), before + 1);
    // What the store held at the end, not at the time of the saves.
    const Json expected = {{"a", "3"}, {"b", "2"}};
    EXPECT_EQ(FileContent(dir / "prefs.json"), expected);
    EXPECT_EQ(Prefs::Flushed(), expected);

    // A batch without a save writes nothing; outside a batch each save writes.
    { Prefs::Batch idle; }
    EXPECT_EQ(Prefs::Writes(), before + 1);
    Prefs::Save();
    Prefs::Save();
    EXPECT_EQ(Prefs::Writes(), before + 3);
    // An end without a beginning changes nothing.
    Prefs::EndBatch();
    Prefs::Save();
    EXPECT_EQ(Prefs::Writes(), before + 4);
    Prefs::Close();
    fs::remove_all(dir);
}

// Starts the game as a host would, runs frames until the form shows, and
// answers how many times the preference file was written meanwhile; -1 when
// the form never showed. Each test starts the game once: a process starts it
// at most once.
int WritesUntilShowing(const char* form, bool atLevel, const fs::path& dir) {
    const std::string dataDir = dir.string();
    const char* argv[] = {"host",       "--headless",
                          "--data-dir", dataDir.c_str(),
                          "--assets",   PAIRLINK_ASSET_ROOT,
                          "--seed",     "3",
                          "--level",    "2"};
    const int before = Prefs::Writes();
    if (pairlink_host_start(atLevel ? 10 : 8, argv) != 0) return -1;
    for (int i = 0; i < 60 * 10 && !UIManager::Registry().Get(form); ++i)
        pairlink_host_frame(1.0 / 60);
    const int writes = UIManager::Registry().Get(form) ? Prefs::Writes() - before : -1;
    // The one write holds the record as it stands after start-up.
    const Json stored = FileContent(dir / "prefs.json");
    EXPECT_TRUE(stored.contains(SaveModel::SAVE_KEY));
    if (stored.contains(SaveModel::SAVE_KEY)) {
        EXPECT_EQ(stored[SaveModel::SAVE_KEY].get<std::string>(),
                  Prefs::GetString(SaveModel::SAVE_KEY));
    }
    pairlink_host_stop();
    fs::remove_all(dir);
    return writes;
}

TEST(PrefsBatchTest, OpeningALevelAtStartWritesTheNewRecordOnce) {
    // Created, repaired, the level set, the level cleared, the board dealt.
    EXPECT_EQ(WritesUntilShowing("GameUI", true, FreshDir("board")), 1);
}

TEST(PrefsBatchTest, TheLobbyAfterTheLoadingBarWritesTheNewRecordOnce) {
    EXPECT_EQ(WritesUntilShowing("MainUI", false, FreshDir("lobby")), 1);
}

}  // namespace
