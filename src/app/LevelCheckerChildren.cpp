// The level check's children: the command line of one, and every job run a
// few at once (one per online core unless told otherwise) with the progress
// line. One thread waits on every child's output at once (poll over their
// pipes), so the parent costs no core per child; a child keeps its store in
// memory, so it touches no file and syncs nothing.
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
#include <cstring>
#include <filesystem>
#include <functional>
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
std::string LastLogLine(const std::string& tail) {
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

std::vector<std::string> ChildRunArgs(const CheckJob& job) {
    // The store stays in memory: a child holds no player's data, so nothing
    // of it is written or synced.
    std::vector<std::string> args = {
        "--headless", "--memory-store",          "--autoplay", "--autoplay-report",
        "--level",    std::to_string(job.level), "--seed",     std::to_string(job.seed)};
    if (job.frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(job.frames));
    }
    // The bot pauses between its actions as a careful player would, so the
    // time it uses says something about how hard the level is.
    args.push_back("--autoplay-delay");
    args.push_back(CHECK_PACE);
    // It writes itself down, so that the hardest run can be watched.
    if (!job.record.empty()) {
        args.push_back("--record");
        args.push_back(job.record);
    }
    return args;
}

std::vector<std::string> ReproduceRunArgs(const CheckRun& run) {
    // Played again it need not record itself.
    return ChildRunArgs({run.level, run.run, run.seed, run.frameLimit, ""});
}

// ---------------------------------------------------------------- children at once

