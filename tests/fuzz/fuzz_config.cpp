// The configuration loader: the input is the configuration as one JSON object,
// document name -> document ("Common", "LevelConfig", "Gallery", ...), as the
// index would have loaded it. A configuration the checks accept must serve
// every level without a board past the size bound or with an odd tile count,
// and a new player record must come out of it whole; one they refuse must say
// why.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Config.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"

using engine::Json;

namespace {

void CheckServes(Config& config) {
    for (int level :
         {INT_MIN, -1, 0, 1, 2, 15, 16, 17, 100, 99'999, SaveModel::MAX_LEVEL, INT_MAX}) {
        const LevelConfig row = config.GetLevelConfigByLevel(level);
        FUZZ_CHECK(row.time >= 1, "level " + std::to_string(level));
        const LevelSize size = config.GetLevelSizeConfigById(row.size);
        FUZZ_CHECK(size.row >= 1 && size.col >= 1 && size.row <= Config::MAX_BOARD_SIDE &&
                       size.col <= Config::MAX_BOARD_SIDE,
                   std::to_string(size.row) + " x " + std::to_string(size.col));
        FUZZ_CHECK(size.row * size.col % 2 == 0, "an odd board");
    }
    for (const auto& [id, size] : config.GetLevelSizeConfig())
        FUZZ_CHECK(size.row <= Config::MAX_BOARD_SIDE && size.col <= Config::MAX_BOARD_SIDE, id);
    const auto galleries = config.GetGalleryData();
    FUZZ_CHECK(!galleries.empty(), "no gallery");
    std::vector<int> ids;
    for (const GalleryData& gallery : galleries) {
        FUZZ_CHECK(gallery.typeCount >= 1, gallery.imgName);
        ids.push_back(gallery.id);
        int itemType = 0;
        for (int type : {INT_MIN, -1, 0, 1, gallery.typeCount, INT_MAX})
            GalleryModel::GetImgByType(gallery.id, type, itemType);
    }
    FUZZ_CHECK(config.GetGalleryDataByIds(ids).size() == galleries.size(), "ids repeat");

    // A first start under this configuration.
    engine::Prefs::Close();
    GalleryModel::Reset();
    SaveModel::player.reset();
    SaveModel::DeSerialize();
    const Save& player = SaveModel::GetPlayer();
    FUZZ_CHECK(player.level == 1, std::to_string(player.level));
    for (int id : player.galleryIds)
        FUZZ_CHECK(GalleryModel::GetGalleryById(id).has_value(), std::to_string(id));
    GalleryModel::GetRandomGallery();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json documents;
    if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), documents))
        return 0;
    Config& config = *Config::Instance();
    config.data = documents.is_object() ? documents : Json::object();
    if (config.Validate())
        CheckServes(config);
    else
        FUZZ_CHECK(!config.LastError().empty(), "refused without a reason");
    return 0;
}
