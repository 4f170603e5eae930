#include "app/LevelChecker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/Config.h"
#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Set from the signal handler when the check is interrupted (Ctrl-C); every
// child still running is then killed.
std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
    interrupted.store(true);
}

// More standard output than this is drained but not kept.
constexpr size_t OUTPUT_LIMIT = 256 * 1024;
// The longest piece of a child's text quoted in a note.
constexpr size_t QUOTE_LIMIT = 100;

std::string Quote(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (text.size() > QUOTE_LIMIT) text = text.substr(0, QUOTE_LIMIT) + "...";
    return "\"" + text + "\"";
}

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The last line a child wrote to its log, for a note about a run that failed.
std::string LastLogLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - 4096);
    in.seekg(from);
    std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines = NonEmptyLines(tail);
    // After a refused command line the usage follows the reason; the reason tells more.
    while (lines.size() > 1 && lines.back().rfind("usage:", 0) == 0) lines.pop_back();
    return lines.empty() ? "" : lines.back();
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A member of the answer of the given kind; false with the reason when it is missing or not.
bool ReadBool(const engine::Json& j, const char* key, bool& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) {
        error = std::string("\"") + key + "\" is not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadInt(const engine::Json& j, const char* key, int& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX) {
        error = std::string("\"") + key + "\" is not a whole number";
        return false;
    }
    out = it->get<int>();
    return true;
}

