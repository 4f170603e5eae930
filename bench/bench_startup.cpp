// Start-up of the game side by side with the least an SDL program does to
// show one frame (startup_minimal): headless, an offscreen software renderer
// cleared and presented once; with --window, a window opened, cleared and
// presented once (run it on an X server: xvfb-run -a bench_startup --window).
// Every command runs once to warm up, then RUNS times in turn (minimal, game,
// game, ..., minimal, game, ...), so that a drift of the machine's speed moves
// all of them alike.
//
//   bench_startup [--window] [--runs N] [--size WxH]   (default 21 runs, 540x960)
//
// Measured for each run, from just before the process is started:
//   to frame   until the first frame is drawn (the program prints the
//              monotonic clock when it has drawn it: PAIRLINK_MEASURE_START,
//              see src/app/StartupMeasure.h)
//   process    until the process has ended and been reaped
//   cpu        user + system time of the process; peak: its peak resident memory (MiB)
// Printed as min / median / max; "x minimal" is the median of the ratios
// taken run by run against the minimal program of the same round.
//
// The commands (with --window: no --headless, startup_minimal --window, and
// the game stamps right after its window presented the frame):
//   minimal          startup_minimal WxH
//   minimal, game's libraries
//                    the same program linked against every library the game
//                    loads at start: the share of start-up that is loading them
//   loading screen   pairlink --headless, PAIRLINK_MEASURE_START=frame: the
//                    first frame of a normal start (the loading bar)
//   lobby            pairlink --headless, PAIRLINK_MEASURE_START=lobby: the
//                    loading bar skipped, until the lobby shows and takes input
//   level 3          pairlink --headless --level 3, PAIRLINK_MEASURE_START=frame
//   one frame        pairlink --headless --frames 1: one frame, nothing drawn
//                    (headless only)
// All game runs share one data directory, made by the warm-up: a returning
// player. A run that has not ended after 30 seconds is killed and counts as
// failed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string name;
    std::vector<std::string> args;  // args[0] is the program
    std::string measure;            // PAIRLINK_MEASURE_START, "" for none
};

struct Run {
    double toFrameMs = -1;  // -1: the program printed no time
    double processMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
    bool ok = false;
};

constexpr double RUN_LIMIT_NS = 30e9;

double NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Starts the command with standard output thrown away and standard error read
// for the "startup: <what> <ns>" line; waits for it to end.
Run RunOnce(const Command& command) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PAIRLINK_MEASURE_START=", 23) != 0) env.emplace_back(*e);
    if (!command.measure.empty()) env.push_back("PAIRLINK_MEASURE_START=" + command.measure);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command.args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const double start = NowNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", argv[0],
                     std::strerror(spawned));
        return run;
    }
    std::string output;
    char buffer[4096];
    bool killed = false;
    while (true) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        const double left = start + RUN_LIMIT_NS - NowNs();
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left / 1e6) + 1) == 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double end = NowNs();

    run.ok = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.processMs = (end - start) / 1e6;
    run.cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const size_t at = output.find("startup: ");
    if (at != std::string::npos) {
        char what[32] = {0};
        long long ns = 0;
        if (std::sscanf(output.c_str() + at, "startup: %31s %lld", what, &ns) == 2)
            run.toFrameMs = (static_cast<double>(ns) - start) / 1e6;
    }
    if (!run.ok) std::fprintf(stderr, "bench_startup: %s failed:\n%s\n", argv[0], output.c_str());
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string Spread(const std::vector<double>& v, const char* format) {
    if (v.empty()) return "-";
    char text[96];
    std::snprintf(text, sizeof text, format, *std::min_element(v.begin(), v.end()), Median(v),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::string size = "540x960";
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") {
            window = true;
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc) {
            size = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_startup [--window] [--runs N] [--size WxH]\n");
            return 2;
        }
    }
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup: --window needs a display (xvfb-run -a ...)\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("pairlink-startup-" + std::to_string(getpid()));
    const std::string game = PAIRLINK_GAME_BIN;
    const std::string dir = data.string();
    std::vector<Command> windowCommands = {
        {"minimal SDL program", {PAIRLINK_MINIMAL_BIN, "--window", size}, "frame"},
        {"minimal, game's libraries", {PAIRLINK_MINIMAL_LINKED_BIN, "--window", size}, "frame"},
        {"game: loading screen", {game, "--size", size, "--data-dir", dir}, "frame"},
        {"game: lobby, bar skipped", {game, "--size", size, "--data-dir", dir}, "lobby"},
        {"game: level 3", {game, "--size", size, "--data-dir", dir, "--level", "3"}, "frame"},
    };
    std::vector<Command> headlessCommands = {
        {"minimal SDL program", {PAIRLINK_MINIMAL_BIN, size}, "frame"},
        {"minimal, game's libraries", {PAIRLINK_MINIMAL_LINKED_BIN, size}, "frame"},
        {"game: loading screen",
         {game, "--headless", "--size", size, "--data-dir", dir, "--frames", "5"},
         "frame"},
        {"game: lobby, bar skipped",
         {game, "--headless", "--size", size, "--data-dir", dir, "--frames", "600"},
         "lobby"},
        {"game: level 3",
         {game, "--headless", "--size", size, "--data-dir", dir, "--level", "3", "--frames", "5"},
         "frame"},
        {"game: one frame, undrawn",
         {game, "--headless", "--size", size, "--data-dir", dir, "--frames", "1"},
         ""},
    };
    const std::vector<Command>& commands = window ? windowCommands : headlessCommands;

    std::vector<std::vector<Run>> results(commands.size());
    for (const Command& c : commands) RunOnce(c);  // warm-up; makes the player record
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < commands.size(); ++i) results[i].push_back(RunOnce(commands[i]));
    std::error_code ec;
    fs::remove_all(data, ec);

    std::printf("start-up, %s, %s, %d runs of each in turn (min / median / max)\n\n",
                window ? "in a window" : "headless", size.c_str(), runs);
    std::printf("%-26s %-22s %-22s %-10s %-8s %s\n", "", "to frame ms", "process ms", "cpu ms",
                "peak MiB", "x minimal: frame, process");
    bool allOk = true;
    for (size_t i = 0; i < commands.size(); ++i) {
        std::vector<double> frame, process, cpu, peak, frameRatio, processRatio;
        for (int r = 0; r < runs; ++r) {
            const Run& run = results[i][r];
            const Run& base = results[0][r];
            allOk = allOk && run.ok;
            if (run.toFrameMs >= 0) frame.push_back(run.toFrameMs);
            process.push_back(run.processMs);
            cpu.push_back(run.cpuMs);
            peak.push_back(run.peakMb);
            if (run.toFrameMs >= 0 && base.toFrameMs > 0)
                frameRatio.push_back(run.toFrameMs / base.toFrameMs);
            processRatio.push_back(run.processMs / base.processMs);
        }
        char ratio[64];
        if (i == 0)
            std::snprintf(ratio, sizeof ratio, "-");
        else if (frameRatio.empty())
            std::snprintf(ratio, sizeof ratio, "-, %.2f", Median(processRatio));
        else
            std::snprintf(ratio, sizeof ratio, "%.2f, %.2f", Median(frameRatio),
                          Median(processRatio));
        std::printf("%-26s %-22s %-22s %-10.1f %-8.1f %s\n", commands[i].name.c_str(),
                    Spread(frame, "%.1f / %.1f / %.1f").c_str(),
                    Spread(process, "%.1f / %.1f / %.1f").c_str(), Median(cpu), Median(peak),
                    ratio);
    }
    return allOk ? 0 : 1;
}
