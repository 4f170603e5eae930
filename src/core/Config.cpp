/*
 * Reads the JSON documents named by an index into one tree, checks them, and hands out typed
 * records from it. Init fills the tree and ends in Validate, which runs the gallery, level and
 * common checks in that order, because the last needs the gallery ids gathered by the first. The
 * checks stop at the first problem, whose text ends up in _lastError, and a few values are
 * corrected in the tree itself. The getters read the tree anew on each call and fall back to empty
 * or default records, with a log line, when something is absent.
 */
#include "core/Config.h"

#include <algorithm>
#include <climits>
#include <set>

#include "core/JsonExtention.h"
#include "core/iResourceManager.h"
#include "engine/Log.h"

using engine::Json;
using engine::JsonKind;

namespace {

constexpr const char* LEVEL_DOCUMENT = "LevelConfig";
constexpr const char* GALLERY_DOCUMENT = "Gallery";
// Levels 1 to this many take one row each; later levels cycle through the rest.
constexpr int FIRST_ROWS = 15;

// Static, so that commonNode can return a reference that stays valid when there is no document to
// refer to.
const Json& NullNode() {
    static const Json node;
    return node;
}

const Json& EmptyObject() {
    static const Json node = Json::object();
    return node;
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Checks of one document; the first problem found is kept as the message.
class DocumentCheck {
  public:
    // The error string belongs to the caller and must outlive the check; Validate passes the same
    // one to all three checks.
    DocumentCheck(const std::string& document, std::string& error)
        : document(document), error(error) {}

    // The result is false in every case, so that a check can report and leave in one return
    // statement.
    bool Fail(const std::string& member, const std::string& problem) {
        if (error.empty())
            error =
                "Configuration " + Quote(document) + ", member " + Quote(member) + ": " + problem;
        return false;
    }

    // A member that must be there and be of the kind.
    const Json* Require(const Json& object, const std::string& member, const std::string& where,
                        bool (*test)(const Json&), const char* kindText) {
        // `member` is the key looked up, while `where` is the full place shown in the message,
        // such as "gallery[2].id". The pointer handed back leads into the document itself and is
        // not a copy.
        auto it = object.find(member);
        if (it == object.end()) {
            Fail(where, "missing");
            return nullptr;
        }
        if (!test(*it)) {
            Fail(where, std::string("is ") + engine::WriteJson(*it) + ", not " + kindText);
            return nullptr;
        }
        return &*it;
    }

    // A member that may be left out (the record's default then applies).
    bool Optional(const Json& object, const std::string& member, const std::string& where,
                  bool (*test)(const Json&), const char* kindText) {
        auto it = object.find(member);
        // Leaving the member out passes, but writing it as a JSON null does not, since null fails
        // each of the kind tests used here.
        if (it == object.end() || test(*it)) return true;
        return Fail(where, std::string("is ") + engine::WriteJson(*it) + ", not " + kindText);
    }

    std::string document;
    std::string& error;
};

// The 32-bit integer kind is the one accepted, which is what allows the checks to read the value
// with get<int>() afterwards.
bool IsInt(const Json& j) {
    return engine::KindOf(j) == JsonKind::INT32;
}
bool IsString(const Json& j) {
    return j.is_string();
}
bool IsBool(const Json& j) {
    return j.is_boolean();
}
bool IsObject(const Json& j) {
    return j.is_object();
}
bool IsArray(const Json& j) {
    return j.is_array();
}

// Builds the place name used in messages: member "level" with index 4 becomes "level[4]", counted
// from 0 as in the JSON array.
std::string Item(const std::string& member, size_t index) {
    return member + "[" + std::to_string(index) + "]";
}

// Fills `ids` while it goes through the list, so the set is complete only when the check succeeds.
// CheckCommon relies on it for the default galleries and the minimum count.
bool CheckGallery(const Json& document, std::set<int>& ids, std::string& error) {
    DocumentCheck check(GALLERY_DOCUMENT, error);
    const Json* list = check.Require(document, "gallery", "gallery", IsArray, "an array");
    if (!list) return false;
    if (list->empty()) return check.Fail("gallery", "no gallery is configured");
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        std::string at = Item("gallery", i);
        if (!entry.is_object()) return check.Fail(at, "is not an object");
        const Json* id = check.Require(entry, "id", at + ".id", IsInt, "an integer");
        if (!id) return false;
        // insert reports false in `second` when the id is already in the set, which finds a
        // duplicate without a separate search.
        if (!ids.insert(id->get<int>()).second)
            return check.Fail(at + ".id", "the id " + engine::WriteJson(*id) + " is used twice");
        const Json* imgName =
            check.Require(entry, "imgName", at + ".imgName", IsString, "a string");
        if (!imgName) return false;
        if (imgName->get_ref<const std::string&>().empty())
            return check.Fail(at + ".imgName", "is empty");
        const Json* typeCount =
            check.Require(entry, "typeCount", at + ".typeCount", IsInt, "an integer");
        if (!typeCount) return false;
        if (typeCount->get<int>() < 1)
            return check.Fail(at + ".typeCount", "is " + engine::WriteJson(*typeCount) +
                                                     "; every gallery needs at least 1 picture");
        // No board deals more kinds of picture than it has pairs.
        if (typeCount->get<int>() > Config::MAX_TYPE_COUNT)
            return check.Fail(at + ".typeCount",
                              "is " + engine::WriteJson(*typeCount) + "; the largest board holds " +
                                  std::to_string(Config::MAX_TYPE_COUNT) + " pairs");
        // These three may be absent, so they are tested for kind alone and no value is refused.
        if (!check.Optional(entry, "name", at + ".name", IsString, "a string") ||
            !check.Optional(entry, "unlockType", at + ".unlockType", IsString, "a string") ||
            !check.Optional(entry, "gold", at + ".gold", IsInt, "an integer"))
            return false;
    }
    return true;
}

// A slide rule the game does not know means no slide; it is read as 0, once
// said, so that the rest of the game only meets the rules it knows.
void RepairMoveType(Json& row, const std::string& at) {
    // The kind must have been checked before this call, because the value is read as an integer
    // straight away. A row without the member is left as it is, and the correction is written into
    // the loaded document, so records read later carry it.
    auto it = row.find("moveType");
    if (it == row.end()) return;
    const int moveType = it->get<int>();
    if (moveType >= Config::MOVE_TYPE_NONE && moveType <= Config::MOVE_TYPE_ROTATING) return;
    engine::Log::Warning("Configuration " + Quote(LEVEL_DOCUMENT) + ", member " +
                         Quote(at + ".moveType") + ": " + std::to_string(moveType) +
                         " is no slide rule (0 to 5); the tiles of the level do not slide");
    *it = Config::MOVE_TYPE_NONE;
}

// Sizes are checked before rows, since each row must name one of them. The document is not const
// because a row's slide rule may be rewritten.
bool CheckLevels(Json& document, std::string& error) {
    DocumentCheck check(LEVEL_DOCUMENT, error);
    const Json* sizes = check.Require(document, "size", "size", IsObject, "an object");
    if (!sizes) return false;
    for (auto it = sizes->begin(); it != sizes->end(); ++it) {
        std::string at = "size." + it.key();
        if (!it->is_object()) return check.Fail(at, "is not an object");
        if (!check.Optional(*it, "row", at + ".row", IsInt, "an integer") ||
            !check.Optional(*it, "col", at + ".col", IsInt, "an integer"))
            return false;
        // The size is tested as the record the game will read, so a default that stands in for a
        // missing row or col has to pass the same limits as a written value.
        LevelSize size = engine::FromJson<LevelSize>(*it);
        std::string shape = std::to_string(size.row) + " x " + std::to_string(size.col);
        if (size.row < 1 || size.col < 1) return check.Fail(at, shape + " holds no tile");
        // Boards are bounded, so that a size can neither overflow the tile count
        // nor build a board that no frame can deal.
        if (size.row > Config::MAX_BOARD_SIDE || size.col > Config::MAX_BOARD_SIDE)
            return check.Fail(at, shape + " is larger than " +
                                      std::to_string(Config::MAX_BOARD_SIDE) + " x " +
                                      std::to_string(Config::MAX_BOARD_SIDE));
        // With both sides at most 40 the product is at most 1600. A 3 x 5 board has 15 tiles and
        // is refused; 4 x 5 has 20 and passes.
        if ((size.row * size.col) % 2 != 0)
            return check.Fail(at, shape + " is an odd number of tiles; tiles come in pairs");
    }
    const Json* rows = check.Require(document, "level", "level", IsArray, "an array");
    if (!rows) return false;
    if (rows->empty()) return check.Fail("level", "the level table is empty");
    for (size_t i = 0; i < rows->size(); ++i) {
        // Taken through `document` because `rows` is read-only. The loop changes only a value that
        // already exists in a row and adds or removes nothing, so `rows` and `sizes` stay valid
        // throughout.
        Json& row = document["level"][i];
        std::string at = Item("level", i);
        if (!row.is_object()) return check.Fail(at, "is not an object");
        const Json* size = check.Require(row, "size", at + ".size", IsString, "a string");
        if (!size) return false;
        // Matching every row to a size here means that a level row which passed the check can
        // later be resolved by GetLevelSizeConfigById.
        if (!sizes->contains(size->get_ref<const std::string&>()))
            return check.Fail(at + ".size", "names the size " + engine::WriteJson(*size) +
                                                ", which \"size\" lacks");
        const Json* time = check.Require(row, "time", at + ".time", IsInt, "an integer");
        if (!time) return false;
        if (time->get<int>() < 1)
            return check.Fail(at + ".time", "a level needs at least 1 second");
        if (!check.Optional(row, "level", at + ".level", IsInt, "an integer") ||
            !check.Optional(row, "haveBomb", at + ".haveBomb", IsBool, "a boolean") ||
            !check.Optional(row, "moveType", at + ".moveType", IsInt, "an integer"))
            return false;
        // Runs last, after the optional members have been checked for kind.
        RepairMoveType(row, at);
    }
    return true;
}

// Needs the full set of gallery ids, so CheckGallery has to succeed first. The document can be
// changed, as a negative game count is replaced by 0.
bool CheckCommon(Json& document, const std::set<int>& galleryIds, std::string& error) {
    DocumentCheck check(Config::CONST_CONFIG_NODE_COMMON, error);
    for (const char* member : {"luckyRewardsGameNum", "adGold", "minGalleryCount"})
        if (!check.Require(document, member, member, IsInt, "an integer")) return false;
    // Below 0 the lucky reward follows every win, as 0 does: read as 0, once said.
    if (const int games = document["luckyRewardsGameNum"].get<int>(); games < 0) {
        engine::Log::Warning("Configuration " + Quote(Config::CONST_CONFIG_NODE_COMMON) +
                             ", member \"luckyRewardsGameNum\": " + std::to_string(games) +
                             " is below 0; the lucky reward follows every win (0)");
        document["luckyRewardsGameNum"] = 0;
    }
    const int minGalleries = document["minGalleryCount"].get<int>();
    // Tested before the comparison with the number of galleries, so that the message names the
    // real problem; 0 is allowed.
    if (minGalleries < 0) return check.Fail("minGalleryCount", "is below 0");
    // More sets in use than there are could never be kept.
    if (minGalleries > static_cast<int>(galleryIds.size()))
        return check.Fail("minGalleryCount", "is " + std::to_string(minGalleries) + ", but only " +
                                                 std::to_string(galleryIds.size()) +
                                                 " galleries are configured");
    const Json* rewards =
        check.Require(document, "rewardsProbability", "rewardsProbability", IsArray, "an array");
    if (!rewards) return false;
    // The lucky reward has no close button: its table must always pay.
    if (rewards->empty())
        return check.Fail("rewardsProbability", "holds no prize; the lucky reward could not pay");
    // Summed in 64 bits: each weight may be as large as an int allows, so two of them could
    // already overflow an int before the limit below is tested.
    long long total = 0;
    for (size_t i = 0; i < rewards->size(); ++i) {
        std::string at = Item("rewardsProbability", i);
        const Json& prize = (*rewards)[i];
        if (!prize.is_object()) return check.Fail(at, "is not an object");
        if (!check.Require(prize, "gold", at + ".gold", IsInt, "an integer") ||
            !check.Require(prize, "probability", at + ".probability", IsInt, "an integer"))
            return false;
        const int weight = prize["probability"].get<int>();
        // A weight of 0 is accepted for a single prize. Refusing negative ones keeps the sum from
        // shrinking, so weights such as 5 and -5 cannot cancel out.
        if (weight < 0)
            return check.Fail(at + ".probability",
                              "is " + std::to_string(weight) + "; a weight cannot be below 0");
        total += weight;
    }
    // Weights 0, 30 and 70 sum to 100 and pass; a table of zeros alone is refused even though it
    // lists prizes.
    if (total == 0)
        return check.Fail("rewardsProbability",
                          "the weights sum to 0; the lucky reward could not pay");
    // The draw runs to the sum plus one.
    if (total >= INT_MAX)
        return check.Fail("rewardsProbability", "the weights sum to " + std::to_string(total) +
                                                    ", more than " + std::to_string(INT_MAX - 1));
    const Json* defaults =
        check.Require(document, "defaultGallery", "defaultGallery", IsArray, "an array");
    if (!defaults) return false;
    if (defaults->empty()) return check.Fail("defaultGallery", "names no gallery");
    for (size_t i = 0; i < defaults->size(); ++i) {
        const Json& id = (*defaults)[i];
        std::string at = Item("defaultGallery", i);
        // The elements are bare numbers and not objects, so the kind is tested directly instead of
        // through Require.
        if (!IsInt(id)) return check.Fail(at, "is " + engine::WriteJson(id) + ", not an integer");
        if (!galleryIds.count(id.get<int>()))
            return check.Fail(
                at, "names the gallery " + engine::WriteJson(id) + ", which \"Gallery\" lacks");
    }
    return true;
}

}  // namespace

