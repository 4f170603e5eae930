#pragma once

// JSON for the game: an ordered tree (members keep the order they were written
// in), a parser that never throws, a compact writer, and a mapping between
// JSON objects and plain records by public field name in declaration order.
//
//     struct LevelSize {
//         int row = 0;
//         int col = 0;
//         PL_RECORD(row, col)
//     };
//
//     engine::Json j = engine::ToJson(size);          // {"row":..,"col":..}
//     LevelSize copy = engine::FromJson<LevelSize>(j);
//
// Reading never fails: a member missing from the text keeps the record's
// default, members that match no field are ignored, and a member of the wrong
// kind keeps the default and logs "Json field type mismatch: <name>".

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;

enum class JsonKind { NONE, OBJECT, ARRAY, STRING, INT32, INT64, FLOAT, BOOLEAN };

const char* JsonKindName(JsonKind kind);  // "none", "object", ..., "boolean"

// A whole number (written without a decimal point or exponent) is INT32 when it
// fits in 32 bits and INT64 when it fits in 64; anything else numeric is FLOAT.
// null (and anything that is not a JSON value) is NONE.
JsonKind KindOf(const Json& value);

// The deepest nesting of arrays and objects a text may have.
constexpr int MAX_JSON_DEPTH = 512;

// False (with a message in *error when given) on malformed text or on text
// nested deeper than MAX_JSON_DEPTH; out is then left as it was. Never throws.
bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr);

// Compact text, no whitespace; UTF-8 is written as is. Invalid UTF-8 inside a
// string is replaced rather than thrown about.
std::string WriteJson(const Json& value);

namespace json_detail {

void WarnFieldMismatch(std::string_view name);
void WarnNotAnObject();
void WarnParseFailed(std::string_view error);
Json FloatToJson(float value);

// Field names come from stringifying the macro's arguments: "row, col".
constexpr std::size_t CountFieldNames(std::string_view text) {
    std::size_t count = text.empty() ? 0 : 1;
    for (char c : text)
        if (c == ',') ++count;
    return count;
}

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <std::size_t N>
constexpr std::array<std::string_view, N> SplitFieldNames(std::string_view text) {
    std::array<std::string_view, N> names{};
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',') continue;
        std::size_t b = start;
        std::size_t e = i;
        while (b < e && IsSpace(text[b])) ++b;
        while (e > b && IsSpace(text[e - 1])) --e;
        if (index < N) names[index] = text.substr(b, e - b);
        ++index;
        start = i + 1;
    }
    return names;
}

template <std::size_t N, class V, class... Fields>
void VisitEach(const std::array<std::string_view, N>& names, V& visitor, Fields&... fields) {
    static_assert(N == sizeof...(Fields), "PL_RECORD: could not split the field names");
    [[maybe_unused]] std::size_t i = 0;
    (visitor(names[i++], fields), ...);
}

struct NoopVisitor {
    template <class F>
    void operator()(std::string_view, F&) const {}
};

}  // namespace json_detail

// Anything declared with PL_RECORD.
template <class T>
concept JsonRecord = requires(T& record, const T& constRecord) {
    record.VisitFields(json_detail::NoopVisitor{});
    constRecord.VisitFields(json_detail::NoopVisitor{});
};

template <class T>
struct IsJsonVector : std::false_type {};
template <class T, class A>
struct IsJsonVector<std::vector<T, A>> : std::true_type {};

// The field types the mapping knows.
template <class T>
constexpr bool IsJsonFieldType() {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                  std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, Json>) {
        return true;
    } else if constexpr (IsJsonVector<T>::value) {
        return IsJsonFieldType<typename T::value_type>();
    } else {
        return JsonRecord<T>;
    }
}

template <class T>
Json ToJson(const T& value);

namespace json_detail {

// Reads one value; false (and out untouched) when the JSON is of the wrong kind.
// Mismatches inside nested records are reported by the nested record itself.
template <class T>
bool ReadValue(const Json& j, T& out);

template <class T>
void ReadRecordMembers(const Json& j, T& record) {
    record.VisitFields([&j](std::string_view name, auto& field) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (!ReadValue(*it, field)) WarnFieldMismatch(name);
    });
}

