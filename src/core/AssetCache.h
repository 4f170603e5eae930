#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Log.h"

// A named list of asset kinds (the kind names the asset store registers).
struct AssetCatalogue {
    std::string name;
    std::vector<std::string> kinds;
};

// The cache under the game's asset lookup: each path loaded once and kept for
// the whole run. The game loads through iResourceManager (core/iResourceManager.h),
// which adds sprites by short name; the short-name index (core/IndexManager.h)
// reads its own two assets through the cache.
class AssetCache {
  public:
    // One entry per path ever asked for, also paths that were not found (null).
    static inline std::map<std::string, std::shared_ptr<engine::Asset>> resourceCache;
    // Where kinds are looked up by name: the engine's own kinds, the UI kinds,
    // then the game's. A kind of some other part is added to the last one.
    static inline std::vector<AssetCatalogue> AssumblyList = {
        {"engine", {"TextAsset", "Sprite", "ViewTemplate", "AudioClip"}},
        {"engine.ui", {"Font", "Material"}},
        {"game", {}},
    };

    // Cached load; null when the path holds nothing of that kind.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        std::shared_ptr<engine::Asset> entry;
        auto it = resourceCache.find(path);
        if (it != resourceCache.end())
            entry = it->second;
        else
            entry = LoadFromResource(path, T::KIND);
        if (!entry) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(entry);
        if (!typed) ReportKindMismatch(path, entry->KindName(), T::KIND);
        return typed;
    }

    // Loads a path as the kind of that name into the cache (unless it is there).
    static std::shared_ptr<engine::Asset> LoadFromResource(const std::string& path,
                                                           const std::string& resType);

    // The kind name when a catalogue lists it and the asset store can load it,
    // else "".
    static std::string GetAssemblyType(const std::string& resType);

    // Empties the cache and lets the asset store drop what nothing uses.
    static void UnLoad();

  private:
    static void ReportKindMismatch(const std::string& path, const char* stored, const char* asked);
};
