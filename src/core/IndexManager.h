#pragma once

#include <string>

#include "core/Singleton.h"
#include "engine/Json.h"

// Turns the short names of sprites and view templates into asset paths, from
// the two index assets read on first use.
class IndexManager : public Singleton<IndexManager> {
    friend class Singleton<IndexManager>;

  public:
    static constexpr const char* SPRITE_INDEX_PATH = "Config/Index/SpriteIndex";
    static constexpr const char* TEMPLATE_INDEX_PATH = "Config/Index/PrefabPathJson";

    engine::Json _spriteIndexes = engine::Json::object();
    engine::Json _templateIndexes = engine::Json::object();

    // A name holding "/" or "\" is a path already; otherwise the index entry, or
    // "" when the name is not listed.
    std::string getSpritePath(const std::string& name, bool require) const;
    std::string getTemplatePath(const std::string& name) const;

  private:
    IndexManager();
};