// Stores and logs the message in one step and returns false, so that the loading and checking
// methods can return its result directly.
bool Config::Fail(std::string message) {
    _lastError = std::move(message);
    engine::Log::Error(_lastError);
    return false;
}

// Stops at the first document that cannot be read, leaving those before it in `data`. Nothing
// empties `data` beforehand: a second call replaces documents of the same name and keeps the
// others.
bool Config::Init() {
    _lastError.clear();
    auto indexText = iResourceManager::Load<engine::TextAsset>(CONFIG_INDEX_PATH);
    if (!indexText)
        return Fail(std::string("Configuration index ") + CONFIG_INDEX_PATH + " is missing");
    Json index;
    std::string parseError;
    // An index that is not JSON at all is told apart from one of the wrong shape, which the next
    // test catches, so the message points to the right mistake.
    if (!engine::ParseJson(indexText->text, index, &parseError))
        return Fail(std::string("Configuration index ") + CONFIG_INDEX_PATH +
                    " is not valid JSON: " + parseError);
    if (!index.is_object())
        return Fail(std::string("Configuration index ") + CONFIG_INDEX_PATH +
                    " is not a JSON object");
    for (auto it = index.begin(); it != index.end(); ++it) {
        const std::string& name = it.key();
        std::string path = JsonExtention::GetString(index, name, true, "");
        // Put together before loading, so that both failures below name the document, its path and
        // the index that lists it.
        std::string where = "Configuration " + Quote(name) + " (" + Quote(path) + ", listed in " +
                            CONFIG_INDEX_PATH + ")";
        auto text = iResourceManager::Load<engine::TextAsset>(path);
        if (!text) return Fail(where + " is missing");
        Json document;
        if (!engine::ParseJson(text->text, document, &parseError))
            return Fail(where + " is not valid JSON: " + parseError);
        // Stored only after a successful parse, so a broken document never replaces one already
        // held under that name.
        data[name] = std::move(document);
    }
    return Validate();
}

