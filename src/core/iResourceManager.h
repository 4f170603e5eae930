#pragma once

#include <memory>
#include <string>

#include "core/AssetCache.h"

// The one way the game loads assets: each path once, kept for the whole run
// (the cache, core/AssetCache.h), and sprites by their short names.
class iResourceManager : public AssetCache {
  public:
    // A sprite by its short name: the sprite index first, else "Images/" + name.
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& spriteName);
    // The asset path LoadSprite reads a sprite name from.
    static std::string SpritePath(const std::string& spriteName);
    // True when LoadSprite would find a picture file for the name (nothing is
    // loaded).
    static bool SpriteExists(const std::string& spriteName);
};
