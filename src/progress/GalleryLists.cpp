/*
 * Rebuilds the shared static lists from the configuration and the record passed in, without asking
 * SaveModel for it.
 */
#include "progress/GalleryLists.h"

#include "core/Config.h"

void GalleryLists::RefreshFrom(const Save& record) {
    // Keeps GalleryModel::EnsureLoaded from filling the lists a second time.
    _loaded = true;
    galleryData = Config::Instance()->GetGalleryData();
    RebuildOwned(record);
    RebuildCurrent(record);
}

void GalleryLists::RebuildOwned(const Save& record) {
    alreadyGalleryData = Config::Instance()->GetGalleryDataByIds(record.galleryIds);
}

void GalleryLists::RebuildCurrent(const Save& record) {
    currentGalleryData = Config::Instance()->GetGalleryDataByIds(record.currentGalleryIds);
}
