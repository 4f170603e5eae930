/*
 * Loads assets by path and kind name into one shared map, after checking the kind against the
 * catalogues, and empties that map on request.
 */
#include "core/AssetCache.h"

#include <algorithm>

std::shared_ptr<engine::Asset> AssetCache::LoadFromResource(const std::string& path,
                                                            const std::string& resType) {
    // Checked before the cache is touched, so an unknown kind leaves no entry behind.
    std::string kind = GetAssemblyType(resType);
    if (kind.empty()) {
        engine::Log::Error("Can not find type:" + resType);
        return nullptr;
    }
    // The path alone is the key: a second request with another kind gets the stored asset. A
    // failed load is stored as null too and is not tried again until UnLoad.
    auto it = resourceCache.find(path);
    if (it == resourceCache.end())
        it = resourceCache.emplace(path, engine::Assets::LoadKind(kind, path)).first;
    return it->second;
}

std::string AssetCache::GetAssemblyType(const std::string& resType) {
    for (const auto& catalogue : AssumblyList) {
        const auto& kinds = catalogue.kinds;
        if (std::find(kinds.begin(), kinds.end(), resType) != kinds.end() &&
            engine::Assets::KnowsKind(resType))
            return resType;
    }
    return "";
}

void AssetCache::UnLoad() {
    resourceCache.clear();
    engine::Assets::UnloadUnusedAssets();
}

void AssetCache::ReportKindMismatch(const std::string& path, const char* stored,
                                    const char* asked) {
    engine::Log::Error("The asset " + path + " was loaded as " + stored + ", not as " + asked);
}
