/*
 * The player's record is taken through its whole life: `DeSerialize` reads the `USER_SAVE` text
 * from `Prefs`, fills in defaults, repairs what is out of range and stores the result, and the
 * other methods change `SaveModel::player` and mostly write it back at once. Many checks compare
 * the record in memory with the stored text, because some calls change only the first. The record,
 * the preferences and the configuration are shared statics, so the fixture resets them around each
 * test. The final test covers loading the configuration at the start.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "app/GameManager.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "progress/GalleryModel.h"
#include "progress/ProgressHooks.h"
#include "progress/SaveModel.h"

namespace {

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

// The configuration is put in place before progress is reset, and on the way out progress is reset
// before the configuration is destroyed. The fixed seed makes random values, such as the generated
// player name, repeatable.
class SaveModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Random::Seed(7);
        coretest::UseConfig(coretest::SmallConfig());
        coretest::ResetProgress();
    }
    void TearDown() override {
        coretest::ResetProgress();
        Config::Destory();
        engine::Log::SetEchoToStderr(true);
    }
    // The text as last written, not the record in memory. Comparing the two tells a saved change
    // from an unsaved one.
    static std::string Stored() { return Prefs::GetString("USER_SAVE"); }
};

TEST_F(SaveModelTest, FirstRunStoresTheNewRecordAndLogsTheEmptyText) {
    LogCapture capture;
    SaveModel::DeSerialize();
    // An assertion, since `front()` on an empty list would be undefined.
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().front().level, LogLevel::INFO);
    EXPECT_EQ(capture.Lines().front().text, "");

    const Save& player = SaveModel::GetPlayer();
    EXPECT_TRUE(std::regex_match(player.name, std::regex("[0-9a-f]{32}"))) << player.name;
    // The text is compared as a whole, so the names, the order and the format of the fields are
    // all fixed here; renaming or moving a field fails this test. The generated name is inserted
    // because it is not known beforehand.
    EXPECT_EQ(Stored(),
              "{\"name\":\"" + player.name +
                  "\",\"level\":1,\"gold\":300,\"soundSwitch\":true,\"musicSwitch\":true,"
                  "\"notifySwitch\":true,\"removeAD\":false,\"bobmGuide\":false,\"guide\":false,"
                  "\"currentLevel\":{\"level\":0,\"itemTypeList\":[],\"bobmPos\":-1,\"bobmTime\":0,"
                  "\"star\":0,\"levelRemainTime\":-1,\"galleryId\":-1},"
                  "\"galleryIds\":[1,2,3],\"currentGalleryIds\":[1,2,3]}");
    EXPECT_EQ(GalleryModel::currentGalleryData.size(), 3u);
}

TEST_F(SaveModelTest, StoredRecordIsLoggedAndMissingFieldsTakeTheirDefaults) {
    const std::string text =
        R"({"name":"abc","level":7,"gold":12,"soundSwitch":false,"galleryIds":[4],)"
        R"("currentGalleryIds":[4],"currentLevel":{"level":7,"star":9},"unknown":1})";
    Prefs::SetString("USER_SAVE", text);
    LogCapture capture;
    SaveModel::DeSerialize();
    EXPECT_TRUE(capture.Contains(LogLevel::INFO, text));
    const Save& player = SaveModel::GetPlayer();
    EXPECT_EQ(player.name, "abc");
    EXPECT_EQ(player.level, 7);
    EXPECT_EQ(player.gold, 12);
    EXPECT_FALSE(player.soundSwitch);
    EXPECT_TRUE(player.musicSwitch);
    EXPECT_FALSE(player.bobmGuide);  // written before the bomb tutorial existed
    EXPECT_EQ(player.currentLevel.star, 9);
    EXPECT_EQ(player.currentLevel.bobmPos, -1);
    // Repaired: the default sets are owned and topped up to three in use.
    EXPECT_EQ(player.galleryIds, (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(player.currentGalleryIds, (std::vector<int>{4, 1, 2}));
    // Members the record does not know are ignored on reading and therefore vanish when it is
    // written back.
    EXPECT_EQ(Stored().find("\"unknown\""), std::string::npos);
}

// A stored level outside 1..MAX_LEVEL is repaired, with a warning, and a win
// at the top level does not overflow it.
TEST_F(SaveModelTest, StoredLevelsOutOfRangeAreRepairedAndNeverOverflow) {
    struct Case {
        int stored, expected;
    };
    for (auto c : std::vector<Case>{{-5, 1},
                                    {0, 1},
                                    {1, 1},
                                    {SaveModel::MAX_LEVEL, SaveModel::MAX_LEVEL},
                                    {INT_MAX, SaveModel::MAX_LEVEL}}) {
        // Drops the record of the previous row, so that the result can only come from the text
        // stored next.
        SaveModel::player.reset();
        Prefs::SetString("USER_SAVE", R"({"name":"n","level":)" + std::to_string(c.stored) + "}");
        LogCapture capture;
        SaveModel::DeSerialize();
        EXPECT_EQ(SaveModel::GetPlayer().level, c.expected) << c.stored;
        // The repaired level is already in the stored text, without waiting for a later save.
        EXPECT_EQ(Json::parse(Stored())["level"], c.expected) << c.stored;
        EXPECT_EQ(capture.Contains(LogLevel::WARNING, "is out of range"), c.stored != c.expected)
            << c.stored;
    }
    // Relies on the last row, which leaves the level at `MAX_LEVEL`.
    SaveModel::LevelUp();
    EXPECT_EQ(SaveModel::GetPlayer().level, SaveModel::MAX_LEVEL);
}

TEST_F(SaveModelTest, RepairTopsUpToTheMinimumWithoutRemovingSets) {
    struct Case {
        int minimum;
        std::vector<int> current, expected;
    };
    // Missing sets are taken from the defaults 1, 2, 3 in order, skipping those already in use:
    // {2} with a minimum of 3 becomes {2, 1, 3}. A minimum of 5 ends at three sets because the
    // defaults run out, and sets beyond the minimum stay. The owned sets 5 and 6 are not used for
    // filling.
    for (const auto& c : std::vector<Case>{{3, {}, {1, 2, 3}},
                                           {2, {}, {1, 2}},
                                           {5, {}, {1, 2, 3}},
                                           {3, {2}, {2, 1, 3}},
                                           {1, {5, 6}, {5, 6}},
                                           {0, {}, {}}}) {
        Json data = coretest::SmallConfig();
        data["Common"]["minGalleryCount"] = c.minimum;
        coretest::UseConfig(data);
        Save record;
        record.galleryIds = {5, 6};
        record.currentGalleryIds = c.current;
        // Assigned directly, so that `CheckSave` is tested without reading a stored text.
        SaveModel::player = record;
        SaveModel::CheckSave();
        EXPECT_EQ(SaveModel::player->currentGalleryIds, c.expected) << "minimum " << c.minimum;
        // The default sets become owned whatever the minimum is, even at 0, where none is put in
        // use.
        EXPECT_EQ(SaveModel::player->galleryIds, (std::vector<int>{5, 6, 1, 2, 3}));
    }
}

TEST_F(SaveModelTest, BrokenStoredRecordIsKeptAndReplaced) {
    // A real directory is needed here, since the copy must be found both in the flushed
    // preferences and in a file of its own.
    coretest::TempDir dir("broken-save");
    Prefs::Open(dir.path.string());
    // The closing brace is missing, so the text cannot be parsed as JSON at all, and none of its
    // values carry over.
    const std::string broken = R"({"name":"old","gold":99)";
    Prefs::SetString("USER_SAVE", broken);
    LogCapture capture;
    SaveModel::DeSerialize();

    EXPECT_TRUE(capture.Contains(LogLevel::ERROR, "USER_SAVE_BROKEN"));
    EXPECT_EQ(Prefs::GetString("USER_SAVE_BROKEN"), broken);
    EXPECT_EQ(Prefs::Flushed()["USER_SAVE_BROKEN"], broken);  // reached the disk
    std::ifstream in(dir.path / "USER_SAVE.broken-1.txt");
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), broken);

    const Save& player = SaveModel::GetPlayer();
    EXPECT_NE(player.name, "old");
    EXPECT_EQ(player.gold, 300);
    EXPECT_EQ(Json::parse(Stored())["name"], player.name);

    // A record that is JSON but not an object is broken too; the earlier file stays.
    SaveModel::player.reset();
    Prefs::SetString("USER_SAVE", "[1]");
    SaveModel::DeSerialize();
    EXPECT_TRUE(std::filesystem::exists(dir.path / "USER_SAVE.broken-1.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "USER_SAVE.broken-2.txt"));
    // The preference holds only the latest broken text, while the numbered files keep each one.
    EXPECT_EQ(Prefs::GetString("USER_SAVE_BROKEN"), "[1]");
}

// A record that reads, but not whole (a member of the wrong kind takes its
// default), goes on with what it has; its whole text is kept first, since the
// next save would lose the rest. A record read whole keeps no copy.
TEST_F(SaveModelTest, ARecordReadOnlyInPartIsKeptBeforeItIsStoredAgain) {
    struct Case {
        const char* text;
        bool kept;
        int gold;  // what the record goes on with
    };
    // Gold must be written as an integer that fits an `int`: "12", 12.5, 12.0 and 4294967296 (2 to
    // the power of 32) all fall back to 300. A wrong member elsewhere, even one element of a list,
    // causes a copy to be kept but leaves gold at 12. Unknown members do not count as unread,
    // neither at the top nor inside `currentLevel`.
    const std::vector<Case> cases = {
        {R"({"name":"n","gold":"12"})", true, 300},
        {R"({"name":"n","gold":12.5})", true, 300},
        {R"({"name":"n","gold":12,"galleryIds":[1,"2"]})", true, 12},
        {R"({"name":"n","gold":12,"currentLevel":[]})", true, 12},
        {R"({"name":"n","gold":12,"currentLevel":{"star":"9"}})", true, 12},
        {R"({"name":"n","gold":4294967296})", true, 300},
        {R"({"name":"n","gold":12,"unknown":{"x":1}})", false, 12},
        {R"({"name":"n","gold":12,"currentLevel":{"star":9,"later":true}})", false, 12},
        {R"({"name":"n","gold":12.0})", true, 300},
    };
    for (const Case& c : cases) {
        // Each row gets its own directory, so the numbering of the kept files starts at 1 again
        // and no copy from an earlier row is found.
        coretest::TempDir dir("partial-save");
        Prefs::Open(dir.path.string());
        SaveModel::player.reset();
        Prefs::SetString("USER_SAVE", c.text);
        LogCapture capture;
        SaveModel::DeSerialize();
        EXPECT_EQ(SaveModel::GetPlayer().name, "n") << c.text;
        EXPECT_EQ(SaveModel::GetPlayer().gold, c.gold) << c.text;
        EXPECT_EQ(Prefs::GetString("USER_SAVE_BROKEN"), c.kept ? c.text : "") << c.text;
        EXPECT_EQ(std::filesystem::exists(dir.path / "USER_SAVE.broken-1.txt"), c.kept) << c.text;
        EXPECT_EQ(capture.Contains(LogLevel::ERROR, "could not be read"), c.kept) << c.text;
        // Closed while the directory still exists; `dir` goes out of scope at the end of this
        // pass.
        Prefs::Close();
    }
}

TEST_F(SaveModelTest, GoldRules) {
    SaveModel::DeSerialize();
    Save& player = SaveModel::GetPlayer();
    struct Case {
        int start, add, expected;
    };
    // `AddGold` keeps the result between 0 and `INT_MAX`: 30 - 50 gives 0, and `INT_MAX` - 5 + 100
    // stops at `INT_MAX`, where a plain `int` addition would overflow.
    for (auto c : std::vector<Case>{{30, -50, 0},
                                    {0, 0, 0},
                                    {30, -30, 0},
                                    {30, 20, 50},
                                    {INT_MAX - 5, 100, INT_MAX},  // never wraps round
                                    {5, INT_MIN, 0}}) {
        player.gold = c.start;
        SaveModel::AddGold(c.add, false);
        EXPECT_EQ(player.gold, c.expected) << c.start << " + " << c.add;
        EXPECT_EQ(Json::parse(Stored())["gold"], c.expected);
    }

    LogCapture capture;
    player.gold = 30;
    // Unlike `AddGold`, `UseGold` does not stop at zero: 30 - 40 is stored as -10 and logged.
    // Reaching exactly 0 logs nothing, so callers are expected to ask `CheckGold` first if a debt
    // is not wanted.
    SaveModel::UseGold(30);
    EXPECT_EQ(player.gold, 0);
    EXPECT_FALSE(capture.Contains("金币为负数"));
    player.gold = 30;
    SaveModel::UseGold(40);
    EXPECT_EQ(player.gold, -10);
    EXPECT_TRUE(capture.Contains(LogLevel::INFO, "金币为负数"));
    EXPECT_EQ(Json::parse(Stored())["gold"], -10);
}

TEST_F(SaveModelTest, GoldPopUpsOpenOnlyWhenAsked) {
    SaveModel::DeSerialize();
    std::vector<int> gained;
    int shortOfGold = 0;
    // The hooks stand in for the pop-ups. They capture local variables by reference, so they must
    // not be called after this test has returned.
    progress::hooks.openGetGoldUI = [&](int value) { gained.push_back(value); };
    progress::hooks.openGoldNotEnoughUI = [&] { ++shortOfGold; };

    SaveModel::AddGold(40, true);
    SaveModel::AddGold(5, false);
    EXPECT_EQ(gained, std::vector<int>{40});

    SaveModel::player->gold = 99;
    // The stored text still says 345 (300 + 40 + 5) while the record in memory was set to 99 by
    // hand. Any save made by `CheckGold` would therefore change the text.
    std::string before = Stored();
    EXPECT_FALSE(SaveModel::CheckGold(100, true));
    EXPECT_EQ(shortOfGold, 1);
    EXPECT_FALSE(SaveModel::CheckGold(100, false));
    EXPECT_EQ(shortOfGold, 1);
    // A balance equal to the price is enough; 99 was one short.
    SaveModel::player->gold = 100;
    EXPECT_TRUE(SaveModel::CheckGold(100, true));
    EXPECT_EQ(shortOfGold, 1);
    EXPECT_EQ(Stored(), before);  // checking saves nothing
}

TEST_F(SaveModelTest, SwitchesLevelAndCurrentLevel) {
    SaveModel::DeSerialize();
    SaveModel::SoundSwith(false);
    SaveModel::MusicSwith(false);
    Json stored = Json::parse(Stored());
    EXPECT_FALSE(SaveModel::SoundSwith());
    EXPECT_EQ(stored["soundSwitch"], false);
    EXPECT_EQ(stored["musicSwitch"], false);

    // This switch changes only the record in memory. `LevelUp` then writes the whole record, and
    // the pending value goes out with it.
    SaveModel::NotifySwitch(false);
    EXPECT_FALSE(SaveModel::NotifySwitch());
    EXPECT_EQ(Json::parse(Stored())["notifySwitch"], true);  // waits for the next write
    SaveModel::LevelUp();
    stored = Json::parse(Stored());
    EXPECT_EQ(stored["notifySwitch"], false);
    EXPECT_EQ(stored["level"], 2);

    SaveModel::player->currentLevel.level = 2;
    SaveModel::player->currentLevel.itemTypeList = {1, -1, 1};
    SaveModel::ClearCurrentLevel();
    // Compared as parsed JSON, so spacing and the order of members do not matter.
    EXPECT_EQ(Json::parse(Stored())["currentLevel"],
              Json::parse(engine::ToJsonString(CurrentLevel{})));
    // Set 2 is one of the defaults that a new record owns; set 4 has not been added.
    EXPECT_TRUE(SaveModel::IsGalleryUnlock(2));
    EXPECT_FALSE(SaveModel::IsGalleryUnlock(4));
}

}  // namespace

namespace {

// The start: the shipped configuration loads; one that cannot serve names
// the document it concerns.
TEST_F(SaveModelTest, TheStartLoadsTheShippedConfigurationAndNamesWhatIsMissing) {
    coretest::AssetRoot root(PAIRLINK_ASSET_ROOT);
    // Removes the small configuration installed by the fixture, so that the data checked below
    // must come from the asset root.
    Config::Destory();
    // A non-empty start value shows that a successful load clears the message.
    std::string error = "stale";
    ASSERT_TRUE(GameManager::LoadConfiguration(error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Config::Instance()->data.contains("Gallery"));

    coretest::TempDir dir("boot");
    coretest::AssetRoot broken(dir.path.string());
    // The configuration loaded above has to go first, or it could hide the failure. The new root
    // is an empty directory, so the index is not found and the message names it.
    Config::Destory();
    EXPECT_FALSE(GameManager::LoadConfiguration(error));
    EXPECT_NE(error.find("Config/Index/ConfigIndex"), std::string::npos) << error;
}

}  // namespace
