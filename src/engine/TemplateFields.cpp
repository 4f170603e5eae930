/*
 * Reads typed values out of JSON nodes for the template code. Each reader checks the node, the key
 * and the value's type before it writes, and returns whether it wrote, so a caller can put a
 * default or the current value in the output first. The readers share no state, and ReadColor
 * leaves the format to ParseColor.
 */
#include "engine/TemplateFields.h"

#include <algorithm>
#include <climits>

namespace engine {

bool ReadFloat(const Json& j, const char* key, float& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return true;
}

bool ReadInt(const Json& j, const char* key, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
    // A number past int is as mistyped as a string: it leaves the value as is.
    const double value = j[key].get<double>();
    // Tested before the cast, because converting a double outside int's range is undefined. A
    // fraction is cut toward zero, so 2.9 reads as 2.
    if (!(value >= INT_MIN && value <= INT_MAX)) return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadBool(const Json& j, const char* key, bool& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
}

bool ReadString(const Json& j, const char* key, std::string& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
}

bool ReadVector2(const Json& j, const char* key, Vector2& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    const Json& v = j[key];
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ReadVector3(const Json& j, const char* key, Vector3& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    const Json& v = j[key];
    if (!v.is_array() || v.size() < 2) return false;
    // One element that is not a number rejects the whole array, even one past the third, which is
    // otherwise unused.
    for (auto& e : v)
        if (!e.is_number()) return false;
    // Two numbers are enough, z then stays: [1, 2] read over (7, 8, 9) gives (1, 2, 9).
    out = {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : out.z};
    return true;
}

bool ParseColor(const Json& value, Color& out) {
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (auto& e : value)
            if (!e.is_number()) return false;
        // Numbers are taken as they are, without clamping to 0..1.
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
               value.size() == 4 ? value[3].get<float>() : 1.0f};
        return true;
    }
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Reads the two digits at i: "#FF8000" gives 255, 128 and 0, so about (1, 0.502, 0) with
        // alpha 1.
        auto hex = [&](size_t i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        // std::stoi throws when a pair holds no number. That happens before the assignment, so the
        // output stays untouched.
        try {
            out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        } catch (...) {
            return false;
        }
        return true;
    }
    return false;
}

bool ReadColor(const Json& j, const char* key, Color& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    return ParseColor(j[key], out);
}

}  // namespace engine
