#pragma once

// The level check: every level of a range is played a few times by the bot,
// each play a child run of this program on its own seed with its store in
// memory, and the answers are summed up per level into a table, a CSV file and
// a chart, beside the predictions of the simulated players (PlayerModel.h).
//
// A child is started as
//     PROGRAM ARGS... --headless --memory-store --autoplay --autoplay-report
//                     --level N --seed S --frames F --autoplay-delay P
//                     --record TEMP/level-N-run-R.replay
// and answers with one JSON line on standard output:
//     {"level":N,"won":bool,"lost":bool,"secondsUsed":float,"timeLimit":int,
//      "size":"2","rows":R,"cols":C,"moveType":M,"haveBomb":bool,
//      "bombDefused":bool|null,"reshuffles":int,"frames":int}
// Every child records itself into a private temporary directory of the check;
// the hardest run of each level is kept in the replay directory as
// level-N.replay, and the rest go with the temporary directory.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CheckStatistics.h"
#include "app/CheckedLevel.h"
#include "app/GameOptions.h"
#include "engine/App.h"

// One play to run.
struct CheckJob {
    int level = 0;
    int run = 0;  // 1 .. runs
    uint64_t seed = 0;
    int frames = 0;      // the child stops after this many frames; 0: it plays to the end
    std::string record;  // the replay the child writes; empty: none
};

// What one child run answered (or why it did not).
struct CheckRun {
    int level = 0;
    int run = 0;
    uint64_t seed = 0;
    bool answered = false;  // a well-formed answer line came back
    bool won = false;
    bool lost = false;
    double secondsUsed = 0;
    int timeLimit = 0;
    std::string size;
    int rows = 0;
    int cols = 0;
    int moveType = 0;
    bool haveBomb = false;
    std::optional<bool> bombDefused;  // none: the level has no bomb
    int reshuffles = 0;
    int frames = 0;
    int frameLimit = 0;  // the frames the check gave it (0: none)
    // Its replay: where the child recorded it, and once kept, the kept file;
    // empty: none.
    std::string replay;
    // What went wrong or was odd: no answer, killed, a bad exit, extra output.
    std::string note;

    // Won within the level's time.
    bool Won() const { return answered && won && !lost; }
};

// One level's runs summed up.
struct LevelVerdict {
    CheckedLevel level;
    int runs = 0;
    int wins = 0;
    int answered = 0;
    std::optional<double> medianSeconds;      // over the answered runs
    std::optional<double> reshufflesPerPlay;  // mean over the answered runs
    int bombPlays = 0;                        // answered runs that reported a bomb outcome
    int bombsDefused = 0;
    bool flagged = false;  // won in fewer than half of its runs
    std::vector<std::string> notes;
    // The run a designer would watch: the lost one that got furthest, else the
    // won one that took longest; none when no run answered.
    std::optional<CheckRun> hardest;
};

struct LevelPrediction;  // PlayerModel.h

// The program a child run starts and the arguments that go before the
// child-run arguments.
struct ChildCommand {
    std::string program;
    std::vector<std::string> args;
};

// How the check runs its children.
struct LevelCheckSettings {
    ChildCommand child;
    int parallel = 0;  // children at once; 0: one per online core
    // A child that has not answered and ended after this many seconds of wall
    // time is killed and counts as not won.
    double childTimeoutSeconds = DEFAULT_CHILD_TIMEOUT;
    std::FILE* progress = stderr;  // where the progress line goes; null: nowhere
    static constexpr double DEFAULT_CHILD_TIMEOUT = 900;
};

// Beyond the level's time limit a child gets this many seconds of frames
// before it must stop (pop-ups, the stars of the last pair, the win form).
inline constexpr int CHILD_SPARE_SECONDS = 120;
// A chart's size unless asked otherwise.
// The bot's pause between actions in a check, in seconds of game time: a
// careful player's pace (a tap about every 0.75 s, a pair every 2.25 s).
inline constexpr const char* CHECK_PACE = "1.5";
inline constexpr int CHART_WIDTH = 1600;
inline constexpr int CHART_HEIGHT = 900;

// The whole check for main(): loads the configuration from the asset root of
// the command line, runs every child (this program again), keeps each level's
// hardest run as a replay, prints the table and writes what was asked.
// Answers the exit status: 0 when no level is flagged, 1 when one is (the bot
// won it in fewer than half of its runs), 2 when the check could not be done
// as asked (a range outside the level table, configuration that cannot serve,
// a file or directory that could not be written), 130 when interrupted. A
// break in the simulated players' curve is reported but leaves the status
// alone: the players are an estimate.
int RunLevelCheck(const engine::AppOptions& options, const LevelCheckOptions& check);
// The same with the children and their limits given (tests).
int RunLevelCheck(const engine::AppOptions& options, const LevelCheckOptions& check,
                  const LevelCheckSettings& settings);

// This program (/proc/self/exe) with the asset tree and font of the command line.
ChildCommand DefaultChildCommand(const engine::AppOptions& options);

// Every row of the loaded configuration's level table, numbered from 1.
std::vector<CheckedLevel> ReadLevelTable();

