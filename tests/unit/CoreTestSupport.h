#pragma once

// Shared set-up for the tests of the configuration, the player record and the
// services: a small configuration in memory, a temporary asset tree, and a
// clean player record.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "core/Config.h"
#include "core/IndexManager.h"
#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"

namespace coretest {

using engine::Json;

// Three free sets 1-3 and three more, a level table of `levels` rows.
inline Json SmallConfig(int levels = 20) {
    Json data = Json::object();
    data["Common"] = Json::parse(R"({
        "luckyRewardsGameNum": 3, "adGold": 100,
        "rewardsProbability": [{"gold": 50, "probability": 60}, {"gold": 100, "probability": 30},
                               {"gold": 200, "probability": 10}],
        "defaultGallery": [1, 2, 3], "minGalleryCount": 3})");
    Json rows = Json::array();
    for (int i = 1; i <= levels; ++i)
        rows.push_back(
            {{"level", i}, {"size", "1"}, {"time", 100 + i}, {"haveBomb", false}, {"moveType", 0}});
    data["LevelConfig"] = {
        {"size", {{"1", {{"row", 6}, {"col", 4}}}, {"2", {{"row", 8}, {"col", 5}}}}},
        {"level", rows}};
    data["Gallery"] = Json::parse(R"({"gallery": [
        {"id": 1, "imgName": "fruit", "name": "a", "unlockType": "pay", "gold": 0, "typeCount": 10},
        {"id": 2, "imgName": "animal", "name": "b", "unlockType": "pay", "gold": 0, "typeCount": 20},
        {"id": 3, "imgName": "food", "name": "c", "unlockType": "pay", "gold": 0, "typeCount": 20},
        {"id": 4, "imgName": "cake", "name": "d", "unlockType": "pay", "gold": 300, "typeCount": 20},
        {"id": 5, "imgName": "car", "name": "e", "unlockType": "ad", "gold": 0, "typeCount": 20},
        {"id": 6, "imgName": "sea", "name": "f", "unlockType": "ad", "gold": 0, "typeCount": 20}]})");
    return data;
}

// A fresh Config holding the documents given.
inline Config* UseConfig(const Json& data) {
    Config::Destory();
    Config* config = Config::Instance();
    config->data = data;
    return config;
}

// No record, no gallery lists, an empty store in memory, no hooks of any layer
// (and no won levels counted).
inline void ResetProgress() {
    engine::Prefs::Close();
    SaveModel::player.reset();
    ResetHooks();
    GalleryModel::Reset();
}

// The texts of the lines of one level.
inline std::vector<std::string> Lines(const engine::LogCapture& capture, engine::LogLevel level) {
    std::vector<std::string> texts;
    for (const auto& line : capture.Lines())
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

// A temporary folder, removed at the end.
class TempDir {
  public:
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("pairlink-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        auto file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    std::filesystem::path path;
};

// Points the asset store at a root for the life of the object, with the game's
// caches emptied on both ends.
class AssetRoot {
  public:
    explicit AssetRoot(const std::string& root) : previous(engine::Assets::Root()) { Switch(root); }
    ~AssetRoot() { Switch(previous); }
    AssetRoot(const AssetRoot&) = delete;
    AssetRoot& operator=(const AssetRoot&) = delete;

  private:
    static void Switch(const std::string& root) {
        iResourceManager::UnLoad();
        IndexManager::Destory();
        engine::Assets::SetRoot(root);
    }
    std::string previous;
};

}  // namespace coretest
