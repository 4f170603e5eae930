/*
 * Turns a sprite name into an asset path through IndexManager and falls back to "Images/" + name
 * when the index has no entry. SpritePath repeats the fallback of LoadSprite, so the two must stay
 * in step for SpriteExists to test the path a load would use.
 */
#include "core/iResourceManager.h"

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
