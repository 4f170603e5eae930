/*
 * Checks how JSON text, Json values and record structs turn into one another. Text is parsed into
 * a Json, which is then read into the fields a struct names in PL_RECORD; ToJson() and WriteJson()
 * lead back, and the string helpers join the two steps. Two sorts of failure are kept apart. Text
 * that does not parse returns false and leaves the target as it was, while a member of the wrong
 * kind keeps its value, logs a warning and lets the rest load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"

namespace {

using engine::FromJson;
using engine::Json;
using engine::JsonKind;
using engine::KindOf;
using engine::LogCapture;
using engine::LogLevel;
using engine::ParseJson;
using engine::ToJson;
using engine::WriteJson;

struct LevelSize {
    int row = 0;
    int col = 0;
    PL_RECORD(row, col)
};

// Several defaults are not zero, such as count 7, speed 1.5 and list {1, 2}, so a default that was
// kept can be told from a field that was cleared.
struct Everything {
    bool flag = false;
    int count = 7;
    std::int64_t big = 0;
    float speed = 1.5f;
    double ratio = 0.25;
    std::string name = "none";
    std::vector<int> list = {1, 2};
    LevelSize size;
    std::vector<LevelSize> sizes;
    std::vector<std::vector<int>> grid;
    Json extra;
    PL_RECORD(flag, count, big, speed, ratio, name, list, size, sizes, grid, extra)
};

// Fields declared out of alphabetical order, to show the output follows the
// declaration and not the names.
struct Ordered {
    int zeta = 1;
    std::string alpha = "a";
    bool middle = true;
    PL_RECORD(zeta, alpha, middle)
};

// Both members hold 300, so only the type of the field can explain a different number kind in the
// output.
struct Mixed {
    float f = 300.0f;
    int i = 300;
    PL_RECORD(f, i)
};

struct Tip {
    std::string text;
    std::vector<std::string> lines;
    PL_RECORD(text, lines)
};

class JsonTest : public ::testing::Test {
  protected:
    // The echo is a global switch. Turning it back on in TearDown() works after a failed ASSERT
    // too, since that still runs.
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
};

// For text that must be good. A failure is recorded but does not stop the caller, which then goes
// on with a default Json.
Json Parse(std::string_view text) {
    Json j;
    std::string error;
    EXPECT_TRUE(ParseJson(text, j, &error)) << text << ": " << error;
    return j;
}

TEST_F(JsonTest, KindOfTellsNumberWidthsApart) {
    struct Case {
        const char* text;
        JsonKind kind;
    };
    // Whole numbers are sorted by value: 2147483647 is the last INT32 and 2147483648 the first
    // INT64. 18446744073709551615 no longer fits a signed 64-bit number and becomes FLOAT. A point
    // or an exponent means FLOAT even when the value is whole, as in 3.0 and 1e3.
    const Case cases[] = {
        {"1", JsonKind::INT32},
        {"0", JsonKind::INT32},
        {"-2147483648", JsonKind::INT32},
        {"2147483647", JsonKind::INT32},
        {"2147483648", JsonKind::INT64},
        {"-2147483649", JsonKind::INT64},
        {"9223372036854775807", JsonKind::INT64},
        {"-9223372036854775808", JsonKind::INT64},
        {"18446744073709551615", JsonKind::FLOAT},
        {"1.0", JsonKind::FLOAT},
        {"3.0", JsonKind::FLOAT},
        {"1e3", JsonKind::FLOAT},
        {"-0.5", JsonKind::FLOAT},
        {"true", JsonKind::BOOLEAN},
        {"false", JsonKind::BOOLEAN},
        {"\"s\"", JsonKind::STRING},
        {"[]", JsonKind::ARRAY},
        {"{}", JsonKind::OBJECT},
        {"null", JsonKind::NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOf(Parse(c.text)), c.kind)
            << c.text << " gave " << engine::JsonKindName(KindOf(Parse(c.text)));
    }
}

TEST_F(JsonTest, MalformedTextFailsWithMessageAndLeavesTargetAlone) {
    // Besides cut-off text, this covers extra text after a complete value, a comment, and a byte
    // that is not valid UTF-8.
    const char* bad[] = {"", "{", "{\"a\":}", "[1,]", "tru", "{\"a\":1} x", "// c\n1", "\"\xff\""};
    for (const char* text : bad) {
        // Holds a member beforehand, so clearing or partly filling the target before the failure
        // would show.
        Json j = {{"kept", 1}};
        std::string error;
        EXPECT_FALSE(ParseJson(text, j, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(j, (Json{{"kept", 1}})) << text;
    }
    Json j;
    EXPECT_FALSE(ParseJson("[", j));  // no error string wanted
}

// Nesting up to the bound reads; one level more is refused before it is read,
// whatever kind of bracket and however many strings hold brackets of their own.
TEST_F(JsonTest, NestingPastTheBoundIsRefused) {
    // Gives depth opening brackets, then inner, then as many closing ones: depth 2 with '[' and
    // ']' and an empty inner makes [[]].
    auto nested = [](int depth, char open, char close, const std::string& inner) {
        return std::string(static_cast<size_t>(depth), open) + inner +
               std::string(static_cast<size_t>(depth), close);
    };
    struct Case {
        std::string text;
        bool reads;
    };
    const std::string deepArray = nested(engine::MAX_JSON_DEPTH, '[', ']', "");
    std::string deepObject;
    // Goes one level past the bound, with each object sitting in member "a" of the one around it.
    for (int i = 0; i < engine::MAX_JSON_DEPTH + 1; ++i) deepObject += "{\"a\":";
    deepObject += "1" + std::string(engine::MAX_JSON_DEPTH + 1, '}');
    // The last row has 4000 opening brackets yet nests one level deep. Its escaped quote must not
    // end the string, or the 2000 braces after it would be counted as nesting.
    const std::vector<Case> cases = {
        {deepArray, true},
        {nested(engine::MAX_JSON_DEPTH + 1, '[', ']', ""), false},
        {deepObject, false},
        {nested(100000, '[', ']', ""), false},
        // Brackets inside strings, escaped quotes included, are text.
        {"[\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"]", true},
    };
    for (const Case& c : cases) {
        Json j = {{"kept", 1}};
        std::string error;
        EXPECT_EQ(ParseJson(c.text, j, &error), c.reads) << c.text.substr(0, 40);
        if (!c.reads) {
            EXPECT_NE(error.find("nested deeper than 512 levels"), std::string::npos) << error;
            EXPECT_EQ(j, (Json{{"kept", 1}}));
        }
    }
    Json j;
    ASSERT_TRUE(ParseJson(deepArray, j));
    // Writing has to manage the full depth as well, not just reading.
    EXPECT_EQ(WriteJson(j), deepArray);
}

TEST_F(JsonTest, WritesCompactTextWithUtf8AsIs) {
    Json j = Parse(R"({ "b" : [1, 2.5, true, null], "a" : "中文 é", "n" : {"x" : -3} })");
    // "b" stays ahead of "a", so members keep the order of the text and are not sorted.
    EXPECT_EQ(WriteJson(j), R"({"b":[1,2.5,true,null],"a":"中文 é","n":{"x":-3}})");
}

TEST_F(JsonTest, RecordOutputFollowsDeclarationOrder) {
    Ordered o;
    EXPECT_EQ(engine::ToJsonString(o), R"({"zeta":1,"alpha":"a","middle":true})");
}

TEST_F(JsonTest, RecordRoundTripsEveryFieldType) {
    Everything e;
    e.flag = true;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and
    // putting a minus in front would give a wider type.
    e.count = -2147483647 - 1;
    // Passing through a double would turn it into 9007199254740992.
    e.big = 9007199254740993LL;  // not representable as a double
    // Must come out as 0.1; widened to a double and printed in full it would be
    // 0.10000000149011612.
    e.speed = 0.1f;
    e.ratio = 1.0 / 3.0;
    e.name = "关卡 \"一\"\n";
    e.list = {};
    e.size = {3, 4};
    e.sizes = {{1, 2}, {5, 6}};
    e.grid = {{-1, 0}, {}, {7}};
    e.extra = Parse(R"({"free":[1,"two",null]})");

    std::string text = engine::ToJsonString(e);
    EXPECT_EQ(text, R"({"flag":true,"count":-2147483648,"big":9007199254740993,"speed":0.1,)"
                    R"("ratio":0.3333333333333333,"name":"关卡 \"一\"\n","list":[],)"
                    R"("size":{"row":3,"col":4},"sizes":[{"row":1,"col":2},{"row":5,"col":6}],)"
                    R"("grid":[[-1,0],[],[7]],"extra":{"free":[1,"two",null]}})");

    Everything back;
    // Filled first, so the empty list in the text has to replace these entries rather than be
    // skipped or added to them.
    back.list = {9, 9, 9};
    ASSERT_TRUE(engine::FromJsonString(text, back));
    EXPECT_EQ(back.flag, e.flag);
    EXPECT_EQ(back.count, e.count);
    EXPECT_EQ(back.big, e.big);
    EXPECT_EQ(back.speed, e.speed);
    EXPECT_EQ(back.ratio, e.ratio);
    EXPECT_EQ(back.name, e.name);
    EXPECT_TRUE(back.list.empty());
    EXPECT_EQ(back.size.row, 3);
    EXPECT_EQ(back.size.col, 4);
    ASSERT_EQ(back.sizes.size(), 2u);
    EXPECT_EQ(back.sizes[1].col, 6);
    EXPECT_EQ(back.grid, e.grid);
    EXPECT_EQ(back.extra, e.extra);
}

TEST_F(JsonTest, WholeFloatsAreWrittenAsNumbersAndIntsAsIntegers) {
    Json j = ToJson(Mixed{});
    EXPECT_EQ(KindOf(j["f"]), JsonKind::FLOAT);
    EXPECT_EQ(KindOf(j["i"]), JsonKind::INT32);
    // An integer in the text is fine for a float field.
    Mixed m = FromJson<Mixed>(Parse(R"({"f":2,"i":5})"));
    EXPECT_EQ(m.f, 2.0f);
    EXPECT_EQ(m.i, 5);
}

TEST_F(JsonTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    LogCapture log;
    // Members may be absent or unknown at either level without a warning. Inside size, col is
    // read, row keeps its 0 and depth is dropped.
    Everything e = FromJson<Everything>(
        Parse(R"({"unknown":5,"count":3,"size":{"col":9,"depth":1},"other":{"x":[]}})"));
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.size.col, 9);
    EXPECT_EQ(e.size.row, 0);
    EXPECT_EQ(e.name, "none");
    EXPECT_EQ(e.speed, 1.5f);
    EXPECT_EQ(e.list, (std::vector<int>{1, 2}));
    EXPECT_TRUE(e.extra.is_null());
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
}

TEST_F(JsonTest, MistypedMembersKeepDefaultsWithWarning) {
    struct Case {
        const char* member;
        const char* value;
    };
    // Each value is of a kind its field cannot take.
    const Case cases[] = {
        {"flag", "1"},        {"count", "2147483648"}, {"count", "3.0"},        {"count", "\"3\""},
        {"big", "1.5"},       {"speed", "\"fast\""},   {"ratio", "true"},       {"name", "5"},
        {"name", "null"},     {"list", "{}"},          {"list", "[1,\"x\",3]"}, {"size", "[3,4]"},
        {"sizes", "[{}, 7]"}, {"grid", "[[1],2]"},
    };
    const Everything defaults;
    for (const Case& c : cases) {
        LogCapture log;
        // "extra" takes anything: it shows the rest of the record is still read.
        std::string text = std::string("{\"") + c.member + "\":" + c.value + ",\"extra\":1}";
        Everything e = FromJson<Everything>(Parse(text));
        EXPECT_TRUE(
            log.Contains(LogLevel::WARNING, std::string("Json field type mismatch: ") + c.member))
            << text;
        // The field is compared as a whole: [1,"x",3] must leave the default [1,2] and not a list
        // filled up to the bad entry.
        EXPECT_EQ(ToJson(e)[c.member], ToJson(defaults)[c.member]) << text;
        EXPECT_EQ(e.extra, Json(1)) << text;
    }
}

TEST_F(JsonTest, MistypedMemberOfNestedRecordKeepsItsSiblings) {
    LogCapture log;
    // A nested record is handled member by member, unlike a list: col is read although row is
    // refused, and the warning names row, not size.
    Everything e = FromJson<Everything>(Parse(R"({"size":{"row":"x","col":2}})"));
    EXPECT_EQ(e.size.row, 0);
    EXPECT_EQ(e.size.col, 2);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "Json field type mismatch: row"));
}

TEST_F(JsonTest, NonObjectForRecordKeepsItWhole) {
    LogCapture log;
    // 4 and 5 differ from the defaults of 0, so a reset record would not pass for an untouched
    // one.
    LevelSize s{4, 5};
    FromJson(Parse("[1,2]"), s);
    EXPECT_EQ(s.row, 4);
    EXPECT_EQ(s.col, 5);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 1);
}

TEST_F(JsonTest, FromJsonStringRejectsMalformedTextLeavingRecord) {
    LevelSize s{4, 5};
    // The text gives row a value before it breaks off, so row still being 4 shows that nothing is
    // stored until all of it has parsed.
    EXPECT_FALSE(engine::FromJsonString("{\"row\":1,", s));
    EXPECT_EQ(s.row, 4);
    EXPECT_EQ(s.col, 5);
    // Reading into a record that is already filled changes only the members present: row goes from
    // 4 to 1, and col keeps 5 instead of falling back to 0.
    EXPECT_TRUE(engine::FromJsonString("{\"row\":1}", s));
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.col, 5);
}

TEST_F(JsonTest, ChineseTextRoundTrips) {
    Tip tip{"金币不足，是否观看视频？", {"第一关", "😀"}};
    std::string written = engine::ToJsonString(tip);
    EXPECT_NE(written.find("金币不足，是否观看视频？"), std::string::npos);
    EXPECT_EQ(written.find("\\u"), std::string::npos);
    Tip back;
    ASSERT_TRUE(engine::FromJsonString(written, back));
    EXPECT_EQ(back.text, tip.text);
    EXPECT_EQ(back.lines, tip.lines);
    // Escaped input reads into the same text.
    ASSERT_TRUE(engine::FromJsonString(R"({"text":"\u91d1\u5e01"})", back));
    EXPECT_EQ(back.text, "金币");
}

TEST_F(JsonTest, FloatsRoundTripThroughShortestText) {
    // Includes the edges of the type: 16777217 has no float of its own and is stored as 16777216,
    // 3.4028235e38 is the largest finite float and 1.17549435e-38 the smallest normal one.
    const float values[] = {0.1f,          1.0f / 3.0f,     16777217.0f,
                            3.4028235e38f, 1.17549435e-38f, -2.5e-7f};
    for (float v : values) {
        std::string text = WriteJson(ToJson(v));
        Json j = Parse(text);
        // Compared without a tolerance, since the short text must still lead back to exactly the
        // same float.
        EXPECT_EQ(FromJson<float>(j), v) << text;
    }
    EXPECT_EQ(WriteJson(ToJson(0.1f)), "0.1");
}

}  // namespace