// Can be called on its own after `data` was filled in some other way, since it reads nothing but
// the tree. Documents beyond the three named below are not examined.
bool Config::Validate() {
    _lastError.clear();
    // This loop has to come first: the [] lookups further down would add an empty member for a
    // missing document instead of reporting it.
    for (const char* name : {CONST_CONFIG_NODE_COMMON, LEVEL_DOCUMENT, GALLERY_DOCUMENT}) {
        auto it = data.find(name);
        if (it == data.end())
            return Fail("Configuration " + Quote(name) + " is not listed in " + CONFIG_INDEX_PATH);
        if (!it->is_object()) return Fail("Configuration " + Quote(name) + " is not a JSON object");
    }
    std::string error;
    std::set<int> galleryIds;
    // The || chain stops at the first check that fails, so `error` holds that check's message.
    // References into `data` are passed, which is how corrections reach the loaded tree.
    if (!CheckGallery(data[GALLERY_DOCUMENT], galleryIds, error) ||
        !CheckLevels(data[LEVEL_DOCUMENT], error) ||
        !CheckCommon(data[CONST_CONFIG_NODE_COMMON], galleryIds, error))
        return Fail(error);
    return true;
}

// Expects documents that passed Validate, and is separate from it because it asks the asset lookup
// for sprites instead of reading the tree alone.
bool Config::CheckGalleryPictures() {
    _lastError.clear();
    const std::vector<GalleryData> galleries = GetGalleryData();
    for (size_t i = 0; i < galleries.size(); ++i) {
        const GalleryData& gallery = galleries[i];
        // Pictures are counted from 1 up to the first one missing.
        int found = 0;
        // With typeCount 5 and pictures 1, 2 and 4 present, the count stops at 2 and picture 3 is
        // reported. Picture 4 does not count, because the numbering must have no gap.
        while (found < gallery.typeCount &&
               iResourceManager::SpriteExists("img_" + gallery.imgName + "_" +
                                              std::to_string(found + 1)))
            ++found;
        if (found < gallery.typeCount)
            return Fail("Configuration " + Quote(GALLERY_DOCUMENT) + ", member " +
                        Quote(Item("gallery", i) + ".typeCount") + ": is " +
                        std::to_string(gallery.typeCount) + ", but only " + std::to_string(found) +
                        " pictures of " + Quote(gallery.imgName) + " are found (picture " +
                        iResourceManager::SpritePath("img_" + gallery.imgName + "_" +
                                                     std::to_string(found + 1)) +
                        " is missing)");
    }
    return true;
}

