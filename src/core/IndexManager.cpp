/*
 * Reads both index assets once, in the constructor, and answers each later lookup from the parsed
 * objects in memory. An index that cannot be read becomes an empty object, so its lookups give ""
 * instead of failing.
 */
#include "core/IndexManager.h"

#include "core/AssetCache.h"
#include "core/JsonExtention.h"
#include "engine/Log.h"

namespace {

bool IsPath(const std::string& name) {
    return name.find_first_of("/\\") != std::string::npos;
}

engine::Json ReadIndex(const char* path) {
    auto text = AssetCache::Load<engine::TextAsset>(path);
    // Returned on both failure paths, so the two index members are objects whatever the assets
    // hold.
    engine::Json index = engine::Json::object();
    if (!text) {
        engine::Log::Warning(std::string("can not find index:") + path);
        return index;
    }
    engine::Json parsed;
    std::string error;
    if (!engine::ParseJson(text->text, parsed, &error) || !parsed.is_object()) {
        engine::Log::Error(std::string("The index is not a JSON object: ") + path + " " + error);
        return index;
    }
    return parsed;
}

}  // namespace

IndexManager::IndexManager()
    : _spriteIndexes(ReadIndex(SPRITE_INDEX_PATH)),
      _templateIndexes(ReadIndex(TEMPLATE_INDEX_PATH)) {}

std::string IndexManager::getSpritePath(const std::string& name, bool require) const {
    if (IsPath(name)) return name;
    // An empty key would read the whole index as text.
    if (name.empty()) return "";
    // With require false an unlisted name gives "" without a log line; the template lookup below
    // passes true and logs it.
    return JsonExtention::GetString(_spriteIndexes, name, require, "");
}

std::string IndexManager::getTemplatePath(const std::string& name) const {
    if (IsPath(name)) return name;
    if (name.empty()) return "";
    return JsonExtention::GetString(_templateIndexes, name, true, "");
}
