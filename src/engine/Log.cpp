#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echo = true;
};
LogState& State() {
    return EngineContext::Get<LogState>(EngineContext::Part::LOG);
}

// A log line keeps its level on the way to the receiver.
static_assert(static_cast<int>(LogLevel::INFO) == static_cast<int>(Console::Kind::INFO) &&
              static_cast<int>(LogLevel::WARNING) == static_cast<int>(Console::Kind::WARNING) &&
              static_cast<int>(LogLevel::ERROR) == static_cast<int>(Console::Kind::ERROR));

Console::Receiver& TheReceiver() {
    static Console::Receiver receiver;
    return receiver;
}

// Hands text to the receiver one line at a time; a last newline ends the
// last line rather than starting an empty one.
void ToReceiver(Console::Kind kind, std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        TheReceiver()(kind, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}
}  // namespace

namespace detail {
EngineContext::PartState LogPart() {
    return EngineContext::Make<LogState>();
}
}  // namespace detail

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::INFO:
            return "info";
        case LogLevel::WARNING:
            return "warning";
        case LogLevel::ERROR:
            return "error";
    }
    return "info";
}

void Log::Info(std::string_view text) {
    Write(LogLevel::INFO, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::WARNING, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::ERROR, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    if (state.echo && TheReceiver()) {
        TheReceiver()(static_cast<Console::Kind>(level), text);
    } else if (state.echo) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    if (state.sinks.empty()) return;
    LogLine line{level, std::string(text)};
    // A sink may add or remove sinks; walk a copy.
    auto sinks = state.sinks;
    for (auto& [id, sink] : sinks) sink(line);
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    int id = state.nextId++;
    state.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    State().sinks.erase(id);
}

bool Log::EchoesToStderr() {
    return State().echo;
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

void Console::Out(std::string_view text) {
    if (TheReceiver()) return ToReceiver(Kind::OUTPUT, text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void Console::Err(std::string_view text) {
    if (TheReceiver()) return ToReceiver(Kind::ERROR, text);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Console::SetReceiver(Receiver receiver) {
    TheReceiver() = std::move(receiver);
}

bool Console::HasReceiver() {
    return static_cast<bool>(TheReceiver());
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](const LogLine& line) { lines.push_back(line); });
    engineStart = EngineContext::Starts();
}

LogCapture::~LogCapture() {
    // A capture may outlive the engine it listened to; it starts none to leave.
    auto* state = EngineContext::Find<LogState>(EngineContext::Part::LOG);
    if (state && engineStart == EngineContext::Starts()) state->sinks.erase(sinkId);
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : lines)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& line : lines)
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& line : lines)
        if (line.level == level) ++n;
    return n;
}

}  // namespace engine

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build knows the one leak that is not ours (fontconfig keeps
// pieces of its parsed configuration for the whole process), so that a run of
// the program or of a host that embeds the game ends cleanly. It lives in the
// log's unit because every program on the engine links it. Full stack
// unwinding at every allocation is not asked for here: a software OpenGL
// driver allocates while it registers the frames of its generated code, and
// the full unwinder waits for that very registration, so a window would hang
// at its first frame. The tests ask for full stacks themselves (ASAN_OPTIONS),
// and with them the suppression names fontconfig's own function, so that a
// leak of ours that merely passes through fontconfig is still reported; with
// the short stacks of a bare run it names the library.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options && std::strstr(options, "fast_unwind_on_malloc=0"))
        return "leak:FcInitLoadConfigAndFonts\n";
    return "leak:FcInitLoadConfigAndFonts\nleak:libfontconfig.so\n";
}
#endif
