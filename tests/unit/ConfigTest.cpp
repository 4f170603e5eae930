/*
 * Checks how Config answers lookups, judges its documents and loads them from an asset tree. Most
 * tests build a good set of documents with SmallConfig, change one thing in it, install it through
 * UseConfig and then look at the result, at LastError and at the captured log. The ConfigInitTest
 * cases and the test of the shipped configuration go through Config::Init instead, with AssetRoot
 * pointing at the files to read. All of them work on the one Config instance, which TearDown
 * destroys so that no documents reach the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Config.h"
#include "core/JsonExtention.h"

namespace {

using coretest::SmallConfig;
using coretest::UseConfig;
using engine::Json;
using engine::LogCapture;
using engine::LogLevel;

class ConfigTest : public ::testing::Test {
  protected:
    // Many tests provoke warnings and errors on purpose. With the echo off they stay out of the
    // test output, and LogCapture still sees them.
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override {
        Config::Destory();
        engine::Log::SetEchoToStderr(true);
    }
};

// Row numbers (counted from 1) are written into "time" by SmallConfig: 100 + row.
int RowFor(Config* config, int level) {
    // A time of 116 therefore means row 16. The empty row, whose time is 0, would give -100 and
    // can't be mistaken for a real one.
    return config->GetLevelConfigByLevel(level).time - 100;
}

TEST_F(ConfigTest, LevelLookupCyclesThroughTheRowsAfterTheFirstFifteen) {
    Config* config = UseConfig(SmallConfig(20));
    // With 20 rows, levels 1 to 20 take their own row and later levels go round rows 16 to 20.
    // Level 21 is five past 16 and lands on row 16 again; level 1000 is 984 past 16, which leaves
    // 4 when divided by 5, so it takes row 20.
    const std::vector<std::pair<int, int>> levelToRow = {{1, 1},   {15, 15}, {16, 16}, {20, 20},
                                                         {21, 16}, {25, 20}, {26, 16}, {1000, 20}};
    for (auto [level, row] : levelToRow) EXPECT_EQ(RowFor(config, level), row) << "level " << level;
    LevelConfig first = config->GetLevelConfigByLevel(1);
    EXPECT_EQ(first.size, "1");
    EXPECT_EQ(first.level, 1);
}

TEST_F(ConfigTest, LevelLookupOutsideTheTableTakesTheNearestRow) {
    struct Case {
        int rows, level, row;
    };
    // Levels of 0 and below take the first row. With 15 rows or fewer there is nothing after the
    // fifteenth to cycle through, so a level past the end stays on the last row: level 40 of 15
    // rows gives row 15.
    for (auto c : std::vector<Case>{{20, 0, 1},
                                    {20, -5, 1},
                                    {15, 16, 15},
                                    {15, 40, 15},
                                    {10, 12, 10},
                                    {10, 16, 10},
                                    {1, 3, 1}}) {
        Config* config = UseConfig(SmallConfig(c.rows));
        // Created after UseConfig and anew for each case, so the warning found below comes from
        // this lookup.
        LogCapture capture;
        EXPECT_EQ(RowFor(config, c.level), c.row) << c.rows << " rows, level " << c.level;
        EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "level config clamped"));
    }
}

TEST_F(ConfigTest, EmptyLevelTableAnswersAnEmptyRow) {
    Json data = SmallConfig(0);
    Config* config = UseConfig(data);
    LogCapture capture;
    // With no row to clamp to, the lookup still returns a record with default values, so a caller
    // gets time 0 and no slide, not a failure.
    LevelConfig row = config->GetLevelConfigByLevel(3);
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "can not find level config"));
    EXPECT_EQ(row.size, "");
    EXPECT_EQ(row.time, 0);
    EXPECT_FALSE(row.haveBomb);
    EXPECT_EQ(row.moveType, 0);
}

TEST_F(ConfigTest, GalleriesByIdsFollowConfigurationOrderOnce) {
    Config* config = UseConfig(SmallConfig());
    std::vector<int> ids;
    // The request names 3 before 1, repeats 3 and asks for 99, which no gallery has. The answer
    // follows the gallery table, gives each match once and leaves the unknown id out.
    for (const auto& g : config->GetGalleryDataByIds({3, 1, 3, 99})) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    EXPECT_TRUE(config->GetGalleryDataByIds({}).empty());
}

TEST_F(ConfigTest, RecordsHandedOutAreCopies) {
    Config* config = UseConfig(SmallConfig());
    auto galleries = config->GetGalleryData();
    ASSERT_EQ(galleries.size(), 6u);
    // Writing to the returned records must not reach the configuration; the second fetch below
    // would show it.
    galleries[0].imgName = "changed";
    galleries[0].typeCount = 1;
    auto again = config->GetGalleryData();
    EXPECT_EQ(again[0].imgName, "fruit");
    EXPECT_EQ(again[0].typeCount, 10);
    EXPECT_EQ(config->GetLevelConfig().size(), 20u);
    EXPECT_EQ(config->GetLevelSizeConfig().at("2").col, 5);
}

TEST_F(ConfigTest, MissingSizeAndDocumentAreReportedAndDefaulted) {
    Config* config = UseConfig(SmallConfig());
    LogCapture capture;
    LevelSize size = config->GetLevelSizeConfigById("7");
    EXPECT_EQ(size.row, 8);
    EXPECT_EQ(size.col, 5);
    // Compares the full list of warning lines, so a second warning from the same lookup would fail
    // here too.
    EXPECT_EQ(coretest::Lines(capture, LogLevel::WARNING),
              std::vector<std::string>{"can not find current size:7"});
    // Drops the size warning, so the next check sees just what GetConfig logs.
    capture.Clear();
    // A document that isn't there is answered with an empty object, which callers can read without
    // a check of their own.
    const Json& missing = config->GetConfig("Shop");
    EXPECT_TRUE(missing.is_object() && missing.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "can not find config:Shop"));
    EXPECT_EQ(JsonExtention::GetInt(config->commonNode(), "adGold", true, 0), 100);
}

TEST_F(ConfigTest, CommonMemberOfTheWrongKindGivesTheDefault) {
    Json data = SmallConfig();
    // The text "5" is not converted to a number: the lookup below returns the default passed as
    // its last argument, 0, and logs the member's name.
    data["Common"]["adGold"] = "5";
    Config* config = UseConfig(data);
    LogCapture capture;
    EXPECT_EQ(JsonExtention::GetInt(config->commonNode(), "adGold", true, 0), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "The jsondata is not int:adGold"));
}

// Configurations that cannot serve: each names its document and member.
TEST_F(ConfigTest, ValidationNamesTheDocumentAndTheMember) {
    // spoil makes a single change to otherwise good documents, so the failure can be traced to it.
    // Every string in mentions must occur somewhere in LastError.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::vector<std::string> mentions;
    };
    // The limits in these messages hang together: a board of 40 x 40 has 1600 cells and so 800
    // pairs, and a gallery with more pictures than that is refused.
    const std::vector<Case> cases = {
        {"gallery without pictures",
         [](Json& d) { d["Gallery"]["gallery"][2]["typeCount"] = 0; },
         {"\"Gallery\"", "gallery[2].typeCount"}},
        {"odd size",
         [](Json& d) { d["LevelConfig"]["size"]["2"]["row"] = 7; },
         {"\"LevelConfig\"", "size.2", "7 x 5"}},
        {"odd default size",
         [](Json& d) {
             // Replaces the whole entry, so col is absent and not merely changed. Fifteen cells
             // can't be filled with pairs.
             d["LevelConfig"]["size"]["2"] = {{"row", 3}};
         },  // 3 x 5 by default
         {"\"LevelConfig\"", "size.2"}},
        {"board too large to deal",
         [](Json& d) {
             // 160000 cells is an even number, so the test for odd boards lets it by and the size
             // limit has to catch it.
             d["LevelConfig"]["size"]["2"] = {{"row", 400}, {"col", 400}};
         },
         {"\"LevelConfig\"", "size.2", "400 x 400", "40 x 40"}},
        {"board whose tile count would overflow",
         [](Json& d) {
             // The product is 2 to the power of 32, which becomes 0 in 32-bit arithmetic. Zero is
             // even and below any upper limit on the tile count, so a check on a wrapped product
             // would accept this board.
             d["LevelConfig"]["size"]["2"] = {{"row", 65536}, {"col", 65536}};
         },
         {"\"LevelConfig\"", "size.2", "65536 x 65536"}},
        {"unknown size",
         [](Json& d) { d["LevelConfig"]["level"][4]["size"] = "9"; },
         {"\"LevelConfig\"", "level[4].size", "\"9\""}},
        {"empty level table",
         [](Json& d) { d["LevelConfig"]["level"] = Json::array(); },
         {"\"LevelConfig\"", "\"level\"", "empty"}},
        {"no level table",
         [](Json& d) { d["LevelConfig"].erase("level"); },
         {"\"LevelConfig\"", "\"level\"", "missing"}},
        {"time of the wrong kind",
         [](Json& d) { d["LevelConfig"]["level"][0]["time"] = "60"; },
         {"\"LevelConfig\"", "level[0].time"}},
        {"document missing", [](Json& d) { d.erase("Gallery"); }, {"\"Gallery\"", "not listed"}},
        {"document not an object",
         [](Json& d) { d["Common"] = Json::array(); },
         {"\"Common\"", "not a JSON object"}},
        {"unknown default gallery",
         [](Json& d) { d["Common"]["defaultGallery"][1] = 42; },
         {"\"Common\"", "defaultGallery[1]", "42"}},
        {"minimum of the wrong kind",
         [](Json& d) { d["Common"]["minGalleryCount"] = 2.5; },
         {"\"Common\"", "minGalleryCount"}},
        {"prize without weight",
         [](Json& d) { d["Common"]["rewardsProbability"][1].erase("probability"); },
         {"\"Common\"", "rewardsProbability[1].probability"}},
        {"duplicate gallery id",
         [](Json& d) { d["Gallery"]["gallery"][3]["id"] = 1; },
         {"\"Gallery\"", "gallery[3].id"}},
        {"more pictures than the largest board has pairs",
         [](Json& d) { d["Gallery"]["gallery"][2]["typeCount"] = 2147483647; },
         {"\"Gallery\"", "gallery[2].typeCount", "2147483647", "800 pairs"}},
        {"more sets to keep in use than there are",
         [](Json& d) { d["Common"]["minGalleryCount"] = 100; },
         {"\"Common\"", "minGalleryCount", "100", "only 6 galleries"}},
        {"no prize",
         [](Json& d) { d["Common"]["rewardsProbability"] = Json::array(); },
         {"\"Common\"", "\"rewardsProbability\"", "no prize"}},
        {"a prize of negative weight",
         [](Json& d) { d["Common"]["rewardsProbability"][2]["probability"] = -5; },
         {"\"Common\"", "rewardsProbability[2].probability", "-5"}},
        {"weights that sum to nothing",
         [](Json& d) {
             // A weight of 0 is not negative, so the refusal has to come from the sum of the
             // weights, with which no prize could be drawn.
             for (auto& prize : d["Common"]["rewardsProbability"]) prize["probability"] = 0;
         },
         {"\"Common\"", "\"rewardsProbability\"", "sum to 0"}},
        {"weights whose sum would wrap",
         [](Json& d) {
             // Three weights of 2147483647 add up to 6442450941, the number expected in the
             // message. The sum must be kept in a type wider than 32 bits to print it.
             for (auto& prize : d["Common"]["rewardsProbability"])
                 prize["probability"] = 2147483647;
         },
         {"\"Common\"", "\"rewardsProbability\"", "6442450941"}},
    };
    for (const auto& c : cases) {
        // Starts from fresh documents each time, so the changes of earlier cases don't add up.
        Json data = SmallConfig();
        c.spoil(data);
        Config* config = UseConfig(data);
        LogCapture capture;
        EXPECT_FALSE(config->Validate()) << c.what;
        for (const auto& text : c.mentions)
            EXPECT_NE(config->LastError().find(text), std::string::npos)
                << c.what << ": " << config->LastError();
        // The text kept in LastError must also reach the log as an error, so a failed start can be
        // explained from either.
        EXPECT_TRUE(capture.Contains(LogLevel::ERROR, config->LastError())) << c.what;
    }
    // The counterpart to the cases above: the unspoiled documents pass, which shows that each
    // failure came from its change, and LastError is then empty.
    EXPECT_TRUE(UseConfig(SmallConfig())->Validate());
    EXPECT_EQ(Config::Instance()->LastError(), "");
}

// Members whose every value has a meaning are read as that meaning, once said.
TEST_F(ConfigTest, ValuesWithAMeaningAreRepairedWithAWarning) {
    // repaired looks at the documents after validation, and warning is a part of the line that
    // must have been logged.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::function<bool(const Json&)> repaired;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"an unknown slide rule", [](Json& d) { d["LevelConfig"]["level"][3]["moveType"] = 99; },
         [](const Json& d) { return d["LevelConfig"]["level"][3]["moveType"] == 0; },
         "Configuration \"LevelConfig\", member \"level[3].moveType\": 99 is no slide rule"},
        {"a slide rule below 0", [](Json& d) { d["LevelConfig"]["level"][0]["moveType"] = -1; },
         [](const Json& d) { return d["LevelConfig"]["level"][0]["moveType"] == 0; },
         "member \"level[0].moveType\": -1 is no slide rule"},
        {"games between lucky rewards below 0",
         [](Json& d) { d["Common"]["luckyRewardsGameNum"] = -1; },
         [](const Json& d) { return d["Common"]["luckyRewardsGameNum"] == 0; },
         "Configuration \"Common\", member \"luckyRewardsGameNum\": -1 is below 0"},
    };
    for (const auto& c : cases) {
        Json data = SmallConfig();
        c.spoil(data);
        Config* config = UseConfig(data);
        LogCapture capture;
        // Validate makes the repair itself and still succeeds, so it has to run before the
        // documents are looked at.
        EXPECT_TRUE(config->Validate()) << c.what << ": " << config->LastError();
        // The check reads config->data because the corrected value is written there, where later
        // lookups find it.
        EXPECT_TRUE(c.repaired(config->data)) << c.what;
        EXPECT_TRUE(capture.Contains(LogLevel::WARNING, c.warning)) << c.what;
    }
    // Every slide rule the game knows stays as it is, without a word.
    Json data = SmallConfig();
    // Rules 0 to 5 go into the first six rows, one each. A rule added to the game has to be added
    // to this range as well.
    for (int rule = 0; rule <= 5; ++rule) data["LevelConfig"]["level"][rule]["moveType"] = rule;
    Config* config = UseConfig(data);
    LogCapture capture;
    EXPECT_TRUE(config->Validate());
    EXPECT_TRUE(coretest::Lines(capture, LogLevel::WARNING).empty());
    // Levels count from 1 and table rows from 0, so level rule + 1 reads the row that was given
    // this rule.
    for (int rule = 0; rule <= 5; ++rule)
        EXPECT_EQ(config->GetLevelConfigByLevel(rule + 1).moveType, rule);
}

// Each gallery's pictures 1 .. typeCount must be in the asset store.
TEST_F(ConfigTest, GalleriesNeedTheirPicturesPresent) {
    coretest::TempDir dir("pictures");
    // Sets 1 to 6 of SmallConfig take 10 or 20 pictures; the tree holds 20 of each.
    for (const char* set : {"fruit", "animal", "food", "cake", "car", "sea"})
        for (int n = 1; n <= 20; ++n)
            dir.Write(std::string("Images/img_") + set + "_" + std::to_string(n) + ".png", "png");
    // Declared after dir, so the asset root is put back before the folder it points to is deleted.
    coretest::AssetRoot root(dir.path.string());
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::vector<std::string> mentions;
    };
    // Pictures are counted from 1 up to the first gap. With picture 7 gone the count is 6,
    // although 8 to 20 are still there, and the message names the picture that was looked for and
    // not found. The 500 in the first case lies below the limit of 800 that Validate sets, so this
    // check against the files is the one that finds it.
    const std::vector<Case> cases = {
        {"more pictures than are present",
         [](Json& d) { d["Gallery"]["gallery"][1]["typeCount"] = 500; },
         {"\"Gallery\"", "gallery[1].typeCount", "is 500", "only 20 pictures of \"animal\"",
          "Images/img_animal_21"}},
        {"a picture missing in the middle",
         [&dir](Json&) { std::filesystem::remove(dir.path / "Images/img_food_7.png"); },
         {"gallery[2].typeCount", "only 6 pictures of \"food\"", "Images/img_food_7"}},
        {"a picture that is no file",
         [&dir](Json&) {
             // The file has to go first, since the folder takes over its name. A path that merely
             // exists doesn't count as a picture, so the count for this set ends at 2.
             std::filesystem::remove(dir.path / "Images/img_sea_3.png");
             std::filesystem::create_directory(dir.path / "Images/img_sea_3.png");
         },
         {"gallery[5].typeCount", "only 2 pictures of \"sea\""}},
    };
    for (const auto& c : cases) {
        Json data = SmallConfig();
        c.spoil(data);
        Config* config = UseConfig(data);
        LogCapture capture;
        EXPECT_FALSE(config->CheckGalleryPictures()) << c.what;
        for (const auto& text : c.mentions)
            EXPECT_NE(config->LastError().find(text), std::string::npos)
                << c.what << ": " << config->LastError();
        EXPECT_TRUE(capture.Contains(LogLevel::ERROR, config->LastError())) << c.what;
        // Put the tree back for the next case.
        std::filesystem::remove_all(dir.path / "Images/img_sea_3.png");
        // The cases touch the files of these two sets alone; the first case changes just the JSON.
        // The folder named like a picture must be gone by now, or the file could not be written in
        // its place.
        for (const char* set : {"food", "sea"})
            for (int n = 1; n <= 20; ++n)
                dir.Write(std::string("Images/img_") + set + "_" + std::to_string(n) + ".png",
                          "png");
    }
    // With the tree whole again the same check passes, so the failures above were due to the
    // spoiled cases and not to the way the tree was built.
    Config* config = UseConfig(SmallConfig());
    EXPECT_TRUE(config->CheckGalleryPictures()) << config->LastError();
    EXPECT_EQ(config->LastError(), "");
}

// Runs Config::Init on documents written to a temporary folder, so the index, the file reading and
// the parsing are tested along with the validation.
class ConfigInitTest : public ConfigTest {
  protected:
    // The index maps each document's name to its path without the .json ending, which the files on
    // disk do have. Calling this again overwrites all five files, which is how the failure test
    // undoes the damage of the case before.
    void WriteGoodTree() {
        Json data = SmallConfig();
        dir.Write("Config/Index/ConfigIndex.json",
                  R"({"Common": "Config/Common", "LevelConfig": "Config/LevelConfig",
                      "Gallery": "Config/Gallery", "Extra": "Config/Extra"})");
        for (const char* name : {"Common", "LevelConfig", "Gallery"})
            dir.Write(std::string("Config/") + name + ".json", data[name].dump(2));
        // Extra is listed in the index but is not a document that Validate asks for, so it shows
        // that loading follows the index.
        dir.Write("Config/Extra.json", R"({"unused": 1})");
    }
    // A member, so the folder lasts longer than the AssetRoot objects that the test bodies create
    // for it.
    coretest::TempDir dir{"config"};
};

TEST_F(ConfigInitTest, LoadsEveryListedDocument) {
    WriteGoodTree();
    coretest::AssetRoot root(dir.path.string());
    // Discards any instance left with other documents, so that Init starts from an empty one.
    Config::Destory();
    Config* config = Config::Instance();
    EXPECT_TRUE(config->Init()) << config->LastError();
    std::vector<std::string> names;
    for (auto it = config->data.begin(); it != config->data.end(); ++it) names.push_back(it.key());
    // The names come back in the order of the index and not alphabetically, so this also relies on
    // Json objects keeping the order of insertion.
    EXPECT_EQ(names, (std::vector<std::string>{"Common", "LevelConfig", "Gallery", "Extra"}));
    EXPECT_EQ(config->GetConfig("Extra")["unused"], 1);
    EXPECT_EQ(config->displayWaitingPanelDelay, 0);
}

TEST_F(ConfigInitTest, UnreadableDocumentsStopTheStart) {
    struct Case {
        const char* what;
        std::function<void(coretest::TempDir&)> spoil;
        std::vector<std::string> mentions;
    };
    // Removing Extra is enough to fail: whatever the index lists must be readable, whether or not
    // the game requires it. Messages about a document give its name as well as its path.
    const std::vector<Case> cases = {
        {"missing index",
         [](coretest::TempDir& d) {
             std::filesystem::remove(d.path / "Config/Index/ConfigIndex.json");
         },
         {"Config/Index/ConfigIndex", "missing"}},
        {"malformed index",
         [](coretest::TempDir& d) { d.Write("Config/Index/ConfigIndex.json", "{"); },
         {"Config/Index/ConfigIndex", "not valid JSON"}},
        {"missing document",
         [](coretest::TempDir& d) { std::filesystem::remove(d.path / "Config/Extra.json"); },
         {"\"Extra\"", "Config/Extra", "missing"}},
        {"malformed document",
         [](coretest::TempDir& d) { d.Write("Config/Gallery.json", R"({"gallery": [)"); },
         {"\"Gallery\"", "Config/Gallery", "not valid JSON"}},
        {"required document unlisted",
         [](coretest::TempDir& d) {
             // LevelConfig.json is still on disk here. A file counts only when the index lists it,
             // so the required document is reported as not listed.
             d.Write("Config/Index/ConfigIndex.json",
                     R"({"Common": "Config/Common", "Gallery": "Config/Gallery"})");
         },
         {"\"LevelConfig\"", "not listed"}},
    };
    for (const auto& c : cases) {
        // Repairs what the previous case removed or damaged before this one does its own damage.
        WriteGoodTree();
        c.spoil(dir);
        coretest::AssetRoot root(dir.path.string());
        Config::Destory();
        Config* config = Config::Instance();
        EXPECT_FALSE(config->Init()) << c.what;
        for (const auto& text : c.mentions)
            EXPECT_NE(config->LastError().find(text), std::string::npos)
                << c.what << ": " << config->LastError();
    }
}

// The configuration the game ships with.
TEST_F(ConfigTest, ShippedConfigurationServesTheGame) {
    coretest::AssetRoot root(PAIRLINK_ASSET_ROOT);
    Config::Destory();
    Config* config = Config::Instance();
    // The rest of the test reads members directly, so there is no point in going on with documents
    // that failed to load.
    ASSERT_TRUE(config->Init()) << config->LastError();

    const Json& common = config->commonNode();
    // These expectations hold the shipped values themselves, so a deliberate change to the
    // documents has to be made here too.
    EXPECT_EQ(common["luckyRewardsGameNum"], 3);
    EXPECT_EQ(common["adGold"], 100);
    EXPECT_EQ(common["rewardsProbability"].size(), 3u);
    EXPECT_EQ(common["minGalleryCount"], 3);

    auto rows = config->GetLevelConfig();
    // Stops here when the table is too short, because the loop below indexes the first 15 rows
    // without a check.
    ASSERT_GE(rows.size(), 30u);
    std::set<int> moveTypes;
    bool bombs = false;
    // These rows come before the part of the table that repeats. Each slide rule and at least one
    // bomb must appear among them, so a player meets all of it within the first 15 levels.
    for (size_t i = 0; i < 15; ++i) {
        moveTypes.insert(rows[i].moveType);
        bombs = bombs || rows[i].haveBomb;
    }
    EXPECT_EQ(moveTypes, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(bombs);
    auto sizes = config->GetLevelSizeConfig();
    EXPECT_EQ(sizes.size(), 4u);
    // Tiles are dealt in pairs, so every board needs an even number of cells.
    for (const auto& [id, size] : sizes) EXPECT_EQ(size.row * size.col % 2, 0) << id;

    auto galleries = config->GetGalleryData();
    EXPECT_GE(galleries.size(), 8u);
    std::set<std::string> unlockTypes;
    for (const auto& g : galleries) {
        // Validation would accept fewer pictures; 20 is the minimum this test sets for the shipped
        // galleries.
        EXPECT_GE(g.typeCount, 20) << g.imgName;
        unlockTypes.insert(g.unlockType);
    }
    EXPECT_TRUE(unlockTypes.count("pay") && unlockTypes.count("ad"));
    std::vector<int> defaults = engine::FromJson<std::vector<int>>(common["defaultGallery"]);
    EXPECT_EQ(defaults.size(), 3u);
    // The lookup drops unknown ids and returns repeated ones once, so getting three records back
    // proves that the three default ids are distinct and all exist.
    EXPECT_EQ(config->GetGalleryDataByIds(defaults).size(), 3u);
}

}  // namespace
