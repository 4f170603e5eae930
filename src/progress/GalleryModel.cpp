/*
 * Answers questions about picture sets from the static lists inherited from GalleryLists, and
 * changes ownership and use through the player record. The record's id lists are the source: a
 * change goes into them first, then the affected lists are rebuilt and the record is stored.
 * Queries fill the lists on first use through EnsureLoaded, so callers need no set-up call.
 */
#include "progress/GalleryModel.h"

#include <algorithm>
#include <utility>

#include "core/Config.h"
#include "core/Const.h"
#include "core/JsonExtention.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progress/SaveModel.h"

namespace {

bool Holds(const std::vector<GalleryData>& list, int id) {
    return std::any_of(list.begin(), list.end(), [id](const GalleryData& g) { return g.id == id; });
}

}  // namespace

void GalleryModel::EnsureLoaded() {
    if (!_loaded) Refresh();
}

void GalleryModel::Refresh() {
    _loaded = true;
    galleryData = Config::Instance()->GetGalleryData();
    RebuildOwned(SaveModel::GetPlayer());
    RebuildCurrent(SaveModel::GetPlayer());
}

void GalleryModel::Reset() {
    _loaded = false;
    galleryData.clear();
    alreadyGalleryData.clear();
    currentGalleryData.clear();
}

bool GalleryModel::HaveThisGallery(int id) {
    EnsureLoaded();
    return Holds(alreadyGalleryData, id);
}

bool GalleryModel::GalleryUsed(int id) {
    EnsureLoaded();
    return Holds(currentGalleryData, id);
}

// A new set goes into both id lists, since a set must be owned to count as usable. The record is
// stored before the lists are rebuilt from it.
void GalleryModel::UnlockGallery(int id) {
    EnsureLoaded();
    Save& record = SaveModel::GetPlayer();
    record.galleryIds.push_back(id);
    record.currentGalleryIds.push_back(id);
    SaveModel::ForceStorageSave();
    RebuildOwned(SaveModel::GetPlayer());
    RebuildCurrent(SaveModel::GetPlayer());
}

void GalleryModel::UseGallery(int id) {
    // Keeps an id from entering the switched-on list twice, and a set that is not owned from
    // entering it at all. HaveThisGallery also makes sure the lists are loaded.
    if (!HaveThisGallery(id) || GalleryUsed(id)) return;
    SaveModel::GetPlayer().currentGalleryIds.push_back(id);
    RebuildCurrent(SaveModel::GetPlayer());
    SaveModel::ForceStorageSave();
}

bool GalleryModel::UnloadGallery(int id) {
    if (!HaveThisGallery(id)) return false;
    int minGalleryCount =
        JsonExtention::GetInt(Config::Instance()->commonNode(), "minGalleryCount", true, 0);
    auto& ids = SaveModel::GetPlayer().currentGalleryIds;
    // Refuses at the minimum, not just below it: with a minimum of 3, a player with 3 sets on
    // keeps them all, and one with 4 on may drop one.
    if (minGalleryCount >= static_cast<int>(ids.size())) return false;
    auto first = std::find(ids.begin(), ids.end(), id);
    if (first != ids.end()) ids.erase(first);
    RebuildCurrent(SaveModel::GetPlayer());
    SaveModel::ForceStorageSave();
    return true;
}

int GalleryModel::GetRandomGallery() {
    EnsureLoaded();
    if (!currentGalleryData.empty()) {
        int index = engine::Random::Range(0, static_cast<int>(currentGalleryData.size()));
        return currentGalleryData[static_cast<size_t>(index)].id;
    }
    // Refers to one of the two static lists without copying it; front() is the first set in
    // configuration order.
    const auto& fallback = !alreadyGalleryData.empty() ? alreadyGalleryData : galleryData;
    if (fallback.empty()) {
        engine::Log::Warning("no gallery is configured");
        return -1;
    }
    engine::Log::Warning("no gallery is switched on, using gallery:" +
                         std::to_string(fallback.front().id));
    return fallback.front().id;
}

std::string GalleryModel::GetImgByType(int galleryId, int type, int& itemType) {
    // Set before the early returns, so an empty cell or an unknown set hands the caller its own
    // type back.
    itemType = type;
    if (type == -1) return "";
    auto gallery = GetGalleryById(galleryId);
    if (!gallery) {
        engine::Log::Warning("can not find gallery:" + std::to_string(galleryId));
        return "";
    }
    if (gallery->typeCount < 1) {
        engine::Log::Warning("the gallery has no pictures:" + std::to_string(galleryId));
        return "";
    }
    // The remainder keeps the sign of type - 1, as the stored types expect.
    // Worked out wide: the lowest int has no predecessor in int.
    const int picture =
        static_cast<int>((static_cast<long long>(type) - 1) % gallery->typeCount + 1);
    // Pictures count from 1. With 5 pictures, type 5 gives 4 % 5 + 1 = 5, type 6 wraps to 1 and
    // type 7 gives 2; type 0 gives -1 % 5 + 1 = 0.
    itemType = picture;
    return "img_" + gallery->imgName + "_" + std::to_string(picture);
}

std::optional<GalleryData> GalleryModel::GetGalleryById(int id) {
    EnsureLoaded();
    for (const auto& gallery : galleryData)
        if (gallery.id == id) return gallery;
    return std::nullopt;
}

std::vector<GalleryState> GalleryModel::GetGalleryStates() {
    EnsureLoaded();
    const int gold = SaveModel::GetPlayer().gold;
    std::vector<GalleryState> states;
    states.reserve(galleryData.size());
    for (const GalleryData& gallery : galleryData) {
        GalleryState state;
        state.gallery = gallery;
        state.owned = Holds(alreadyGalleryData, gallery.id);
        state.used = Holds(currentGalleryData, gallery.id);
        state.pay = gallery.unlockType == Const::UNLOCK_TYPE_PAY;
        state.price = gallery.gold;
        // Worked out for every set, whether or not it is unlocked with gold, so read it together
        // with pay.
        state.affordable = gold >= gallery.gold;
        states.push_back(std::move(state));
    }
    return states;
}
