// The console's receiver: what the program prints and its log, line by line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace {

using engine::Console;

// The receiver holds a pointer to this object, so the object has to stay where it was built and
// must clear the receiver before its list of lines goes.
struct Received {
    std::vector<std::pair<Console::Kind, std::string>> lines;
    Received() {
        Console::SetReceiver([this](Console::Kind kind, std::string_view line) {
            // The text is copied out of the view, because nothing here keeps the characters behind
            // it alive after the call.
            lines.emplace_back(kind, std::string(line));
        });
    }
    // This body runs before the members are destroyed, so no line can reach a list that is gone.
    ~Received() { Console::SetReceiver(nullptr); }
};

TEST(ConsoleTest, TheReceiverGetsEveryLineWithItsKind) {
    struct Case {
        void (*write)();
        std::vector<std::pair<Console::Kind, std::string>> expected;
    };
    const Case cases[] = {
        {[] { Console::Out("usage: x\n  --a  one\n  --b  two\n"); },
         {{Console::Kind::OUTPUT, "usage: x"},
          {Console::Kind::OUTPUT, "  --a  one"},
          {Console::Kind::OUTPUT, "  --b  two"}}},
        {[] { Console::Out("no newline"); }, {{Console::Kind::OUTPUT, "no newline"}}},
        {[] { Console::Out("gap\n\nafter\n"); },
         {{Console::Kind::OUTPUT, "gap"},
          {Console::Kind::OUTPUT, ""},
          {Console::Kind::OUTPUT, "after"}}},
        {[] { Console::Err("pairlink: bad\nusage\n"); },
         {{Console::Kind::ERROR, "pairlink: bad"}, {Console::Kind::ERROR, "usage"}}},
        {[] { engine::Log::Info("an info line"); }, {{Console::Kind::INFO, "an info line"}}},
        {[] { engine::Log::Warning("a warning"); }, {{Console::Kind::WARNING, "a warning"}}},
        {[] { engine::Log::Error("an error"); }, {{Console::Kind::ERROR, "an error"}}},
    };
    for (const Case& c : cases) {
        // A new receiver for each case starts with an empty list. The last one cleared itself at
        // the end of its round, so cases can't see each other's lines.
        Received received;
        c.write();
        EXPECT_EQ(received.lines, c.expected);
    }
}

TEST(ConsoleTest, LogSinksStillSeeTheLinesAReceiverTakes) {
    Received received;
    engine::LogCapture capture;
    engine::Log::Warning("seen twice");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::WARNING, "seen twice"));
    // One warning gives one line here, although the capture saw it too.
    ASSERT_EQ(received.lines.size(), 1u);
    EXPECT_TRUE(Console::HasReceiver());
}

}  // namespace
