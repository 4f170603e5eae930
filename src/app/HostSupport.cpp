// What a host application has besides the frames: the version, the log
// callback, the command line's meaning under a host and the automation
// driver's commands. Nothing may leave the C entry points as an exception:
// the caller is C.
#include "app/HostSupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "pairlink/host.h"

namespace {

using engine::Console;

// The receiver hands the kind to the host's callback as a plain int, so both enumerations must
// keep the same numbers; a change on one side stops the build here instead of mislabelling lines.
static_assert(static_cast<int>(Console::Kind::INFO) == PAIRLINK_LOG_INFO &&
              static_cast<int>(Console::Kind::WARNING) == PAIRLINK_LOG_WARNING &&
              static_cast<int>(Console::Kind::ERROR) == PAIRLINK_LOG_ERROR &&
              static_cast<int>(Console::Kind::OUTPUT) == PAIRLINK_LOG_OUTPUT);

struct HostLog {
    pairlink_host_log_fn log = nullptr;
    void* userData = nullptr;
};

// Built on first use, so a line logged early still finds it.
HostLog& TheHostLog() {
    static HostLog log;
    return log;
}

// Without a callback every line goes to standard error, with its level.
void ToStandardError(Console::Kind kind, std::string_view line) {
    // The view need not end in a null, so the length goes along as the precision of "%.*s", which
    // takes an int.
    const int size = static_cast<int>(line.size());
    switch (kind) {
        case Console::Kind::INFO:
            std::fprintf(stderr, "[info] %.*s\n", size, line.data());
            break;
        case Console::Kind::WARNING:
            std::fprintf(stderr, "[warning] %.*s\n", size, line.data());
            break;
        case Console::Kind::ERROR:
            std::fprintf(stderr, "[error] %.*s\n", size, line.data());
            break;
        case Console::Kind::OUTPUT:
            std::fprintf(stderr, "%.*s\n", size, line.data());
            break;
    }
}

// An option that works in the program but not under a host.
struct Refusal {
    const char* option;
    const char* reason;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    bool (*given)(const engine::AppOptions&, const GameOptions&);
};

// Checked from the top, and the first match is the only one reported: with both --record and
// --replay given, the message names --record.
const Refusal REFUSALS[] = {
    {"--frames", "the host runs the frames",
     [](const engine::AppOptions& o, const GameOptions& g) {
         // A report without --frames runs until the level ends (INT_MAX).
         return o.frames >= 0 && !(g.autoplayReport && o.frames == INT_MAX);
     }},
    {"--script -", "standard input belongs to the host; give a file",
     [](const engine::AppOptions& o, const GameOptions&) { return o.script == "-"; }},
    {"--record", "a host's input and frames are its own to keep",
     [](const engine::AppOptions& o, const GameOptions&) { return !o.record.empty(); }},
    {"--replay", "a replay runs the program's own frames and input",
     [](const engine::AppOptions& o, const GameOptions&) { return !o.replay.empty(); }},
    {"--check-levels", "the level check runs copies of the program itself",
     [](const engine::AppOptions&, const GameOptions& g) { return g.check.enabled; }},
};

// The loaded flag is kept apart from the lines because an empty script still counts as loaded: its
// first frame then ends the run instead of handing the frames to the host.
struct ScriptState {
    bool loaded = false;
    std::vector<std::string> lines;
    size_t next = 0;
};

ScriptState& Script() {
    static ScriptState script;
    return script;
}

// A count and not a flag, so that the end of an inner mark does not clear an outer one.
int& BusyDepth() {
    static int depth = 0;
    return depth;
}

std::string& LastReply() {
    static std::string reply;
    return reply;
}

// Answers the full length without the terminator, however much was copied, so a result of capacity
// or more means the text was cut. With 10 bytes of text and a capacity of 8, 7 bytes and the
// terminator are written and 10 is returned; 11 would hold it all. A null buffer or zero capacity
// only measures.
size_t WriteAnswer(const std::string& text, char* buffer, size_t capacity) {
    if (buffer && capacity > 0) {
        const size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

}  // namespace

void UseHostConsole() {
    // Set once: the receiver reads the host's callback at each line, so that
    // a callback that changes it while it runs changes nothing under its feet.
    if (Console::HasReceiver()) return;
    Console::SetReceiver([](Console::Kind kind, std::string_view line) {
        const HostLog& host = TheHostLog();
        if (!host.log) return ToStandardError(kind, line);
        // The copy supplies the terminating null a C callback needs; its pointer is good only
        // until the callback returns.
        const std::string text(line);
        host.log(host.userData, static_cast<int>(kind), text.c_str());
    });
}

// The options are judged before the script is touched, so a refused command line opens no file and
// leaves the caller's lines as they were.
int CheckHostOptions(const engine::AppOptions& options, const GameOptions& game,
                     std::vector<std::string>& script) {
    for (const Refusal& refusal : REFUSALS) {
        if (!refusal.given(options, game)) continue;
        Console::Err(std::string("pairlink: ") + refusal.option +
                     " cannot be used under a host: " + refusal.reason + "\n");
        return 2;
    }
    script.clear();
    if (options.script.empty()) return 0;
    std::ifstream in(options.script);
    if (!in) {
        Console::Err("Script could not be opened: " + options.script + "\n");
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        // A file with CRLF line ends leaves the carriage return behind. Blank lines are kept, and
        // each takes a frame like any other.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        script.push_back(line);
    }
    return 0;
}

void HostScript::Load(std::vector<std::string> lines) {
    Script() = ScriptState{true, std::move(lines), 0};
}

bool HostScript::Loaded() {
    return Script().loaded;
}

bool HostScript::Next() {
    ScriptState& script = Script();
    // Running out of lines ends the run through the false answer alone, without asking the loop to
    // quit.
    if (script.next >= script.lines.size()) return false;
    bool quit = false;
    const engine::Json reply = engine::Automation::Execute(script.lines[script.next++], quit);
    Console::Out(engine::WriteJson(reply) + "\n");
    // The loop's own request is what gets tested below, so a quit raised in another way while the
    // command ran ends the script too. The reply is already printed by then.
    if (quit) engine::Loop::Quit();
    return !engine::Loop::QuitRequested();
}

void HostScript::Clear() {
    Script() = ScriptState{};
}

HostBusy::HostBusy() {
    ++BusyDepth();
}

HostBusy::~HostBusy() {
    --BusyDepth();
}

bool HostBusy::Inside() {
    return BusyDepth() > 0;
}

extern "C" {

const char* pairlink_host_version(void) {
    return PAIRLINK_VERSION;
}

void pairlink_host_set_log(pairlink_host_log_fn log, void* user_data) {
    // Stored before the receiver is installed, so the first line it gets already goes to this
    // callback. A null callback sends later lines back to standard error.
    TheHostLog() = HostLog{log, user_data};
    try {
        UseHostConsole();
    } catch (...) {
    }
}

// Refusals are replies as well: they replace the last reply and come back through the same buffer.
size_t pairlink_host_command(const char* line, char* buffer, size_t capacity) {
    try {
        engine::Json reply;
        if (!line)
            reply = engine::Automation::Fail("no command");
        else if (!HostGameRunning())
            reply = engine::Automation::Fail("the game is not running");
        else if (HostBusy::Inside())
            reply = engine::Automation::Fail("a command cannot run inside a frame or a command");
        else {
            // Lives only as long as this block, so the mark is lifted even when the command
            // throws.
            HostBusy busy;
            bool quit = false;
            reply = engine::Automation::Execute(line, quit);
            // This only requests the end: the next host frame answers 0, and the host still has to
            // call the stop.
            if (quit) engine::Loop::Quit();
        }
        LastReply() = engine::WriteJson(reply);
    } catch (...) {
        LastReply() = R"({"ok":false,"error":"the command failed"})";
    }
    return WriteAnswer(LastReply(), buffer, capacity);
}

// Lets a host whose buffer was too small fetch the whole reply without running the command twice.
// Before any command the reply is empty and the length 0.
size_t pairlink_host_last_reply(char* buffer, size_t capacity) {
    return WriteAnswer(LastReply(), buffer, capacity);
}

}  // extern "C"
