#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Json.h"

// Typed reads of single values out of JSON nodes. A node that is absent (a null
// pointer or a JSON null) or a member that is missing or of the wrong kind gives
// the default; `require` decides whether that is written to the log. An empty
// key reads the node itself. Nothing here throws.
class JsonExtention {
  public:
    static int GetInt(const engine::Json* node, std::string_view key, bool require,
                      int defaultValue);
    static int GetInt(const engine::Json& node, std::string_view key, bool require,
                      int defaultValue) {
        return GetInt(&node, key, require, defaultValue);
    }

    // A member of another kind always logs and comes back written as text.
    static std::string GetString(const engine::Json* node, std::string_view key, bool require,
                                 const std::string& defaultValue);
    static std::string GetString(const engine::Json& node, std::string_view key, bool require,
                                 const std::string& defaultValue) {
        return GetString(&node, key, require, defaultValue);
    }

    // The member of any kind, or null. The answer points into `node`.
    static const engine::Json* GetNode(const engine::Json* node, std::string_view key,
                                       bool require);
    static const engine::Json* GetNode(const engine::Json& node, std::string_view key,
                                       bool require) {
        return GetNode(&node, key, require);
    }
    static const engine::Json* GetNode(const engine::Json&& node, std::string_view key,
                                       bool require) = delete;

    static bool GetBool(const engine::Json* node, std::string_view key, bool require,
                        bool defaultValue);
    static bool GetBool(const engine::Json& node, std::string_view key, bool require,
                        bool defaultValue) {
        return GetBool(&node, key, require, defaultValue);
    }

    // A 32-bit or a 64-bit integer member; 0 otherwise.
    static std::int64_t GetLong(const engine::Json* node, std::string_view key, bool require);
    static std::int64_t GetLong(const engine::Json& node, std::string_view key, bool require) {
        return GetLong(&node, key, require);
    }

    // A floating-point or 32-bit integer member; 0 otherwise, always logged.
    static float GetFloat(const engine::Json* node, std::string_view key);
    static float GetFloat(const engine::Json& node, std::string_view key) {
        return GetFloat(&node, key);
    }

    // False for an absent node (logged) and for a node that is not an object.
    static bool ContainsKey(const engine::Json* node, std::string_view key);
    static bool ContainsKey(const engine::Json& node, std::string_view key) {
        return ContainsKey(&node, key);
    }
};
