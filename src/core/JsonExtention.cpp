/*
 * Each typed read follows the same path: Absent rejects a missing node, Target picks the node
 * itself or one of its members, and the kind is checked before the value is taken out. The kind
 * check has to come first, because get on a value of the wrong kind can throw. Pointers returned
 * by the helpers lead into the caller's document, so nothing is copied until a value is extracted.
 */
#include "core/JsonExtention.h"

#include "engine/Log.h"

using engine::Json;
using engine::JsonKind;

namespace {

constexpr const char* NULL_TEXT = "The jsondata is null";
constexpr const char* MISSING_TEXT = "The jsondata dont have key:";

// Covers the node passed in, not its members: a member that holds JSON null is still found by
// Member and then fails the kind check of the typed reads.
bool Absent(const Json* node) {
    return node == nullptr || node->is_null();
}

void Warn(const char* text, std::string_view key) {
    engine::Log::Warning(std::string(text) + std::string(key));
}

// The member under key, or null when the node is not an object or lacks it.
const Json* Member(const Json& node, std::string_view key) {
    // find takes a key only on objects; this test lets arrays and plain values answer "no such
    // member".
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// The value a typed read looks at: the node itself for an empty key, else the
// member; null (after the "missing" warning when asked) when there is none.
const Json* Target(const Json& node, std::string_view key, bool warnMissing) {
    // Skips the member lookup altogether, so a node that is a bare number or string can be read
    // directly.
    if (key.empty()) return &node;
    const Json* member = Member(node, key);
    if (!member && warnMissing) Warn(MISSING_TEXT, key);
    return member;
}

}  // namespace

int JsonExtention::GetInt(const Json* node, std::string_view key, bool require, int defaultValue) {
    if (Absent(node)) {
        if (require) engine::Log::Warning(NULL_TEXT);
        return defaultValue;
    }
    const Json* value = Target(*node, key, require);
    if (!value) return defaultValue;
    // A 64-bit integer is refused here and gives the default, so the narrowing cast below does not
    // cut a value short.
    if (engine::KindOf(*value) != JsonKind::INT32) {
        if (require) Warn("The jsondata is not int:", key);
        return defaultValue;
    }
    return static_cast<int>(value->get<std::int64_t>());
}

std::string JsonExtention::GetString(const Json* node, std::string_view key, bool require,
                                     const std::string& defaultValue) {
    if (Absent(node)) {
        if (require) engine::Log::Warning(NULL_TEXT);
        return defaultValue;
    }
    const Json* value = Target(*node, key, require);
    if (!value) return defaultValue;
    if (value->is_string()) return value->get<std::string>();
    // The node itself (an empty key) comes back as its text without a word.
    if (key.empty()) return engine::WriteJson(*value);
    // Logged even when require is false, unlike the missing-member case. A member holding the
    // number 7 comes back as "7", not as the default.
    Warn("The jsondata is not string:", key);
    return engine::WriteJson(*value);
}

const Json* JsonExtention::GetNode(const Json* node, std::string_view key, bool require) {
    if (Absent(node)) {
        if (require) engine::Log::Warning(NULL_TEXT);
        return nullptr;
    }
    // No kind check follows, so a member holding JSON null is returned as a pointer to that null
    // node, not as nullptr.
    return Target(*node, key, require);
}

bool JsonExtention::GetBool(const Json* node, std::string_view key, bool require,
                            bool defaultValue) {
    if (Absent(node)) {
        if (require) engine::Log::Warning(NULL_TEXT);
        return defaultValue;
    }
    const Json* value = Target(*node, key, require);
    if (!value) return defaultValue;
    // Numbers and strings are not converted: a member holding 1 or "true" gives the default.
    if (!value->is_boolean()) {
        if (require) Warn("The jsondata is not bool:", key);
        return defaultValue;
    }
    return value->get<bool>();
}

std::int64_t JsonExtention::GetLong(const Json* node, std::string_view key, bool require) {
    if (Absent(node)) {
        if (require) engine::Log::Warning(NULL_TEXT);
        return 0;
    }
    const Json* value = Target(*node, key, require);
    if (!value) return 0;
    JsonKind kind = engine::KindOf(*value);
    // Both integer widths are accepted, since a small number in the document is classified as
    // 32-bit even where the caller expects a long.
    if (kind != JsonKind::INT32 && kind != JsonKind::INT64) {
        if (require) Warn("The jsondata is not long:", key);
        return 0;
    }
    return value->get<std::int64_t>();
}

float JsonExtention::GetFloat(const Json* node, std::string_view key) {
    if (Absent(node)) {
        engine::Log::Warning(NULL_TEXT);
        return 0;
    }
    const Json* value = Target(*node, key, true);
    if (!value) return 0;
    JsonKind kind = engine::KindOf(*value);
    // A 64-bit integer is refused. An accepted value passes through double to float, which holds
    // whole numbers exactly only up to 16777216; 16777217 comes back as 16777216.
    if (kind != JsonKind::FLOAT && kind != JsonKind::INT32) {
        Warn("The jsondata is not double:", key);
        return 0;
    }
    return static_cast<float>(value->get<double>());
}

bool JsonExtention::ContainsKey(const Json* node, std::string_view key) {
    if (Absent(node)) {
        engine::Log::Warning(NULL_TEXT);
        return false;
    }
    // Goes to Member and not Target, so an empty key here asks for a member named "" and does not
    // mean the node itself.
    return Member(*node, key) != nullptr;
}