// Returns a reference into `data`, so it holds only as long as that document is not replaced. A
// missing document is logged as an error here, where GetConfig only warns.
const Json& Config::commonNode() const {
    auto it = data.find(CONST_CONFIG_NODE_COMMON);
    if (it == data.end()) {
        engine::Log::Error(std::string("can not find config:") + CONST_CONFIG_NODE_COMMON);
        return NullNode();
    }
    return *it;
}

// The empty object returned for an unknown name lets callers look up members as usual and simply
// find none.
const Json& Config::GetConfig(const std::string& configName) const {
    auto it = data.find(configName);
    if (it == data.end()) {
        engine::Log::Warning("can not find config:" + configName);
        return EmptyObject();
    }
    return *it;
}

// The pointer leads into `data`; callers must test it for null and should not keep it past a
// reload.
const Json* Config::DocumentMember(const char* document, const char* member) const {
    const Json* node = JsonExtention::GetNode(GetConfig(document), member, true);
    if (!node) engine::Log::Error(std::string("The config ") + document + " has no " + member);
    return node;
}

std::vector<LevelConfig> Config::GetLevelConfig() const {
    std::vector<LevelConfig> rows;
    // FromJson fills the vector in place, so a missing member leaves it empty and the caller gets
    // no rows.
    if (const Json* node = DocumentMember(LEVEL_DOCUMENT, "level")) engine::FromJson(*node, rows);
    return rows;
}