// The numbers of pictures of the sets a new player owns (the simulated
// players' deals draw one of them).
std::vector<int> NewPlayerTypeCounts();

// The seeds of runs 1 .. runs: from --seed on when it was given, else from 1.
std::vector<uint64_t> RunSeeds(std::optional<uint64_t> seed, int runs);

// The arguments of one child run after the command's own.
std::vector<std::string> ChildRunArgs(const CheckJob& job);
// The arguments that play a checked run again exactly (its level, seed, pace
// and the frames the check gave it): the one place a run's reproduction is
// made, for a designer who wants to see it.
std::vector<std::string> ReproduceRunArgs(const CheckRun& run);

// The private directory the children of one check record into, made in the
// system's temporary directory and removed with everything in it when this
// ends, however the check ends (an interrupt and a failure included).
class CheckRecordings {
  public:
    CheckRecordings() = default;
    ~CheckRecordings();
    CheckRecordings(const CheckRecordings&) = delete;
    CheckRecordings& operator=(const CheckRecordings&) = delete;
    // False with the reason when it cannot be made.
    bool Make(std::string& error);
    const std::string& Dir() const { return dir; }
    // Where the child of a level's run records.
    std::string PathOf(int level, int run) const;

  private:
    std::string dir;
};

// "level-12.replay": the name a level's hardest run is kept under.
std::string LevelReplayName(int level);
// Moves the replay of each level's hardest run from where its child recorded
// it into dir as LevelReplayName (over an older one) and points the run at it.
// A level left without one (no run answered, or its child left no whole
// replay, which gets a note) loses an older file of that name, so that none
// stays from another check. False with the first reason when dir cannot be
// made or a replay cannot be kept there (the other levels are still seen to).
bool KeepHardestReplays(std::vector<LevelVerdict>& verdicts, const std::string& dir,
                        std::string& error);
// The command line that watches a kept replay in a window: the game's program
// and arguments (the asset tree and font it was checked with), then --replay.
std::string WatchReplayCommand(const ChildCommand& game, const std::string& replay);
// The cores online now (at least 1).
size_t OnlineCores();

// Reads an answer line into run; false with the reason when it is not one (or
// answers for another level).
bool ParseRunAnswer(const std::string& line, int level, CheckRun& run, std::string& error);

// A child that keeps running after it has answered gets this long to end.
inline constexpr double ANSWER_GRACE_SECONDS = 30;

// Runs one child to its end, or until it has answered and had graceSeconds to
// end, or until the time limit.
CheckRun RunChild(const ChildCommand& command, const CheckJob& job, double timeoutSeconds,
                  double graceSeconds = ANSWER_GRACE_SECONDS);

// Every job, settings.parallel children at once, all waited on by the calling
// thread, with the progress line; results in the order of the jobs.
std::vector<CheckRun> RunChildren(const std::vector<CheckJob>& jobs,
                                  const LevelCheckSettings& settings);

// The runs summed up per level, in the order of the levels.
std::vector<LevelVerdict> SumUpRuns(const std::vector<CheckedLevel>& levels,
                                    const std::vector<CheckRun>& runs, int runsPerLevel);

// "none", "down", "left", "up", "right", "rotate"; "none (7)" for an unknown rule.
std::string SlideRuleName(int moveType);

// The table for standard output, with a line per note, each level's hardest
// run with its replay and the command that watches it (game: the program it
// is watched with), and a closing summary.
std::string FormatCheckTable(const std::vector<LevelVerdict>& verdicts, int runsPerLevel,
                             const ChildCommand& game = {"pairlink", {}});
// The same columns as CSV with a header line (and the notes and the kept
// replay as the last columns).
std::string FormatCheckCsv(const std::vector<LevelVerdict>& verdicts);
// The same with every player's figures after the bot's, a group of columns a
// player, and the exact search's counts (levels in the same order).
std::string FormatCheckCsv(const std::vector<LevelVerdict>& verdicts,
                           const std::vector<LevelPrediction>& predictions);
// The simulated players' table: a pass rate per player, the curve player's
// seconds (median and quartiles), forced moves, reshuffles and defused bombs,
// the deals that clear without a reshuffle, the target, the suggested limit
// when asked, and the breaks in the curve with a closing summary.
std::string FormatPredictionTable(const std::vector<LevelPrediction>& predictions,
                                  size_t curvePlayer, bool suggested);

// Draws the chart of difficulty by level (median seconds used against the time
// limit) with the game's renderer and fonts and writes it as a PNG; false, with
// the reason in error, when it cannot. Fonts must be ready.
bool WriteDifficultyChart(const std::vector<LevelVerdict>& verdicts, int runsPerLevel,
                          const std::string& pngPath, std::string& error, int width = CHART_WIDTH,
                          int height = CHART_HEIGHT);
// The same with a panel above it of every player's pass rate by level, the
// target curve and the breaks in it.
bool WriteDifficultyChart(const std::vector<LevelVerdict>& verdicts,
                          const std::vector<LevelPrediction>& predictions, size_t curvePlayer,
                          int runsPerLevel, const std::string& pngPath, std::string& error,
                          int width = CHART_WIDTH, int height = CHART_HEIGHT);
