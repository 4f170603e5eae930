#include "engine/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <system_error>

#include "engine/Log.h"

namespace engine {

const char* JsonKindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::NONE:
            return "none";
        case JsonKind::OBJECT:
            return "object";
        case JsonKind::ARRAY:
            return "array";
        case JsonKind::STRING:
            return "string";
        case JsonKind::INT32:
            return "int32";
        case JsonKind::INT64:
            return "int64";
        case JsonKind::FLOAT:
            return "float";
        case JsonKind::BOOLEAN:
            return "boolean";
    }
    return "none";
}

JsonKind KindOf(const Json& value) {
    using Type = Json::value_t;
    switch (value.type()) {
        case Type::object:
            return JsonKind::OBJECT;
        case Type::array:
            return JsonKind::ARRAY;
        case Type::string:
            return JsonKind::STRING;
        case Type::boolean:
            return JsonKind::BOOLEAN;
        case Type::number_integer: {
            std::int64_t n = value.get<std::int64_t>();
            bool fits = n >= std::numeric_limits<std::int32_t>::min() &&
                        n <= std::numeric_limits<std::int32_t>::max();
            return fits ? JsonKind::INT32 : JsonKind::INT64;
        }
        case Type::number_unsigned: {
            // The parser keeps non-negative whole numbers unsigned; beyond the
            // 64-bit signed range no integer field can hold them.
            std::uint64_t n = value.get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return JsonKind::INT32;
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return JsonKind::INT64;
            return JsonKind::FLOAT;
        }
        case Type::number_float:
            return JsonKind::FLOAT;
        case Type::null:
        case Type::binary:
        case Type::discarded:
            return JsonKind::NONE;
    }
    return JsonKind::NONE;
}

namespace {

// Whether no array or object of the text lies more than limit levels deep.
// Only brackets outside strings count; a text that does not balance is left
// for the parser to refuse.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string* error) {
    // Writing, copying and comparing a tree go down it one call per level, so
    // a text nested past any file of the game is refused before it is read.
    if (!NestingWithin(text, MAX_JSON_DEPTH)) {
        if (error) *error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return false;
    }
    try {
        Json parsed = Json::parse(text.begin(), text.end());
        out = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    } catch (...) {
        if (error) *error = "unknown JSON parse failure";
    }
    return false;
}

std::string WriteJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace json_detail {

void WarnFieldMismatch(std::string_view name) {
    Log::Warning("Json field type mismatch: " + std::string(name));
}

void WarnNotAnObject() {
    Log::Warning("Json record expects an object");
}

void WarnParseFailed(std::string_view error) {
    Log::Warning("Json text could not be parsed: " + std::string(error));
}

Json FloatToJson(float value) {
    // Through the shortest decimal form, so 0.1f is written 0.1 and not
    // 0.10000000149011612; reading it back into a float gives the same float.
    if (!std::isfinite(value)) return Json(static_cast<double>(value));
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc()) return Json(static_cast<double>(value));
    double wide = 0.0;
    auto read = std::from_chars(buffer, written.ptr, wide);
    if (read.ec != std::errc()) return Json(static_cast<double>(value));
    return Json(wide);
#else
    // A library without floating-point to_chars: the fewest significant
    // digits that read back as the same float.
    char buffer[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return Json(std::strtod(buffer, nullptr));
#endif
}

}  // namespace json_detail

}  // namespace engine