LevelConfig Config::GetLevelConfigByLevel(int level) const {
    const Json* node = DocumentMember(LEVEL_DOCUMENT, "level");
    // A member that is missing or not an array counts as 0 rows, which also keeps the modulo and
    // the indexing below from working on an empty table.
    int n = node && node->is_array() ? static_cast<int>(node->size()) : 0;
    if (n == 0) {
        engine::Log::Warning("can not find level config");
        return LevelConfig{};
    }
    // No row is written for a level below 1, nor past the end of a short table:
    // those take the nearest row.
    int index;
    bool clamped = false;
    if (level < 1) {
        index = 0;
        clamped = true;
    } else if (level <= FIRST_ROWS) {
        // In a table of 10 rows, level 12 would want index 11 and gets 9, the last one, and is
        // marked as clamped.
        index = std::min(level - 1, n - 1);
        clamped = index != level - 1;
    } else if (n > FIRST_ROWS) {
        // With 20 rows, levels 16 to 20 take indexes 15 to 19 and level 21 returns to 15, as 15 +
        // 5 % 5. The branch condition keeps the divisor at 1 or more.
        index = FIRST_ROWS + (level - FIRST_ROWS - 1) % (n - FIRST_ROWS);
    } else {
        // A table of 15 rows or fewer has nothing to cycle through, so every later level repeats
        // its last row.
        index = n - 1;
        clamped = true;
    }
    if (clamped) engine::Log::Warning("level config clamped for level:" + std::to_string(level));
    // Each branch above leaves the index between 0 and n - 1, so the cast and the lookup stay in
    // range.
    return engine::FromJson<LevelConfig>((*node)[static_cast<size_t>(index)]);
}

