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
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override {
        Config::Destory();
        engine::Log::SetEchoToStderr(true);
    }
};

// Row numbers (counted from 1) are written into "time" by SmallConfig: 100 + row.
int RowFor(Config* config, int level) {
    return config->GetLevelConfigByLevel(level).time - 100;
}

TEST_F(ConfigTest, LevelLookupCyclesThroughTheRowsAfterTheFirstFifteen) {
    Config* config = UseConfig(SmallConfig(20));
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
    for (auto c : std::vector<Case>{{20, 0, 1},
                                    {20, -5, 1},
                                    {15, 16, 15},
                                    {15, 40, 15},
                                    {10, 12, 10},
                                    {10, 16, 10},
                                    {1, 3, 1}}) {
        Config* config = UseConfig(SmallConfig(c.rows));
        LogCapture capture;
        EXPECT_EQ(RowFor(config, c.level), c.row) << c.rows << " rows, level " << c.level;
        EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "level config clamped"));
    }
}

TEST_F(ConfigTest, EmptyLevelTableAnswersAnEmptyRow) {
    Json data = SmallConfig(0);
    Config* config = UseConfig(data);
    LogCapture capture;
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
    for (const auto& g : config->GetGalleryDataByIds({3, 1, 3, 99})) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    EXPECT_TRUE(config->GetGalleryDataByIds({}).empty());
}

TEST_F(ConfigTest, RecordsHandedOutAreCopies) {
    Config* config = UseConfig(SmallConfig());
    auto galleries = config->GetGalleryData();
    ASSERT_EQ(galleries.size(), 6u);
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
    EXPECT_EQ(coretest::Lines(capture, LogLevel::WARNING),
              std::vector<std::string>{"can not find current size:7"});
    capture.Clear();
    const Json& missing = config->GetConfig("Shop");
    EXPECT_TRUE(missing.is_object() && missing.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "can not find config:Shop"));
    EXPECT_EQ(JsonExtention::GetInt(config->commonNode(), "adGold", true, 0), 100);
}

TEST_F(ConfigTest, CommonMemberOfTheWrongKindGivesTheDefault) {
    Json data = SmallConfig();
    data["Common"]["adGold"] = "5";
    Config* config = UseConfig(data);
    LogCapture capture;
    EXPECT_EQ(JsonExtention::GetInt(config->commonNode(), "adGold", true, 0), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "The jsondata is not int:adGold"));
}

// Configurations that cannot serve: each names its document and member.
TEST_F(ConfigTest, ValidationNamesTheDocumentAndTheMember) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"gallery without pictures",
         [](Json& d) { d["Gallery"]["gallery"][2]["typeCount"] = 0; },
         {"\"Gallery\"", "gallery[2].typeCount"}},
        {"odd size",
         [](Json& d) { d["LevelConfig"]["size"]["2"]["row"] = 7; },
         {"\"LevelConfig\"", "size.2", "7 x 5"}},
        {"odd default size",
         [](Json& d) {
             d["LevelConfig"]["size"]["2"] = {{"row", 3}};
         },  // 3 x 5 by default
         {"\"LevelConfig\"", "size.2"}},
        {"board too large to deal",
         [](Json& d) { d["LevelConfig"]["size"]["2"] = {{"row", 400}, {"col", 400}}; },
         {"\"LevelConfig\"", "size.2", "400 x 400", "40 x 40"}},
        {"board whose tile count would overflow",
         [](Json& d) { d["LevelConfig"]["size"]["2"] = {{"row", 65536}, {"col", 65536}}; },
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
    };
    for (const auto& c : cases) {
        Json data = SmallConfig();
        c.spoil(data);
        Config* config = UseConfig(data);
        LogCapture capture;
        EXPECT_FALSE(config->Validate()) << c.what;
        for (const auto& text : c.mentions)
            EXPECT_NE(config->LastError().find(text), std::string::npos)
                << c.what << ": " << config->LastError();
        EXPECT_TRUE(capture.Contains(LogLevel::ERROR, config->LastError())) << c.what;
    }
    EXPECT_TRUE(UseConfig(SmallConfig())->Validate());
    EXPECT_EQ(Config::Instance()->LastError(), "");
}

class ConfigInitTest : public ConfigTest {
  protected:
    void WriteGoodTree() {
        Json data = SmallConfig();
        dir.Write("Config/Index/ConfigIndex.json",
                  R"({"Common": "Config/Common", "LevelConfig": "Config/LevelConfig",
                      "Gallery": "Config/Gallery", "Extra": "Config/Extra"})");
        for (const char* name : {"Common", "LevelConfig", "Gallery"})
            dir.Write(std::string("Config/") + name + ".json", data[name].dump(2));
        dir.Write("Config/Extra.json", R"({"unused": 1})");
    }
    coretest::TempDir dir{"config"};
};

TEST_F(ConfigInitTest, LoadsEveryListedDocument) {
    WriteGoodTree();
    coretest::AssetRoot root(dir.path.string());
    Config::Destory();
    Config* config = Config::Instance();
    EXPECT_TRUE(config->Init()) << config->LastError();
    std::vector<std::string> names;
    for (auto it = config->data.begin(); it != config->data.end(); ++it) names.push_back(it.key());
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
             d.Write("Config/Index/ConfigIndex.json",
                     R"({"Common": "Config/Common", "Gallery": "Config/Gallery"})");
         },
         {"\"LevelConfig\"", "not listed"}},
    };
    for (const auto& c : cases) {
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
    ASSERT_TRUE(config->Init()) << config->LastError();

    const Json& common = config->commonNode();
    EXPECT_EQ(common["luckyRewardsGameNum"], 3);
    EXPECT_EQ(common["adGold"], 100);
    EXPECT_EQ(common["rewardsProbability"].size(), 3u);
    EXPECT_EQ(common["minGalleryCount"], 3);

    auto rows = config->GetLevelConfig();
    ASSERT_GE(rows.size(), 30u);
    std::set<int> moveTypes;
    bool bombs = false;
    for (size_t i = 0; i < 15; ++i) {
        moveTypes.insert(rows[i].moveType);
        bombs = bombs || rows[i].haveBomb;
    }
    EXPECT_EQ(moveTypes, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(bombs);
    auto sizes = config->GetLevelSizeConfig();
    EXPECT_EQ(sizes.size(), 4u);
    for (const auto& [id, size] : sizes) EXPECT_EQ(size.row * size.col % 2, 0) << id;

    auto galleries = config->GetGalleryData();
    EXPECT_GE(galleries.size(), 8u);
    std::set<std::string> unlockTypes;
    for (const auto& g : galleries) {
        EXPECT_GE(g.typeCount, 20) << g.imgName;
        unlockTypes.insert(g.unlockType);
    }
    EXPECT_TRUE(unlockTypes.count("pay") && unlockTypes.count("ad"));
    std::vector<int> defaults = engine::FromJson<std::vector<int>>(common["defaultGallery"]);
    EXPECT_EQ(defaults.size(), 3u);
    EXPECT_EQ(config->GetGalleryDataByIds(defaults).size(), 3u);
}

}  // namespace