bool ReadNumber(const engine::Json& j, const char* key, double& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string("\"") + key + "\" is not a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

void AddNote(std::string& notes, const std::string& note) {
    if (!notes.empty()) notes += "; ";
    notes += note;
}

// True when the last whole line of the output is an answer for the level.
bool AnswersLevel(const std::string& out, int level) {
    const std::vector<std::string> lines = NonEmptyLines(out.substr(0, out.rfind('\n') + 1));
    CheckRun probe;
    std::string error;
    return !lines.empty() && ParseRunAnswer(lines.back(), level, probe, error);
}

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Kills the child's whole process group (it leads its own).
void KillChild(pid_t pid) {
    ::kill(-pid, SIGKILL);
}

std::string Pad(const std::string& text, size_t width, bool right) {
    // Count characters, not bytes, so that the columns line up.
    size_t length = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++length;
    if (length >= width) return text;
    const std::string fill(width - length, ' ');
    return right ? fill + text : text + fill;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string BoardText(const CheckedLevel& level) {
    return std::to_string(level.rows) + "x" + std::to_string(level.cols);
}

std::string DefusedText(const LevelVerdict& v) {
    if (v.bombPlays == 0) return "-";
    return std::to_string(v.bombsDefused) + "/" + std::to_string(v.bombPlays);
}

std::string FlagText(const LevelVerdict& v) {
    return v.flagged ? "too hard" : "";
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (out) out.flush();
    if (!out) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the level table

std::vector<CheckedLevel> ReadLevelTable() {
    const Config* config = Config::Instance();
    std::vector<CheckedLevel> levels;
    const std::vector<LevelConfig> rows = config->GetLevelConfig();
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelConfig& row = rows[i];
        const LevelSize size = config->GetLevelSizeConfigById(row.size);
        CheckedLevel level;
        level.level = static_cast<int>(i) + 1;
        level.size = row.size;
        level.rows = size.row;
        level.cols = size.col;
        level.moveType = row.moveType;
        level.haveBomb = row.haveBomb;
        level.timeLimit = row.time;
        levels.push_back(level);
    }
    return levels;
}

std::vector<uint64_t> RunSeeds(std::optional<uint64_t> seed, int runs) {
    std::vector<uint64_t> seeds;
    const uint64_t first = seed.value_or(1);
    for (int i = 0; i < runs; ++i) seeds.push_back(first + static_cast<uint64_t>(i));
    return seeds;
}

std::string SlideRuleName(int moveType) {
    switch (moveType) {
        case 0:
            return "none";
        case 1:
            return "down";
        case 2:
            return "left";
        case 3:
            return "up";
        case 4:
            return "right";
        case 5:
            return "rotate";
        default:
            return "none (" + std::to_string(moveType) + ")";
    }
}

// ---------------------------------------------------------------- one child

ChildCommand DefaultChildCommand(const engine::AppOptions& options) {
    ChildCommand command;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    command.program = ec ? "/proc/self/exe" : self.string();
    if (!options.assets.empty()) {
        command.args.push_back("--assets");
        command.args.push_back(options.assets);
    }
    if (!options.font.empty()) {
        command.args.push_back("--font");
        command.args.push_back(options.font);
    }
    return command;
}

std::vector<std::string> ChildRunArgs(const CheckJob& job, const std::string& dataDir) {
    std::vector<std::string> args = {"--headless",
                                     "--autoplay",
                                     "--autoplay-report",
                                     "--level",
                                     std::to_string(job.level),
                                     "--seed",
                                     std::to_string(job.seed),
                                     "--data-dir",
                                     dataDir};
    if (job.frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(job.frames));
    }
    // The bot pauses between its actions as a careful player would, so the
    // time it uses says something about how hard the level is.
    args.push_back("--autoplay-delay");
    args.push_back(CHECK_PACE);
    return args;
}

bool ParseRunAnswer(const std::string& line, int level, CheckRun& run, std::string& error) {
    engine::Json j;
    if (!engine::ParseJson(line, j) || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    CheckRun read = run;
    int answeredLevel = 0;
    if (!ReadInt(j, "level", answeredLevel, error) || !ReadBool(j, "won", read.won, error) ||
        !ReadBool(j, "lost", read.lost, error) ||
        !ReadNumber(j, "secondsUsed", read.secondsUsed, error) ||
        !ReadInt(j, "timeLimit", read.timeLimit, error) || !ReadInt(j, "rows", read.rows, error) ||
        !ReadInt(j, "cols", read.cols, error) || !ReadInt(j, "moveType", read.moveType, error) ||
        !ReadBool(j, "haveBomb", read.haveBomb, error) ||
        !ReadInt(j, "reshuffles", read.reshuffles, error) ||
        !ReadInt(j, "frames", read.frames, error))
        return false;
    auto size = j.find("size");
    if (size == j.end() || !size->is_string()) {
        error = "\"size\" is not a text";
        return false;
    }
    read.size = size->get<std::string>();
    auto bomb = j.find("bombDefused");
    if (bomb == j.end() || !(bomb->is_null() || bomb->is_boolean())) {
        error = "\"bombDefused\" is not true, false or null";
        return false;
    }
    read.bombDefused =
        bomb->is_null() ? std::optional<bool>() : std::optional<bool>(bomb->get<bool>());
    if (answeredLevel != level) {
        error = "it answers for level " + std::to_string(answeredLevel);
        return false;
    }
    if (read.won && read.lost) {
        error = "it says won and lost";
        return false;
    }
    if (read.secondsUsed < 0 || read.reshuffles < 0) {
        error = "it counts below zero";
        return false;
    }
    read.answered = true;
    run = read;
    return true;
}

CheckRun RunChild(const ChildCommand& command, const CheckJob& job, double timeoutSeconds,
                  double graceSeconds) {
    CheckRun run;
    run.level = job.level;
    run.run = job.run;
    run.seed = job.seed;

    std::string pattern = (fs::temp_directory_path() / "pairlink-check-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        AddNote(run.note, std::string("no temporary data directory: ") + ErrorText(errno));
        return run;
    }
    const std::string dir = pattern;
    const std::string dataDir = dir + "/data";
    const std::string logPath = dir + "/stderr.log";
    std::error_code ec;
    fs::create_directories(dataDir, ec);

    std::vector<std::string> args;
    args.push_back(command.program);
    args.insert(args.end(), command.args.begin(), command.args.end());
    const std::vector<std::string> runArgs = ChildRunArgs(job, dataDir);
    args.insert(args.end(), runArgs.begin(), runArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that children started at the same time by other
    // threads do not hold this one's pipe open.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        AddNote(run.note, std::string("no pipe: ") + ErrorText(errno));
        fs::remove_all(dir, ec);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that a kill reaches whatever it started too;
    // the usual signal handling, whatever this process has set.
    sigset_t noSignals, defaults;
    sigemptyset(&noSignals);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (spawnError != 0) {
        ::close(fds[0]);
        AddNote(run.note, "could not start " + command.program + ": " + ErrorText(spawnError));
        fs::remove_all(dir, ec);
        return run;
    }

    // Read until the child closes its output, answers (then it gets a short
    // while to end), runs out of time or the check is interrupted.
    const auto start = Clock::now();
    auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(timeoutSeconds));
    std::string out;
    bool closed = false, answerSeen = false, timedOut = false, stopped = false;
    char chunk[4096];
    while (!closed) {
        if (interrupted.load()) {
            stopped = true;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd p{fds[0], POLLIN, 0};
        const int ready =
            ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left.count() + 1, 1, 200)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (n == 0) {
            closed = true;
            break;
        }
        if (out.size() < OUTPUT_LIMIT) out.append(chunk, static_cast<size_t>(n));
        if (!answerSeen && out.find('\n') != std::string::npos &&
            (answerSeen = AnswersLevel(out, job.level))) {
            const auto grace = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(graceSeconds));
            deadline = std::min(deadline, grace);
        }
    }
    ::close(fds[0]);

    bool killed = false;
    if (!closed) {
        KillChild(pid);
        killed = true;
    }
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        const pid_t w = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (w == pid) {
            reaped = true;
        } else if (w < 0) {
            if (errno != EINTR) break;
        } else if (Clock::now() >= deadline || interrupted.load()) {
            // It closed its output but does not end.
            if (interrupted.load())
                stopped = true;
            else
                timedOut = true;
            KillChild(pid);
            killed = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The answer is the last line; anything before it should not be there.
    const std::vector<std::string> lines = NonEmptyLines(out);
    std::string why;
    if (!lines.empty()) {
        if (ParseRunAnswer(lines.back(), job.level, run, why)) {
            if (lines.size() > 1)
                AddNote(run.note, std::to_string(lines.size() - 1) +
                                      " other line(s) on standard output before the answer");
        } else {
            AddNote(run.note, "answer not understood (" + why + "): " + Quote(lines.back()));
        }
    }
    if (stopped) {
        AddNote(run.note, "interrupted; killed");
    } else if (timedOut) {
        AddNote(run.note,
                run.answered
                    ? "still running " + Seconds(graceSeconds) + " s after its answer; killed"
                    : "no answer within " + Seconds(timeoutSeconds) + " s; killed");
    } else if (reaped && WIFSIGNALED(status)) {
        AddNote(run.note, "ended by signal " + std::to_string(WTERMSIG(status)));
    } else if (reaped && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        AddNote(run.note, "ended with status " + std::to_string(WEXITSTATUS(status)));
    }
    if (lines.empty() && !stopped && !timedOut) AddNote(run.note, "no answer");
    if (run.answered && !run.won && !run.lost)
        AddNote(run.note, "did not finish within " + std::to_string(job.frames) + " frames");
    if (!run.answered && !stopped) {
        const std::string last = LastLogLine(logPath);
        if (!last.empty()) AddNote(run.note, "last log line: " + Quote(last));
    }
    fs::remove_all(dir, ec);
    return run;
}

// ---------------------------------------------------------------- every child

std::vector<CheckRun> RunChildren(const std::vector<CheckJob>& jobs,
                                  const LevelCheckSettings& settings) {
    std::vector<CheckRun> results(jobs.size());
    if (jobs.empty()) return results;
    size_t workers = settings.parallel > 0 ? static_cast<size_t>(settings.parallel)
                                           : std::max(1u, std::thread::hardware_concurrency());
    workers = std::min(workers, jobs.size());

    std::mutex progressLock;
    size_t done = 0;
    size_t shown = 0;  // characters of the last progress line
    auto show = [&](const std::string& text) {
        if (!settings.progress) return;
        std::string line = "\r" + text;
        if (text.size() < shown) line += std::string(shown - text.size(), ' ');
        shown = text.size();
        std::fputs(line.c_str(), settings.progress);
        std::fflush(settings.progress);
    };
    const std::string total = std::to_string(jobs.size());
    show("[0/" + total + "] " + std::to_string(workers) + " at once");

    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const CheckJob& job = jobs[i];
            if (interrupted.load()) {
                results[i].level = job.level;
                results[i].run = job.run;
                results[i].seed = job.seed;
                results[i].note = "not run: interrupted";
                continue;
            }
            results[i] = RunChild(settings.child, job, settings.childTimeoutSeconds);
            std::lock_guard<std::mutex> lock(progressLock);
            ++done;
            show("[" + std::to_string(done) + "/" + total + "] level " + std::to_string(job.level) +
                 " run " + std::to_string(job.run));
        }
    };
    std::vector<std::thread> threads;
    for (size_t t = 0; t < workers; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    if (settings.progress) {
        std::fputs("\n", settings.progress);
        std::fflush(settings.progress);
    }
    return results;
}

// ---------------------------------------------------------------- summing up

std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return values[mid];
    return (values[mid - 1] + values[mid]) / 2;
}