namespace {

// More of a child's log than this is not kept (its last lines tell why it failed).
constexpr size_t LOG_TAIL = 4096;

// One child on its way: its pipes, what came from them, its clock.
struct Child {
    CheckJob job;
    pid_t pid = -1;
    int out = -1;  // its standard output, read end
    int err = -1;  // its standard error, read end
    std::string text;
    std::string log;
    Clock::time_point deadline;
    bool answerSeen = false;
    bool timedOut = false;
    bool stopped = false;
    bool killed = false;
    bool reaped = false;
    int status = 0;
    std::string failed;  // it could not be started
};

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Clock::time_point After(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Starts a child in its own process group with its output on two pipes.
Child StartChild(const ChildCommand& command, const CheckJob& job, double timeoutSeconds) {
    Child child;
    child.job = job;
    std::vector<std::string> args;
    args.push_back(command.program);
    args.insert(args.end(), command.args.begin(), command.args.end());
    const std::vector<std::string> runArgs = ChildRunArgs(job);
    args.insert(args.end(), runArgs.begin(), runArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that the other children do not hold this one's pipes open.
    int outFds[2], errFds[2];
    if (::pipe2(outFds, O_CLOEXEC) != 0) {
        child.failed = std::string("no pipe: ") + ErrorText(errno);
        return child;
    }
    if (::pipe2(errFds, O_CLOEXEC) != 0) {
        child.failed = std::string("no pipe: ") + ErrorText(errno);
        ::close(outFds[0]);
        ::close(outFds[1]);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errFds[1], 2);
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
    const int spawnError =
        ::posix_spawn(&child.pid, command.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(outFds[1]);
    ::close(errFds[1]);
    if (spawnError != 0) {
        ::close(outFds[0]);
        ::close(errFds[0]);
        child.pid = -1;
        child.failed = "could not start " + command.program + ": " + ErrorText(spawnError);
        return child;
    }
    child.out = outFds[0];
    child.err = errFds[0];
    child.deadline = After(timeoutSeconds);
    return child;
}

// Reads what is there on one of the child's pipes; closes it at its end.
void Drain(Child& child, int& fd, bool isOut, double graceSeconds) {
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
        if (errno != EINTR && errno != EAGAIN) CloseFd(fd);
        return;
    }
    if (n == 0) {
        CloseFd(fd);
        return;
    }
    if (!isOut) {
        child.log.append(chunk, static_cast<size_t>(n));
        if (child.log.size() > 2 * LOG_TAIL) child.log.erase(0, child.log.size() - LOG_TAIL);
        return;
    }
    if (child.text.size() < OUTPUT_LIMIT) child.text.append(chunk, static_cast<size_t>(n));
    if (!child.answerSeen && std::memchr(chunk, '\n', static_cast<size_t>(n)) &&
        (child.answerSeen = AnswersLevel(child.text, child.job.level)))
        // Answered: it gets a short while to end.
        child.deadline = std::min(child.deadline, After(graceSeconds));
}

// The child's outcome once it has ended (or was killed).
CheckRun Verdict(const Child& child, double timeoutSeconds, double graceSeconds) {
    CheckRun run;
    run.level = child.job.level;
    run.run = child.job.run;
    run.seed = child.job.seed;
    run.frameLimit = child.job.frames;
    run.replay = child.job.record;
    if (!child.failed.empty()) {
        AddNote(run.note, child.failed);
        return run;
    }
    // The answer is the last line; anything before it should not be there.
    const std::vector<std::string> lines = NonEmptyLines(child.text);
    std::string why;
    if (!lines.empty()) {
        if (ParseRunAnswer(lines.back(), child.job.level, run, why)) {
            if (lines.size() > 1)
                AddNote(run.note, std::to_string(lines.size() - 1) +
                                      " other line(s) on standard output before the answer");
        } else {
            AddNote(run.note, "answer not understood (" + why + "): " + Quote(lines.back()));
        }
    }
    const int status = child.status;
    if (child.stopped) {
        AddNote(run.note, "interrupted; killed");
    } else if (child.timedOut) {
        AddNote(run.note,
                run.answered
                    ? "still running " + Seconds(graceSeconds) + " s after its answer; killed"
                    : "no answer within " + Seconds(timeoutSeconds) + " s; killed");
    } else if (child.reaped && WIFSIGNALED(status)) {
        AddNote(run.note, "ended by signal " + std::to_string(WTERMSIG(status)));
    } else if (child.reaped && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        AddNote(run.note, "ended with status " + std::to_string(WEXITSTATUS(status)));
    }
    if (lines.empty() && !child.stopped && !child.timedOut) AddNote(run.note, "no answer");
    if (run.answered && !run.won && !run.lost)
        AddNote(run.note, "did not finish within " + std::to_string(child.job.frames) + " frames");
    if (!run.answered && !child.stopped) {
        const std::string last = LastLogLine(child.log);
        if (!last.empty()) AddNote(run.note, "last log line: " + Quote(last));
    }
    return run;
}

void Kill(Child& child) {
    if (child.pid > 0 && !child.killed) KillChild(child.pid);
    child.killed = true;
}

// Every job, `workers` children at once, all waited on by this one thread;
// done(i, run) for each job as it ends.
void RunAll(const std::vector<CheckJob>& jobs, const ChildCommand& command, size_t workers,
            double timeoutSeconds, double graceSeconds,
            const std::function<void(size_t, CheckRun)>& done) {
    std::vector<std::pair<size_t, Child>> active;
    size_t next = 0;
    std::vector<pollfd> fds;
    while (next < jobs.size() || !active.empty()) {
        // Start children while there is room; an interrupted check starts none.
        while (active.size() < workers && next < jobs.size()) {
            const size_t i = next++;
            if (levelcheck::Interrupted()) {
                CheckRun run;
                run.level = jobs[i].level;
                run.run = jobs[i].run;
                run.seed = jobs[i].seed;
                run.frameLimit = jobs[i].frames;
                run.note = "not run: interrupted";
                done(i, run);
                continue;
            }
            Child child = StartChild(command, jobs[i], timeoutSeconds);
            if (!child.failed.empty()) {
                done(i, Verdict(child, timeoutSeconds, graceSeconds));
                continue;
            }
            active.emplace_back(i, std::move(child));
        }
        if (active.empty()) continue;

        // Wait for output from any of them, no longer than the nearest deadline.
        fds.clear();
        Clock::time_point nearest = Clock::time_point::max();
        for (auto& [i, child] : active) {
            if (child.out >= 0) fds.push_back({child.out, POLLIN, 0});
            if (child.err >= 0) fds.push_back({child.err, POLLIN, 0});
            nearest = std::min(nearest, child.deadline);
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now());
        // Children whose pipes are closed but which have not ended yet are
        // looked at again soon; a Ctrl-C is noticed within a fifth of a second.
        const long long cap = fds.size() < active.size() * 2 ? 5 : 200;
        const int ready = ::poll(fds.data(), fds.size(),
                                 static_cast<int>(std::clamp<long long>(wait.count() + 1, 0, cap)));
        if (ready > 0) {
            for (const pollfd& p : fds) {
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                for (auto& [i, child] : active) {
                    if (p.fd == child.out) {
                        Drain(child, child.out, true, graceSeconds);
                        break;
                    }
                    if (p.fd == child.err) {
                        Drain(child, child.err, false, graceSeconds);
                        break;
                    }
                }
            }
        }

        // Deadlines, interruption and the children that have ended.
        const bool interrupted = levelcheck::Interrupted();
        const auto now = Clock::now();
        for (size_t k = 0; k < active.size();) {
            Child& child = active[k].second;
            if (!child.killed && (interrupted || now >= child.deadline)) {
                (interrupted ? child.stopped : child.timedOut) = true;
                Kill(child);
            }
            if (child.killed) {
                CloseFd(child.out);
                CloseFd(child.err);
            }
            if (child.out < 0 && child.err < 0) {
                int status = 0;
                const pid_t w = ::waitpid(child.pid, &status, child.killed ? 0 : WNOHANG);
                if (w == child.pid) {
                    child.reaped = true;
                    child.status = status;
                } else if (w < 0 && errno != EINTR) {
                    child.reaped = false;
                } else {
                    ++k;
                    continue;
                }
                done(active[k].first, Verdict(child, timeoutSeconds, graceSeconds));
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            ++k;
        }
    }
}

}  // namespace

CheckRun RunChild(const ChildCommand& command, const CheckJob& job, double timeoutSeconds,
                  double graceSeconds) {
    CheckRun result;
    RunAll({job}, command, 1, timeoutSeconds, graceSeconds,
           [&](size_t, CheckRun run) { result = std::move(run); });
    return result;
}

size_t OnlineCores() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<size_t>(online)
                      : std::max(1u, std::thread::hardware_concurrency());
}

std::vector<CheckRun> RunChildren(const std::vector<CheckJob>& jobs,
                                  const LevelCheckSettings& settings) {
    std::vector<CheckRun> results(jobs.size());
    if (jobs.empty()) return results;
    size_t workers = settings.parallel > 0 ? static_cast<size_t>(settings.parallel) : OnlineCores();
    workers = std::min(workers, jobs.size());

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
    RunAll(jobs, settings.child, workers, settings.childTimeoutSeconds, ANSWER_GRACE_SECONDS,
           [&](size_t i, CheckRun run) {
               const bool ran = run.note != "not run: interrupted";
               results[i] = std::move(run);
               if (!ran) return;
               ++done;
               show("[" + std::to_string(done) + "/" + total + "] level " +
                    std::to_string(jobs[i].level) + " run " + std::to_string(jobs[i].run));
           });
    if (settings.progress) {
        std::fputs("\n", settings.progress);
        std::fflush(settings.progress);
    }
    return results;
}
