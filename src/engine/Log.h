#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { INFO, WARNING, ERROR };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
    LogLevel level = LogLevel::INFO;
    std::string text;
};

// The game's log: three levels, written to standard error. Sinks receive every
// line as well (the automation driver and the tests listen through them).
class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Standard error can be silenced (tests that expect many errors).
    static void SetEchoToStderr(bool echo);
    static bool EchoesToStderr();
};

// What the program prints besides its log: on standard output its --help and
// --version text, a script's replies and a report line; on standard error the
// plain messages of a start that cannot go on (a bad command line). A receiver
// may take every log line and every one of these lines instead of the
// standard streams (a host application that embeds the game).
class Console {
  public:
    enum class Kind { INFO, WARNING, ERROR, OUTPUT };
    // One line without its newline: a log line of its level, a line of
    // standard error (ERROR) or of standard output (OUTPUT).
    using Receiver = std::function<void(Kind kind, std::string_view line)>;

    // Standard output, or the receiver line by line.
    static void Out(std::string_view text);
    // Standard error, or the receiver line by line as errors.
    static void Err(std::string_view text);
    // Belongs to the process, not to one run of the engine: it stays across
    // engine starts and stops. An empty receiver goes back to the streams.
    static void SetReceiver(Receiver receiver);
    static bool HasReceiver();
};

// Collects every line written while it lives; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    // True when some line of the level contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines.clear(); }

  private:
    std::vector<LogLine> lines;
    int engineStart = 0;  // the engine whose log it listens to
    int sinkId = 0;
};

}  // namespace engine
