// The level check's children: the command line of one, running it to its end
// or its time limit with its output read as it comes, and every job a few at
// once with the progress line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using levelcheck::NonEmptyLines;

namespace {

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

}  // namespace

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
        if (levelcheck::Interrupted()) {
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
        } else if (Clock::now() >= deadline || levelcheck::Interrupted()) {
            // It closed its output but does not end.
            if (levelcheck::Interrupted())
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
            if (levelcheck::Interrupted()) {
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
