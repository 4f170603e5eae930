/*
 * Builds one recorded run in memory, writes it as text, and checks that the replay reader returns
 * the same values and refuses the text once it has been altered. These tests share one route:
 * WindowRun makes the data, Text turns it into lines, Lines and Join let a test edit a single
 * line, and Read parses the result. The last test goes through the running engine instead. It
 * records injected pointer input to a temporary file, resets time and input, loads that file and
 * compares the presses seen during playback with those seen while recording.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Input.h"
#include "engine/Replay.h"
#include "engine/ReplayFile.h"
#include "engine/Screen.h"

namespace {

using engine::ReplayEntry;
using engine::ReplayFile;
using Kind = ReplayEntry::Kind;

// WindowRun writes this into the header and Read expects it, so the two agree unless a test passes
// another version itself.
constexpr const char* VERSION = "1.2.3";

// Fields not set here keep the defaults of ReplayEntry. The damage table relies on one of them: it
// looks for "b":0 in the down entry, whose button is never assigned.
ReplayEntry Entry(int64_t frame, Kind kind) {
    ReplayEntry e;
    e.frame = frame;
    e.kind = kind;
    return e;
}

// A window run of three frames with one of every kind of input.
ReplayFile WindowRun() {
    ReplayFile file;
    file.version = VERSION;
    // Fits only an unsigned 64-bit number: the signed range ends near 9.2e18, so reading it as
    // int64_t would lose it.
    file.seed = 18'000'000'000'000'000'000ull;
    file.width = 540;
    file.height = 960;
    file.safeArea = engine::SafeAreaInsets{0, 80, 0, 40};
    file.window = true;
    // Doubles of this size are 128 apart, so a trip through one would turn the final 123 into 128.
    file.clock = 639'028'224'000'000'123;
    // Holds quotes, backslashes, a line break and a multi-byte character. The line break has to be
    // escaped when written, or it would split the header over two lines.
    file.store = std::string("{\"USER_SAVE\":\"{\\\"guide\\\":true}\"}\n\xe4\xb8\xad");
    file.game = {{"ads", ""}, {"demo", false}, {"level", 4}, {"autoplay", true}};
    for (int64_t f = 1; f <= 3; ++f) {
        ReplayEntry step = Entry(f, Kind::STEP);
        // Steps 1 and 3 differ only from the ninth decimal on (0.016666667667 and 0.016666669667),
        // so a writer that rounds would fail the exact comparison.
        step.dt = f == 2 ? 0.1 : 0.016666666666666666 + 1e-9 * static_cast<double>(f);
        step.wall = 166'667 + f;
        file.entries.push_back(step);
    }
    ReplayEntry size = Entry(1, Kind::SIZE);
    size.width = 600;
    size.height = 1000;
    // The order of the inserts matters. With the size entry in second place, position 3 below is
    // just after step 2. The list ends up as step 1, size, step 2, down, move, step 3, up, key
    // down, key up, call.
    file.entries.insert(file.entries.begin() + 1, size);
    ReplayEntry down = Entry(2, Kind::POINTER_DOWN);
    down.x = 270.25f;
    down.y = 0.1f;
    ReplayEntry move = Entry(2, Kind::POINTER_MOVE);
    move.button = 0;
    move.x = -3.5f;
    move.y = 1e5f;
    ReplayEntry up = Entry(3, Kind::POINTER_UP);
    up.button = 2;
    ReplayEntry keyDown = Entry(3, Kind::KEY_DOWN);
    keyDown.key = 27;
    ReplayEntry keyUp = Entry(3, Kind::KEY_UP);
    keyUp.key = 1073741882;
    ReplayEntry call = Entry(3, Kind::CALL);
    call.name = "OnJavaMassage";
    call.arg = "{\"type\":1}\n";
    file.entries.insert(file.entries.begin() + 3, {down, move});
    file.entries.insert(file.entries.end(), {up, keyDown, keyUp, call});
    file.frames = 3;
    file.endStore = engine::StoreFingerprint("bytes");
    return file;
}

std::string Text(const ReplayFile& file) {
    std::string text = engine::ReplayHeaderLine(file) + "\n";
    for (const ReplayEntry& e : file.entries) text += engine::ReplayEntryLine(e) + "\n";
    return text + engine::ReplayEndLine(file.frames, file.endStore) + "\n";
}

bool Read(const std::string& text, ReplayFile& out, std::string& error) {
    std::istringstream in(text);
    return engine::ReadReplay(in, VERSION, out, error);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Puts back the line break that getline drops, so an unedited text that ends in a line break
// survives Lines and Join unchanged.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackTheSame) {
    for (const bool window : {true, false}) {
        ReplayFile file = WindowRun();
        // The second pass leaves the optional values unset and drops the three steps, so seven
        // input entries remain and absence has to survive the round trip too.
        if (!window) {
            file.window = false;
            file.safeArea.reset();
            file.store.reset();
            file.endStore.clear();
            std::erase_if(file.entries, [](const ReplayEntry& e) { return e.kind == Kind::STEP; });
        }
        ReplayFile back;
        std::string error;
        ASSERT_TRUE(Read(Text(file), back, error)) << error;
        EXPECT_EQ(back.version, file.version);
        EXPECT_EQ(back.seed, file.seed);
        EXPECT_EQ(back.width, file.width);
        EXPECT_EQ(back.height, file.height);
        EXPECT_EQ(back.safeArea, file.safeArea);
        EXPECT_EQ(back.window, file.window);
        EXPECT_EQ(back.clock, file.clock);
        EXPECT_EQ(back.store, file.store);
        EXPECT_EQ(back.game, file.game);
        EXPECT_EQ(back.entries, file.entries);  // every step and pixel exactly
        EXPECT_EQ(back.frames, file.frames);
        EXPECT_EQ(back.endStore, file.endStore);
        // Line breaks of another system and blank lines change nothing.
        std::string crlf;
        // Reads into the object already filled above, so entries added to the old ones instead of
        // replacing them would fail the comparison.
        for (const std::string& line : Lines(Text(file))) crlf += line + "\r\n\n";
        ASSERT_TRUE(Read(crlf, back, error)) << error;
        EXPECT_EQ(back.entries, file.entries);
    }
}

TEST(ReplayFileTest, AnotherVersionOrFormatIsRefusedByName) {
    const std::string text = Text(WindowRun());
    ReplayFile out;
    std::string error;
    std::istringstream in(text);
    EXPECT_FALSE(engine::ReadReplay(in, "1.2.4", out, error));
    EXPECT_EQ(error, "line 1: recorded by PairLink 1.2.3; this is PairLink 1.2.4");

    std::vector<std::string> lines = Lines(text);
    // 10 is the length of "format":1 with its quotes, so the rest of the header stays as it was.
    lines[0].replace(lines[0].find("\"format\":1"), 10, "\"format\":2");
    EXPECT_FALSE(Read(Join(lines), out, error));
    EXPECT_EQ(error, "line 1: a replay of format 2; this program reads format 1");
}

TEST(ReplayFileTest, ADamagedFileIsRefusedWithTheLineAtFault) {
    const std::vector<std::string> good = Lines(Text(WindowRun()));
    ASSERT_EQ(good.size(), 12u);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> damage;
        const char* error;  // the start of the message
    };
    // Changes the first match only. The returned function keeps copies of its arguments because it
    // runs after this call has ended. If the text is not found, the assertion leaves just that
    // function, and the case goes on with undamaged lines.
    auto replaceIn = [](size_t line, std::string from, std::string to) {
        return [=](std::vector<std::string>& lines) {
            const size_t at = lines[line].find(from);
            ASSERT_NE(at, std::string::npos) << lines[line];
            lines[line].replace(at, from.size(), to);
        };
    };
    const Case cases[] = {
        {"empty", [](auto& lines) { lines.clear(); }, "the file is empty"},
        {"not JSON", [](auto& lines) { lines[0] = "PNG\x89"; }, "line 1: not a PairLink replay"},
        {"no header", [](auto& lines) { lines[0] = "{\"f\":1,\"t\":\"step\"}"; },
         "line 1: not a PairLink replay"},
        {"header member missing", replaceIn(0, "\"seed\":", "\"sead\":"),
         "line 1: the member \"seed\" is missing"},
        {"header member of the wrong kind", replaceIn(0, "\"window\":true", "\"window\":1"),
         "line 1: \"window\" must be true or false"},
        {"screen too small", replaceIn(0, "\"width\":540", "\"width\":2"),
         "line 1: \"width\" must be in range"},
        {"game options not an object", replaceIn(0, "\"game\":{", "\"game\":7,\"x\":{"),
         "line 1: \"game\" must be an object"},
        {"bad JSON in an entry", [](auto& lines) { lines[4].pop_back(); },
         "line 5: not valid JSON"},
        {"entry not an object", [](auto& lines) { lines[4] = "[1,2]"; },
         "line 5: not a JSON object"},
        {"unknown input", replaceIn(4, "\"down\"", "\"swipe\""),
         "line 5: no input is called \"swipe\""},
        {"entry member missing", replaceIn(4, "\"x\":", "\"z\":"),
         "line 5: the member \"x\" is missing"},
        {"button out of range", replaceIn(4, "\"b\":0", "\"b\":7"), "line 5: \"b\" must be"},
        {"frame zero", replaceIn(1, "\"f\":1", "\"f\":0"), "line 2: frames count from 1"},
        {"steps out of order", [](auto& lines) { std::swap(lines[3], lines[6]); },
         "line 4: the step of frame 3 follows the step of frame 1"},
        {"frame going back", replaceIn(7, "\"f\":3", "\"f\":1"),
         "line 8: frame 1 comes after frame 3"},
        {"a frame without its step", [](auto& lines) { lines.erase(lines.begin() + 3); },
         "line 4: input of frame 2 without the frame's step"},
        {"cut short", [](auto& lines) { lines.pop_back(); },
         "the replay is cut short: it has no end line"},
        {"cut in a line", [](auto& lines) { lines.back().resize(lines.back().size() / 2); },
         "line 12: not valid JSON"},
        {"end before the last step", replaceIn(11, "\"f\":3", "\"f\":4"),
         "line 12: the end at frame 4 follows the step of frame 3"},
        {"text after the end", [](auto& lines) { lines.push_back(lines[4]); },
         "line 13: text after the end line"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        c.damage(lines);
        ReplayFile out;
        std::string error;
        EXPECT_FALSE(Read(Join(lines), out, error)) << c.name;
        // rfind with position 0 tests whether the message starts with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

// A recording of made-up input played back: the game sees the same presses
// in the same frames, and the input that comes in meanwhile is ignored.
class ReplayRunTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Input::Install();
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("pairlink-replay-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        engine::Replay::Reset();
        engine::Input::Reset();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // Frames 1..6; the pointer goes down in frame 2 and up in frame 4.
    std::vector<std::string> Play(bool inject) {
        std::vector<std::string> seen;
        // Input is injected before the step, so it belongs to the frame that step runs. The loop
        // also ends early once a quit is requested, as happens when playback finishes.
        for (int frame = 1; frame <= 6 && !engine::Loop::QuitRequested(); ++frame) {
            if (inject && frame == 2) engine::Input::InjectPointerDown({10, 20});
            if (inject && frame == 4) engine::Input::InjectPointerUp({11, 21});
            engine::Loop::Step(1);
            if (engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonUp(0)) {
                const engine::Vector2 p = engine::Input::MousePosition();
                // Uses the engine's own frame count, giving strings such as "2 down 10" for a
                // press at x 10 in frame 2.
                seen.push_back(std::to_string(engine::Time::FrameCount()) +
                               (engine::Input::GetMouseButtonDown(0) ? " down " : " up ") +
                               std::to_string(static_cast<int>(p.x)));
            }
        }
        return seen;
    }
    std::filesystem::path dir;
};

TEST_F(ReplayRunTest, PlayedBackInputArrivesInItsFramesAndRealInputIsIgnored) {
    const std::string path = (dir / "run.replay").string();
    std::string error;
    engine::Replay::NoteStartStore(dir.string());
    ASSERT_TRUE(engine::Replay::BeginRecording(path, VERSION, false, error)) << error;
    const std::vector<std::string> recorded = Play(true);
    engine::Replay::End();
    engine::Replay::Reset();
    // Checked against fixed values first, so that an empty recording cannot match an equally empty
    // playback.
    ASSERT_EQ(recorded, (std::vector<std::string>{"2 down 10", "4 up 11"}));

    // The strings from Play contain the frame count, so counting has to start again for the two
    // runs to compare equal.
    engine::Time::Reset();
    engine::Input::Reset();
    ASSERT_TRUE(engine::Replay::Load(path, VERSION, error)) << error;
    EXPECT_EQ(engine::Replay::Loaded().frames, 6);
    EXPECT_EQ(engine::Replay::Loaded().width, engine::Screen::Width());
    ASSERT_TRUE(engine::Replay::WriteRecordedStore(dir.string(), error)) << error;
    engine::Replay::BeginPlaying();
    engine::Input::InjectPointerDown({99, 99});  // a finger on the screen meanwhile
    // Nothing is injected by Play this time, so the presses can come only from the file. The press
    // at 99 would show up as an extra or changed string if it got through.
    EXPECT_EQ(Play(false), recorded);
    EXPECT_TRUE(engine::Replay::Finished());
    EXPECT_TRUE(engine::Loop::QuitRequested());
    // While the quit flag is set, a loop like the one in Play ends before its first step.
    engine::Loop::ClearQuit();
    EXPECT_EQ(engine::Replay::End(), 0);  // no store before, none after

    EXPECT_FALSE(engine::Replay::Load(path, "0.0.1", error));
    EXPECT_NE(error.find("recorded by PairLink 1.2.3; this is PairLink 0.0.1"), std::string::npos)
        << error;
}

}  // namespace