// Keyed by size id, in the map's sorted order and not in the order of the document.
std::map<std::string, LevelSize> Config::GetLevelSizeConfig() const {
    std::map<std::string, LevelSize> sizes;
    const Json* node = DocumentMember(LEVEL_DOCUMENT, "size");
    if (!node || !node->is_object()) return sizes;
    for (auto it = node->begin(); it != node->end(); ++it)
        sizes[it.key()] = engine::FromJson<LevelSize>(*it);
    return sizes;
}

// Finds the one entry without building the whole map. An unknown id gives a default LevelSize and
// a warning, so the caller cannot tell it from a real size by the result alone.
LevelSize Config::GetLevelSizeConfigById(const std::string& sizeId) const {
    const Json* node = DocumentMember(LEVEL_DOCUMENT, "size");
    if (node && node->is_object()) {
        auto it = node->find(sizeId);
        if (it != node->end()) return engine::FromJson<LevelSize>(*it);
    }
    engine::Log::Warning("can not find current size:" + sizeId);
    return LevelSize{};
}

std::vector<GalleryData> Config::GetGalleryData() const {
    std::vector<GalleryData> galleries;
    if (const Json* node = DocumentMember(GALLERY_DOCUMENT, "gallery"))
        engine::FromJson(*node, galleries);
    // Empty when the member is missing, in which case CheckGalleryPictures has nothing to test and
    // succeeds.
    return galleries;
}

// Walking the galleries and not the ids is what fixes the order and drops repeats: ids 3, 1, 3
// against galleries 1, 2, 3 give 1, 3. Records can be moved out because GetGalleryData returned a
// fresh list.
std::vector<GalleryData> Config::GetGalleryDataByIds(const std::vector<int>& ids) const {
    std::vector<GalleryData> chosen;
    for (auto& gallery : GetGalleryData())
        if (std::find(ids.begin(), ids.end(), gallery.id) != ids.end())
            chosen.push_back(std::move(gallery));
    return chosen;
}
