/*
 * Runs tables of calls to the JsonExtention readers, where a row names the value that must come
 * back and the single warning that must be logged, if one is due. Results are turned into text so
 * that ints, booleans, floats and nodes fit the same Case type. Rows hold lambdas because the read
 * has to happen inside RunCases(), while a log capture is in place. The tables share one constant
 * node whose members differ in kind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/JsonExtention.h"

namespace {

using engine::Json;
using engine::LogLevel;
using J = JsonExtention;

// Built on the first call and kept until the program ends, so references to it and pointers into
// it stay good. Rows index it directly only with keys it has and leave missing ones to the
// readers.
const Json& Node() {
    // Several members are near misses for an int: "5" is a digit in quotes, 5000000000 is above
    // the 32-bit limit of 2147483647, and 2.0 is whole but written as a fraction.
    static const Json node = Json::parse(R"({
        "adGold": 5, "text": "5", "seven": 7, "big": 5000000000, "whole": 2.0, "half": 0.5,
        "flag": true, "list": [1, 2], "nothing": null})");
    return node;
}

struct Case {
    const char* what;
    // The lambdas may capture a test's locals by reference, since RunCases() calls them before
    // that test returns.
    std::function<std::string()> read;
    std::string expected;
    std::string warning;  // "" = nothing logged
};

// A null pointer gives "none", which cannot be mixed up with a node that holds JSON null, written
// as "null".
std::string Str(const Json* node) {
    return node ? engine::WriteJson(*node) : "none";
}

// Failures inside the loop are EXPECTs, so a bad row does not end the run and the last line still
// turns the echo back on.
void RunCases(const std::vector<Case>& cases) {
    engine::Log::SetEchoToStderr(false);
    for (const auto& c : cases) {
        // A new capture for each row keeps one row's warning from being counted against the next.
        engine::LogCapture capture;
        EXPECT_EQ(c.read(), c.expected) << c.what;
        auto warnings = coretest::Lines(capture, LogLevel::WARNING);
        // The message after a passing EXPECT is not evaluated, so front() is reached only when the
        // list has an entry. The other branch compares the whole list, so an extra warning fails
        // too.
        if (c.warning.empty())
            EXPECT_TRUE(warnings.empty()) << c.what << ": " << warnings.front();
        else
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.what;
    }
    engine::Log::SetEchoToStderr(true);
}

// The third argument decides whether a failure is logged, the fourth is what a failure returns. An
// empty key means the node itself. Kinds are strict: 2.0, "5" and a 64-bit number all give the
// fallback, and only the message tells a missing key from a wrong kind.
TEST(JsonExtentionTest, GetInt) {
    const Json& n = Node();
    RunCases({
        {"null pointer", [] { return std::to_string(J::GetInt(nullptr, "a", true, 9)); }, "9",
         "The jsondata is null"},
        {"JSON null, not required",
         [&] { return std::to_string(J::GetInt(n["nothing"], "a", false, 9)); }, "9", ""},
        {"empty key reads the node",
         [&] { return std::to_string(J::GetInt(n["seven"], "", true, 0)); }, "7", ""},
        {"present", [&] { return std::to_string(J::GetInt(n, "adGold", true, 0)); }, "5", ""},
        {"missing", [&] { return std::to_string(J::GetInt(n, "x", true, 4)); }, "4",
         "The jsondata dont have key:x"},
        {"missing, not required", [&] { return std::to_string(J::GetInt(n, "x", false, 4)); }, "4",
         ""},
        {"text \"5\"", [&] { return std::to_string(J::GetInt(n, "text", true, 0)); }, "0",
         "The jsondata is not int:text"},
        {"wrong kind, not required", [&] { return std::to_string(J::GetInt(n, "text", false, 1)); },
         "1", ""},
        {"64-bit is not int", [&] { return std::to_string(J::GetInt(n, "big", true, 0)); }, "0",
         "The jsondata is not int:big"},
        {"2.0 is not int", [&] { return std::to_string(J::GetInt(n, "whole", true, 0)); }, "0",
         "The jsondata is not int:whole"},
        {"member holding null", [&] { return std::to_string(J::GetInt(n, "nothing", true, 3)); },
         "3", "The jsondata is not int:nothing"},
    });
}

// Unlike GetInt(), a value of another kind is not replaced by the default: 7 comes back as "7" and
// "d" goes unused. Read through an empty key, the same number becomes text without a warning, even
// with the third argument true.
TEST(JsonExtentionTest, GetString) {
    const Json& n = Node();
    RunCases({
        {"null", [] { return J::GetString(nullptr, "a", true, "d"); }, "d", "The jsondata is null"},
        {"null, not required", [] { return J::GetString(nullptr, "a", false, "d"); }, "d", ""},
        {"empty key reads the node", [&] { return J::GetString(n["text"], "", true, ""); }, "5",
         ""},
        {"empty key on a number is its text",
         [&] { return J::GetString(n["seven"], "", true, ""); }, "7", ""},
        {"present", [&] { return J::GetString(n, "text", true, ""); }, "5", ""},
        {"missing", [&] { return J::GetString(n, "x", true, "d"); }, "d",
         "The jsondata dont have key:x"},
        {"missing, not required", [&] { return J::GetString(n, "x", false, "d"); }, "d", ""},
        // Always logged, and the value comes back as text.
        {"int 7", [&] { return J::GetString(n, "seven", false, "d"); }, "7",
         "The jsondata is not string:seven"},
        {"boolean", [&] { return J::GetString(n, "flag", true, "d"); }, "true",
         "The jsondata is not string:flag"},
    });
}

TEST(JsonExtentionTest, GetNode) {
    const Json& n = Node();
    RunCases({
        {"null", [] { return Str(J::GetNode(nullptr, "a", true)); }, "none",
         "The jsondata is null"},
        {"null, not required", [] { return Str(J::GetNode(nullptr, "a", false)); }, "none", ""},
        {"empty key is the node", [&] { return Str(J::GetNode(n["list"], "", true)); }, "[1,2]",
         ""},
        {"any kind", [&] { return Str(J::GetNode(n, "list", true)); }, "[1,2]", ""},
        {"missing", [&] { return Str(J::GetNode(n, "x", true)); }, "none",
         "The jsondata dont have key:x"},
        {"missing, not required", [&] { return Str(J::GetNode(n, "x", false)); }, "none", ""},
    });
    // The addresses match, so the result points into the node passed in and is not a copy. It is
    // good only as long as that node lives and is not changed.
    EXPECT_EQ(J::GetNode(n, "list", true), &n["list"]);
}

// GetBool() does not treat 7 as true: it returns the fallback, whichever that is. GetLong() has no
// fallback and fails with 0; it takes the 32-bit 7 as well as 5000000000, but refuses 0.5 instead
// of cutting it to a whole number.
TEST(JsonExtentionTest, GetBoolAndGetLong) {
    const Json& n = Node();
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    RunCases({
        {"bool null", [&] { return b(J::GetBool(nullptr, "a", true, true)); }, "true",
         "The jsondata is null"},
        {"bool empty key", [&] { return b(J::GetBool(n["flag"], "", true, false)); }, "true", ""},
        {"bool present", [&] { return b(J::GetBool(n, "flag", true, false)); }, "true", ""},
        {"bool missing", [&] { return b(J::GetBool(n, "x", true, true)); }, "true",
         "The jsondata dont have key:x"},
        {"bool wrong kind", [&] { return b(J::GetBool(n, "seven", true, false)); }, "false",
         "The jsondata is not bool:seven"},
        {"bool wrong kind, not required", [&] { return b(J::GetBool(n, "seven", false, true)); },
         "true", ""},
        {"long null", [] { return std::to_string(J::GetLong(nullptr, "a", true)); }, "0",
         "The jsondata is null"},
        {"long empty key", [&] { return std::to_string(J::GetLong(n["big"], "", true)); },
         "5000000000", ""},
        {"long 64-bit", [&] { return std::to_string(J::GetLong(n, "big", true)); }, "5000000000",
         ""},
        {"long from int", [&] { return std::to_string(J::GetLong(n, "seven", true)); }, "7", ""},
        {"long missing", [&] { return std::to_string(J::GetLong(n, "x", true)); }, "0",
         "The jsondata dont have key:x"},
        {"long from a double", [&] { return std::to_string(J::GetLong(n, "half", true)); }, "0",
         "The jsondata is not long:half"},
        {"long wrong kind, not required",
         [&] { return std::to_string(J::GetLong(n, "text", false)); }, "0", ""},
    });
}

// GetFloat() has neither a switch for the warning nor a fallback, so a failure gives 0 and is
// logged. It accepts ints as well as fractions. ContainsKey() asks for presence and not for a
// value, so a member holding null counts, and an array quietly answers false.
TEST(JsonExtentionTest, GetFloatAlwaysWarnsAndContainsKey) {
    const Json& n = Node();
    // The expected side goes through the same conversion, so 0.5 becomes "0.500000" on both sides.
    auto f = [](float v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    RunCases({
        {"float null", [&] { return f(J::GetFloat(nullptr, "a")); }, f(0), "The jsondata is null"},
        {"float empty key", [&] { return f(J::GetFloat(n["half"], "")); }, f(0.5f), ""},
        {"float double", [&] { return f(J::GetFloat(n, "half")); }, f(0.5f), ""},
        {"float int", [&] { return f(J::GetFloat(n, "seven")); }, f(7), ""},
        {"float missing", [&] { return f(J::GetFloat(n, "x")); }, f(0),
         "The jsondata dont have key:x"},
        {"float text", [&] { return f(J::GetFloat(n, "text")); }, f(0),
         "The jsondata is not double:text"},
        {"contains null", [&] { return b(J::ContainsKey(nullptr, "a")); }, "false",
         "The jsondata is null"},
        {"contains present", [&] { return b(J::ContainsKey(n, "nothing")); }, "true", ""},
        {"contains missing", [&] { return b(J::ContainsKey(n, "x")); }, "false", ""},
        {"contains on an array", [&] { return b(J::ContainsKey(n["list"], "0")); }, "false", ""},
    });
}

}  // namespace