std::vector<LevelVerdict> SumUpRuns(const std::vector<CheckedLevel>& levels,
                                    const std::vector<CheckRun>& runs, int runsPerLevel) {
    std::vector<LevelVerdict> verdicts;
    for (const CheckedLevel& level : levels) {
        LevelVerdict v;
        v.level = level;
        v.runs = runsPerLevel;
        std::vector<double> seconds;
        double reshuffles = 0;
        for (const CheckRun& run : runs) {
            if (run.level != level.level) continue;
            const std::string who =
                "run " + std::to_string(run.run) + " (seed " + std::to_string(run.seed) + "): ";
            if (!run.note.empty()) v.notes.push_back(who + run.note);
            if (!run.answered) continue;
            ++v.answered;
            if (run.Won()) ++v.wins;
            seconds.push_back(run.secondsUsed);
            reshuffles += run.reshuffles;
            if (run.bombDefused) {
                ++v.bombPlays;
                if (*run.bombDefused) ++v.bombsDefused;
            }
            // The child played what the table says, or the check measures something else.
            if (run.timeLimit != level.timeLimit || run.rows != level.rows ||
                run.cols != level.cols || run.haveBomb != level.haveBomb ||
                run.moveType != level.moveType)
                v.notes.push_back(
                    who + "played a " + std::to_string(run.rows) + "x" + std::to_string(run.cols) +
                    " board of " + std::to_string(run.timeLimit) + " s, slide " +
                    SlideRuleName(run.moveType) + (run.haveBomb ? ", bomb" : ", no bomb") +
                    "; the table says " + BoardText(level) + ", " +
                    std::to_string(level.timeLimit) + " s, slide " + SlideRuleName(level.moveType) +
                    (level.haveBomb ? ", bomb" : ", no bomb"));
        }
        v.medianSeconds = Median(seconds);
        if (v.answered > 0) v.reshufflesPerPlay = reshuffles / v.answered;
        v.flagged = v.wins * 2 < runsPerLevel;
        verdicts.push_back(std::move(v));
    }
    return verdicts;
}

