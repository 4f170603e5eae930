#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ConfigRecords.h"
#include "core/Singleton.h"
#include "engine/Json.h"

// Every configuration document, loaded once at start-up into one tree, and the
// typed records read from it. Records handed out are fresh copies each time.
class Config : public Singleton<Config> {
    friend class Singleton<Config>;

  public:
    static constexpr const char* CONST_CONFIG_NODE_COMMON = "Common";
    static constexpr const char* CONFIG_INDEX_PATH = "Config/Index/ConfigIndex";
    // The most tile rows or columns a board size may have.
    static constexpr int MAX_BOARD_SIDE = 40;
    // The most pictures a set may have: the pairs of the largest board.
    static constexpr int MAX_TYPE_COUNT = MAX_BOARD_SIDE * MAX_BOARD_SIDE / 2;
    // The slide rules a level may name: none, down, left, up, right, rotating.
    static constexpr int MOVE_TYPE_NONE = 0;
    static constexpr int MOVE_TYPE_ROTATING = 5;

    // One member per document: its name in the index -> the parsed document.
    engine::Json data = engine::Json::object();
    // Seconds before the waiting overlay shows; nothing sets it, 0 = at once.
    float displayWaitingPanelDelay = 0;

    // Loads the index and every document it lists, then checks that the
    // documents can serve the game. False when they cannot; LastError() then
    // names the document and the member. The documents read stay loaded.
    bool Init();
    // Checks the documents already in `data` (Init calls it). A member with a
    // meaning for every value (a slide rule, the games between lucky rewards)
    // is set to that meaning with a warning instead of refused.
    bool Validate();
    // Checks that every gallery's pictures 1 .. typeCount can be found in the
    // asset store; false (LastError names the gallery and how many were
    // found) when one is missing. Start-up calls it after Init.
    bool CheckGalleryPictures();
    // Empty after a successful Init.
    const std::string& LastError() const { return _lastError; }

    // data["Common"]; a JSON null when there is none.
    const engine::Json& commonNode() const;
    // The document of that name; an empty object (and a warning) when missing.
    const engine::Json& GetConfig(const std::string& configName) const;

    std::vector<LevelConfig> GetLevelConfig() const;
    // The row for a player level: levels 1 to 15 take the first 15 rows once,
    // later levels cycle through the rows after them.
    LevelConfig GetLevelConfigByLevel(int level) const;
    std::map<std::string, LevelSize> GetLevelSizeConfig() const;
    LevelSize GetLevelSizeConfigById(const std::string& sizeId) const;
    std::vector<GalleryData> GetGalleryData() const;
    // In configuration order, each set once; ids without a set are skipped.
    std::vector<GalleryData> GetGalleryDataByIds(const std::vector<int>& ids) const;

  private:
    Config() = default;
    bool Fail(std::string message);
    // The member of a document, or null (with an error) when it is not there.
    const engine::Json* DocumentMember(const char* document, const char* member) const;

    std::string _lastError;
};
