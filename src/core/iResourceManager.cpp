#include "core/iResourceManager.h"

#include <algorithm>

#include "core/IndexManager.h"

std::shared_ptr<engine::Sprite> iResourceManager::LoadSprite(const std::string& spriteName) {
    std::string path = IndexManager::Instance()->getSpritePath(spriteName, false);
    if (spriteName.empty()) {
        engine::Log::Warning("cant find sprite:" + spriteName);
        return nullptr;
    }
    // Tile pictures need no index entry; they are asked from the store each time.
    if (path.empty()) return engine::Assets::Load<engine::Sprite>("Images/" + spriteName);
    return Load<engine::Sprite>(path);
}

std::string iResourceManager::SpritePath(const std::string& spriteName) {
    std::string path = IndexManager::Instance()->getSpritePath(spriteName, false);
    return path.empty() ? "Images/" + spriteName : path;
}

bool iResourceManager::SpriteExists(const std::string& spriteName) {
    return !spriteName.empty() &&
           !engine::Assets::FindFile(engine::Sprite::KIND, SpritePath(spriteName)).empty();
}

std::shared_ptr<engine::Asset> iResourceManager::LoadFromResource(const std::string& path,
                                                                  const std::string& resType) {
    std::string kind = GetAssemblyType(resType);
    if (kind.empty()) {
        engine::Log::Error("Can not find type:" + resType);
        return nullptr;
    }
    auto it = resourceCache.find(path);
    if (it == resourceCache.end())
        it = resourceCache.emplace(path, engine::Assets::LoadKind(kind, path)).first;
    return it->second;
}

std::string iResourceManager::GetAssemblyType(const std::string& resType) {
    for (const auto& catalogue : AssumblyList) {
        const auto& kinds = catalogue.kinds;
        if (std::find(kinds.begin(), kinds.end(), resType) != kinds.end() &&
            engine::Assets::KnowsKind(resType))
            return resType;
    }
    return "";
}

void iResourceManager::UnLoad() {
    resourceCache.clear();
    engine::Assets::UnloadUnusedAssets();
}

void iResourceManager::ReportKindMismatch(const std::string& path, const char* stored,
                                          const char* asked) {
    engine::Log::Error("The asset " + path + " was loaded as " + stored + ", not as " + asked);
}
