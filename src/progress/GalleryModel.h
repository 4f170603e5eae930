#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ConfigRecords.h"
#include "progress/GalleryLists.h"

// What the gallery screen shows of one set.
struct GalleryState {
    GalleryData gallery;
    bool owned = false;
    bool used = false;
    bool pay = false;         // unlocked with gold ("pay"); otherwise by a video
    int price = 0;            // the gold a "pay" set costs
    bool affordable = false;  // the player's gold covers the price
};

// Owning, switching on and off and picking tile-picture sets, and the sprite
// name of a tile picture. The lists (progress/GalleryLists.h) follow
// configuration order and are rebuilt from the player record whenever its id
// lists change.
class GalleryModel : public GalleryLists {
  public:
    static bool HaveThisGallery(int id);
    static bool GalleryUsed(int id);
    // Owned and switched on at once.
    static void UnlockGallery(int id);
    static void UseGallery(int id);
    // False when the set is not owned or switching it off would leave fewer
    // than "minGalleryCount" on.
    static bool UnloadGallery(int id);
    // A switched-on set at random; with none on, the first owned (else the
    // first configured) one, with a warning. -1 when nothing is configured.
    static int GetRandomGallery();
    // "img_" + imgName + "_" + picture, the type folded into the set's pictures;
    // itemType receives the picture number. "" for an empty cell (-1).
    static std::string GetImgByType(int galleryId, int type, int& itemType);
    static std::optional<GalleryData> GetGalleryById(int id);
    // Every configured set in configuration order, with what the player has of it.
    static std::vector<GalleryState> GetGalleryStates();

    // Refills all three lists from the configuration and the player record.
    static void Refresh();
    // Forgets the lists; the next use fills them again (tests).
    static void Reset();

  private:
    static void EnsureLoaded();
};
