#include "engine/Log.h"

#include <cstdio>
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
    if (state.echo) {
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

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](const LogLine& line) { lines.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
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