// ---------------------------------------------------------------- the reports

std::string FormatCheckTable(const std::vector<LevelVerdict>& verdicts, int runsPerLevel) {
    const std::vector<std::string> heads = {"level", "board",    "slide",      "bomb",    "limit s",
                                            "wins",  "median s", "reshuffles", "defused", "flag"};
    const std::vector<bool> right = {true, true, false, false, true, true, true, true, true, false};
    std::vector<std::vector<std::string>> rows;
    for (const LevelVerdict& v : verdicts)
        rows.push_back({std::to_string(v.level.level), BoardText(v.level),
                        SlideRuleName(v.level.moveType), v.level.haveBomb ? "yes" : "no",
                        std::to_string(v.level.timeLimit),
                        std::to_string(v.wins) + "/" + std::to_string(v.runs),
                        v.medianSeconds ? Fixed(*v.medianSeconds, 1) : "-",
                        v.reshufflesPerPlay ? Fixed(*v.reshufflesPerPlay, 2) : "-", DefusedText(v),
                        FlagText(v)});
    std::vector<size_t> widths;
    for (const std::string& h : heads) widths.push_back(h.size());
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) text += "  ";
            // The last column is not padded, so lines carry no trailing blanks.
            text += c + 1 == cells.size() ? cells[c] : Pad(cells[c], widths[c], right[c]);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text + "\n";
    };
    std::string text = line(heads);
    for (const auto& row : rows) text += line(row);

    bool anyNote = false;
    for (const LevelVerdict& v : verdicts)
        for (const std::string& note : v.notes) {
            if (!anyNote) text += "\nnotes:\n";
            anyNote = true;
            text += "  level " + std::to_string(v.level.level) + " " + note + "\n";
        }

    std::string flagged;
    int flaggedCount = 0;
    for (const LevelVerdict& v : verdicts)
        if (v.flagged) {
            flagged += (flaggedCount++ ? ", " : "") + std::to_string(v.level.level);
        }
    text += "\n" + std::to_string(verdicts.size()) + " level(s), " + std::to_string(runsPerLevel) +
            " run(s) each: ";
    if (flaggedCount == 0)
        text += "none flagged\n";
    else
        text += std::to_string(flaggedCount) +
                " flagged (won in fewer than half of their runs): " + flagged + "\n";
    return text;
}

