#pragma once

#include <vector>

#include "core/ConfigRecords.h"
#include "progress/Save.h"

// The picture-set lists and how they are rebuilt from a player record. The
// gallery model (progress/GalleryModel.h) offers them with the rules that
// change the record; the record's own repair (SaveModel::CheckSave) rebuilds
// them here, so the record needs nothing of the gallery rules.
class GalleryLists {
  public:
    static inline std::vector<GalleryData> galleryData;         // every configured set
    static inline std::vector<GalleryData> alreadyGalleryData;  // owned
    static inline std::vector<GalleryData> currentGalleryData;  // switched on

    // Refills all three lists from the configuration and the record's id lists.
    static void RefreshFrom(const Save& record);
    // Rebuilds the owned list from the record's galleryIds, the switched-on
    // list from its currentGalleryIds (configuration order, each set once).
    static void RebuildOwned(const Save& record);
    static void RebuildCurrent(const Save& record);

  protected:
    static inline bool _loaded = false;
};