template <class T>
bool ReadValue(const Json& j, T& out) {
    static_assert(IsJsonFieldType<T>(), "this type cannot be mapped to JSON");
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        if (KindOf(j) != JsonKind::INT32) return false;
        out = static_cast<int>(j.get<std::int64_t>());
        return true;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        JsonKind kind = KindOf(j);
        if (kind != JsonKind::INT32 && kind != JsonKind::INT64) return false;
        out = j.get<std::int64_t>();
        return true;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        if (!j.is_number()) return false;
        out = static_cast<T>(j.get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsJsonVector<T>::value) {
        // One bad element keeps the whole list at its default: a list with a
        // hole would shift every later element into the wrong place.
        if (!j.is_array()) return false;
        T items;
        items.reserve(j.size());
        for (const Json& element : j) {
            typename T::value_type item{};
            if (!ReadValue(element, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else {
        if (!j.is_object()) return false;
        ReadRecordMembers(j, out);
        return true;
    }
}

}  // namespace json_detail

// Any supported value; a record becomes an object with its fields in
// declaration order.
template <class T>
Json ToJson(const T& value) {
    static_assert(IsJsonFieldType<T>(), "this type cannot be mapped to JSON");
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        return json_detail::FloatToJson(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                         std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                         std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (IsJsonVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value) {
            // vector<bool> hands out proxies; name the element type.
            const typename T::value_type& element = item;
            array.push_back(ToJson(element));
        }
        return array;
    } else {
        Json object = Json::object();
        value.VisitFields(
            [&object](std::string_view name, const auto& field) { object[name] = ToJson(field); });
        return object;
    }
}

// Fills a record (or any supported value) from JSON; see the top of the file
// for what happens to missing, unknown and mistyped members. Never throws.
template <class T>
void FromJson(const Json& j, T& value) {
    if constexpr (JsonRecord<T>) {
        if (!j.is_object()) {
            json_detail::WarnNotAnObject();
            return;
        }
        json_detail::ReadRecordMembers(j, value);
    } else {
        if (!json_detail::ReadValue(j, value)) json_detail::WarnFieldMismatch("(value)");
    }
}

template <class T>
T FromJson(const Json& j) {
    T value{};
    FromJson(j, value);
    return value;
}

template <class T>
std::string ToJsonString(const T& value) {
    return WriteJson(ToJson(value));
}

// False on malformed text (logged as a warning), leaving the value as it was.
template <class T>
bool FromJsonString(std::string_view text, T& value) {
    Json j;
    std::string error;
    if (!ParseJson(text, j, &error)) {
        json_detail::WarnParseFailed(error);
        return false;
    }
    FromJson(j, value);
    return true;
}

}  // namespace engine

// Declares the record's fields for the JSON mapping, in declaration order.
// Use it inside the struct or class, after the fields:
//     struct LevelSize { int row = 0; int col = 0; PL_RECORD(row, col) };
#define PL_RECORD(...)                                                                     \
    template <class PlVisitor>                                                             \
    void VisitFields(PlVisitor&& plVisitor) {                                              \
        constexpr auto plNames =                                                           \
            ::engine::json_detail::SplitFieldNames<::engine::json_detail::CountFieldNames( \
                #__VA_ARGS__)>(#__VA_ARGS__);                                              \
        ::engine::json_detail::VisitEach(plNames, plVisitor __VA_OPT__(, ) __VA_ARGS__);   \
    }                                                                                      \
    template <class PlVisitor>                                                             \
    void VisitFields(PlVisitor&& plVisitor) const {                                        \
        constexpr auto plNames =                                                           \
            ::engine::json_detail::SplitFieldNames<::engine::json_detail::CountFieldNames( \
                #__VA_ARGS__)>(#__VA_ARGS__);                                              \
        ::engine::json_detail::VisitEach(plNames, plVisitor __VA_OPT__(, ) __VA_ARGS__);   \
    }