std::string FormatCheckCsv(const std::vector<LevelVerdict>& verdicts) {
    std::string text =
        "level,board,slide,bomb,time_limit,wins,runs,median_seconds,reshuffles_per_play,"
        "bomb_defused,flag,notes\n";
    for (const LevelVerdict& v : verdicts) {
        std::string notes;
        for (const std::string& note : v.notes) notes += (notes.empty() ? "" : " | ") + note;
        const std::vector<std::string> cells = {
            std::to_string(v.level.level),
            BoardText(v.level),
            SlideRuleName(v.level.moveType),
            v.level.haveBomb ? "yes" : "no",
            std::to_string(v.level.timeLimit),
            std::to_string(v.wins),
            std::to_string(v.runs),
            v.medianSeconds ? Fixed(*v.medianSeconds, 2) : "",
            v.reshufflesPerPlay ? Fixed(*v.reshufflesPerPlay, 3) : "",
            DefusedText(v),
            FlagText(v),
            notes};
        for (size_t c = 0; c < cells.size(); ++c) text += (c ? "," : "") + CsvField(cells[c]);
        text += "\n";
    }
    return text;
}

// ---------------------------------------------------------------- the whole check

int RunLevelCheck(const engine::AppOptions& options, const LevelCheckOptions& check) {
    LevelCheckSettings settings;
    settings.child = DefaultChildCommand(options);
    // Ctrl-C ends every child before the check ends.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
    const int code = RunLevelCheck(options, check, settings);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return code;
}

int RunLevelCheck(const engine::AppOptions& options, const LevelCheckOptions& check,
                  const LevelCheckSettings& settings) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "pairlink: %s\n", message.c_str());
        return 2;
    };
    interrupted.store(false);
    engine::Assets::SetRoot(options.assets.empty() ? engine::Assets::DefaultRoot()
                                                   : options.assets);
    Config* config = Config::Instance();
    if (!config->Init()) return fail(config->LastError());
    const std::vector<CheckedLevel> table = ReadLevelTable();
    const int rows = static_cast<int>(table.size());
    if (rows == 0) return fail("the level table is empty");
    const int from = check.from > 0 ? check.from : 1;
    const int to = check.to > 0 ? check.to : rows;
    if (from > rows)
        return fail("--from " + std::to_string(from) + " is past the level table's " +
                    std::to_string(rows) + " rows");
    if (to > rows)
        return fail("--to " + std::to_string(to) + " is past the level table's " +
                    std::to_string(rows) + " rows");
    if (from > to)
        return fail("--from " + std::to_string(from) + " is past --to " + std::to_string(to));
    const int runsPerLevel = std::max(1, check.runs);

    const std::vector<CheckedLevel> levels(table.begin() + (from - 1), table.begin() + to);
    const std::vector<uint64_t> seeds = RunSeeds(options.seed, runsPerLevel);
    std::vector<CheckJob> jobs;
    for (const CheckedLevel& level : levels)
        for (int r = 1; r <= runsPerLevel; ++r)
            jobs.push_back({level.level, r, seeds[static_cast<size_t>(r - 1)],
                            (std::max(0, level.timeLimit) + CHILD_SPARE_SECONDS) * 60});

    const std::vector<CheckRun> runs = RunChildren(jobs, settings);
    if (interrupted.load()) {
        std::fprintf(stderr, "pairlink: the level check was interrupted\n");
        return 130;
    }
    const std::vector<LevelVerdict> verdicts = SumUpRuns(levels, runs, runsPerLevel);
    const std::string report = FormatCheckTable(verdicts, runsPerLevel);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);

    bool written = true;
    std::string error;
    if (!check.csv.empty() && !WriteTextFile(check.csv, FormatCheckCsv(verdicts), error)) {
        fail(error);
        written = false;
    }
    if (!check.chart.empty()) {
        const bool fontsWereReady = engine::Fonts::IsReady();
        std::string fontError;
        if (!fontsWereReady && !engine::Fonts::Init(options.font, fontError)) {
            fail("the chart needs a font: " + fontError);
            written = false;
        } else {
            if (!WriteDifficultyChart(verdicts, runsPerLevel, check.chart, error)) {
                fail(error);
                written = false;
            }
            engine::Renderer::ReleaseOffscreen();
            if (!fontsWereReady) engine::Fonts::Shutdown();
        }
    }
    if (!written) return 2;
    for (const LevelVerdict& v : verdicts)
        if (v.flagged) return 1;
    return 0;
}
