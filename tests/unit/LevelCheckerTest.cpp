/*
 * Tests the level check from its smallest parts up to a whole run. The first tests feed hand-built
 * runs through the summing up, the text table, the CSV, the answer parser and the command line,
 * with no process started. The next group starts shell scripts in place of the game, which log
 * their arguments and print chosen answers, so that timeouts, crashes and parallel runs can be
 * brought about at will. WholeCheckTest builds on that fixture and drives RunLevelCheck over real
 * asset tables, reading its output, exit status, CSV and kept replays. The chart tests at the end
 * draw made-up verdicts to a PNG and count its pixels by colour.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "DrawingFixture.h"
#include "app/GameOptions.h"
#include "app/GameStart.h"
#include "app/LevelChecker.h"
#include "core/Config.h"
#include "engine/App.h"
#include "engine/Json.h"
#include "engine/render/Fonts.h"
#include "engine/widgets/Canvas.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error. ArgsSeen relies on this:
// when no child was started there is no log, and the result must be an empty list.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the end adds no empty last line, so "a\nb\n" gives two entries. Tests that compare
// the number of lines with the number of rows or children depend on that.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The size name is fixed at "2" and the board defaults to 8x5, so a test names only what matters
// to it. Runs made by Played copy these values, which keeps them in agreement with their level.
CheckedLevel Level(int level, int time, bool bomb = false, int moveType = 0, int rows = 8,
                   int cols = 5) {
    CheckedLevel l;
    l.level = level;
    l.size = "2";
    l.rows = rows;
    l.cols = cols;
    l.timeLimit = time;
    l.haveBomb = bomb;
    l.moveType = moveType;
    return l;
}

// An answered run of a level as the table describes it.
CheckRun Played(const CheckedLevel& level, int run, bool won, double seconds, int reshuffles = 0,
                std::optional<bool> defused = std::nullopt) {
    // The board, limit, slide rule and bomb are copied from the level because summing up adds a
    // note when a run differs from its level. A test that wants such a note changes the field
    // afterwards.
    CheckRun r;
    r.level = level.level;
    r.run = run;
    r.seed = static_cast<uint64_t>(run);
    r.answered = true;
    r.won = won;
    // A run made here is either won or lost. A test for a run that ended as neither has to clear
    // lost itself.
    r.lost = !won;
    r.secondsUsed = seconds;
    r.timeLimit = level.timeLimit;
    r.size = level.size;
    r.rows = level.rows;
    r.cols = level.cols;
    r.moveType = level.moveType;
    r.haveBomb = level.haveBomb;
    r.bombDefused = defused;
    r.reshuffles = reshuffles;
    return r;
}

// Sets only what identifies the run and its note. The flag for an answer and the results keep
// their defaults, as for a child that was killed or printed nothing.
CheckRun Unanswered(const CheckedLevel& level, int run, const std::string& note) {
    CheckRun r;
    r.level = level.level;
    r.run = run;
    r.seed = static_cast<uint64_t>(run);
    r.note = note;
    return r;
}

// ---------------------------------------------------------------- summing up

TEST(LevelCheckerTest, MedianOfNoneOneOddAndEvenCounts) {
    // With no values there is no median, which is told apart from a median of zero by the empty
    // optional.
    EXPECT_FALSE(Median({}).has_value());
    EXPECT_DOUBLE_EQ(*Median({7}), 7);
    // The input is out of order on purpose: taking the middle element without sorting would give
    // 10 here.
    EXPECT_DOUBLE_EQ(*Median({50, 10, 30}), 30);
    // Sorted this is 10, 20, 30, 40, so the result is the mean of the middle two, (20 + 30) / 2 =
    // 25.
    EXPECT_DOUBLE_EQ(*Median({40, 10, 30, 20}), 25);
}

// One level with its runs and the verdict expected for it. An empty median or reshuffles means
// that the verdict must hold no value at all, and notes is only the number of notes, not their
// text.
struct SumCase {
    const char* what;
    CheckedLevel level;
    std::vector<CheckRun> runs;
    int runsPerLevel;
    int wins;
    std::optional<double> median;
    std::optional<double> reshuffles;
    std::string defused;  // as the table shows it
    bool flagged;
    size_t notes;
};

TEST(LevelCheckerTest, SumsUpWinsMedianReshufflesBombsAndFlags) {
    // Level a allows 120 s and has no bomb, so its defused column is "-". The flag goes to levels
    // won in fewer than half of the runs asked for: 1 of 3 and 1 of 4 are flagged, while 2 of 4
    // and 1 of 2 are not. Medians and mean reshuffles come from answered runs alone; with 20 s and
    // 40 s answered and a third run killed, the median is 30.
    const CheckedLevel a = Level(1, 120), bomb = Level(2, 200, true);
    const std::vector<SumCase> cases = {
        {"two of three won",
         a,
         {Played(a, 1, true, 40, 1), Played(a, 2, true, 50, 0), Played(a, 3, false, 120, 2)},
         3,
         2,
         50.0,
         1.0,
         "-",
         false,
         0},
        {"one of three won is flagged",
         a,
         {Played(a, 1, false, 120), Played(a, 2, true, 90), Played(a, 3, false, 120)},
         3,
         1,
         120.0,
         0.0,
         "-",
         true,
         0},
        {"half of four is not flagged; the median of an even count is the middle mean",
         a,
         {Played(a, 1, true, 10), Played(a, 2, false, 120), Played(a, 3, true, 30),
          Played(a, 4, false, 120)},
         4,
         2,
         75.0,
         0.0,
         "-",
         false,
         0},
        {"one of four is flagged",
         a,
         {Played(a, 1, true, 10), Played(a, 2, false, 120), Played(a, 3, false, 120),
          Played(a, 4, false, 120)},
         4,
         1,
         120.0,
         0.0,
         "-",
         true,
         0},
        {"a killed run counts as not won and is left out of the median and the mean",
         a,
         {Played(a, 1, true, 20, 3), Played(a, 2, true, 40, 1),
          Unanswered(a, 3, "no answer within 900 s; killed")},
         3,
         2,
         30.0,
         2.0,
         "-",
         false,
         1},
        {"no answer at all",
         a,
         {Unanswered(a, 1, "no answer"), Unanswered(a, 2, "no answer"),
          Unanswered(a, 3, "no answer")},
         3,
         0,
         std::nullopt,
         std::nullopt,
         "-",
         true,
         3},
        {"a run that ran out of frames is answered but not won", a,
         [&] {
             CheckRun r = Played(a, 1, false, 60);
             // Played marks every run that is not won as lost, so this is cleared to get a run
             // that ended as neither. Its 60 s still count: with the other run's 30 s the median
             // is 45.
             r.lost = false;
             return std::vector<CheckRun>{r, Played(a, 2, true, 30)};
         }(),
         2, 1, 45.0, 0.0, "-", false, 0},
        {"bombs defused out of the plays that reported one",
         bomb,
         {Played(bomb, 1, true, 100, 0, true), Played(bomb, 2, false, 57, 0, false),
          Played(bomb, 3, true, 110, 0, true)},
         3,
         2,
         100.0,
         0.0,
         "2/3",
         false,
         0},
        {"a run of another level is not counted",
         a,
         {Played(a, 1, true, 10), Played(bomb, 1, true, 10, 0, true), Played(a, 2, true, 20)},
         2,
         2,
         15.0,
         0.0,
         "-",
         false,
         0},
        {"a child that played something else than the table is noted", a,
         [&] {
             CheckRun r = Played(a, 1, true, 10);
             // The table says 120 s for this level. The difference yields one note, but the run
             // keeps counting, so the expected verdict has one win and a median of 10 s.
             r.timeLimit = 150;
             return std::vector<CheckRun>{r};
         }(),
         1, 1, 10.0, 0.0, "-", false, 1},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case's own level is passed, even where the runs include one of level 2. Such a
        // run must then change neither the wins nor the median.
        const std::vector<LevelVerdict> verdicts = SumUpRuns({c.level}, c.runs, c.runsPerLevel);
        ASSERT_EQ(verdicts.size(), 1u);
        const LevelVerdict& v = verdicts[0];
        // This is the number of runs asked for, not the number handed in or answered: the case
        // with a run of another level passes three runs and expects 2.
        EXPECT_EQ(v.runs, c.runsPerLevel);
        EXPECT_EQ(v.wins, c.wins);
        // Whether a value is there is compared first, and the values only when both are there,
        // because reading an empty optional would be undefined.
        EXPECT_EQ(v.medianSeconds.has_value(), c.median.has_value());
        if (c.median && v.medianSeconds) {
            EXPECT_DOUBLE_EQ(*v.medianSeconds, *c.median);
        }
        EXPECT_EQ(v.reshufflesPerPlay.has_value(), c.reshuffles.has_value());
        if (c.reshuffles && v.reshufflesPerPlay) {
            EXPECT_DOUBLE_EQ(*v.reshufflesPerPlay, *c.reshuffles);
        }
        EXPECT_EQ(v.flagged, c.flagged);
        EXPECT_EQ(v.notes.size(), c.notes);
        // The defused column as the table prints it: the ninth cell of the row.
        const std::vector<std::string> lines =
            SplitLines(FormatCheckTable(verdicts, c.runsPerLevel));
        ASSERT_GE(lines.size(), 2u);
        // The row is split at white space, so a missing median or reshuffle mean has to be printed
        // as some word too. If it were left blank, the later cells would move up and the defused
        // cell would not be at index 8. The flag "too hard" splits into two words but comes after
        // the cells read here.
        std::stringstream row(lines[1]);
        std::vector<std::string> cells;
        for (std::string cell; row >> cell;) cells.push_back(cell);
        ASSERT_GE(cells.size(), 9u) << lines[1];
        EXPECT_EQ(cells[8], c.defused) << lines[1];
        // The sixth cell is wins over runs asked for, so a killed run lowers the ratio: two wins
        // and one kill read "2/3".
        EXPECT_EQ(cells[5], std::to_string(c.wins) + "/" + std::to_string(c.runsPerLevel));
    }
}

TEST(LevelCheckerTest, TableShowsEveryColumnNotesAndTheFlaggedLevels) {
    // The two levels differ in every column, so a swapped or misaligned column shows up in the
    // exact line comparison below.
    const CheckedLevel easy = Level(1, 120, false, 0, 6, 4), hard = Level(13, 280, true, 3, 12, 7);
    const std::vector<CheckRun> runs = {
        Played(easy, 1, true, 41.25, 1),
        Played(easy, 2, true, 38.5, 0),
        Played(hard, 1, false, 280, 2, false),
        Unanswered(hard, 2, "no answer within 900 s; killed"),
    };
    const std::string table = FormatCheckTable(SumUpRuns({easy, hard}, runs, 2), 2);
    const std::vector<std::string> lines = SplitLines(table);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "level  board  slide  bomb  limit s  wins  median s  reshuffles  defused  flag");
    // The median of 41.25 and 38.5 is 39.875, printed with one decimal as 39.9, and one reshuffle
    // over two plays gives 0.50. The unflagged row ends right after the defused cell, without
    // trailing spaces.
    EXPECT_EQ(lines[1], "    1    6x4  none   no        120   2/2      39.9        0.50        -");
    // The killed run counts among the runs, hence 0/2, but not among the plays that reported on a
    // bomb, hence 0/1. The median and the reshuffles come from the single answered run.
    EXPECT_EQ(lines[2],
              "   13   12x7  up     yes       280   0/2     280.0        2.00      0/1  too hard");
    EXPECT_TRUE(
        Contains(table, "notes:\n  level 13 run 2 (seed 2): no answer within 900 s; killed\n"))
        << table;
    EXPECT_TRUE(Contains(table,
                         "2 level(s), 2 run(s) each: 1 flagged (won in fewer than half of "
                         "their runs): 13\n"))
        << table;
    // The runs of level 13 are still in the list, but without that level in the table they cannot
    // flag anything.
    EXPECT_TRUE(Contains(FormatCheckTable(SumUpRuns({easy}, runs, 2), 2), "none flagged"));
}

TEST(LevelCheckerTest, SlideRulesHaveNames) {
    // The position in this list is the move type number that the level table stores, so the order
    // matters.
    const std::vector<std::string> names = {"none", "down", "left", "up", "right", "rotate"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SlideRuleName(i), names[static_cast<size_t>(i)]);
    // A number without a rule of its own is named as none, with the number kept in brackets so
    // that a bad table entry can be seen.
    EXPECT_EQ(SlideRuleName(9), "none (9)");
}

TEST(LevelCheckerTest, CsvHasAHeaderAndQuotesNotes) {
    const CheckedLevel a = Level(4, 150, false, 1), b = Level(9, 200, true, 0, 10, 6);
    // The note holds both a comma and double quotes, the two things that would break a CSV field
    // if it were written as it is.
    const std::vector<CheckRun> runs = {
        Played(a, 1, true, 12.5, 1),
        Played(a, 2, true, 13.5, 2),
        Played(b, 1, true, 100, 0, true),
        Unanswered(b, 2, "answer not understood (not a JSON object): \"hi, there\""),
    };
    const std::string csv = FormatCheckCsv(SumUpRuns({a, b}, runs, 2));
    const std::vector<std::string> lines = SplitLines(csv);
    ASSERT_EQ(lines.size(), 3u) << csv;
    EXPECT_EQ(lines[0],
              "level,board,slide,bomb,time_limit,wins,runs,median_seconds,reshuffles_per_play,"
              "bomb_defused,flag,notes,replay");
    // The three commas at the end close the empty flag, notes and replay fields, so a row without
    // them still has all 13 columns. The median is 13.00 from 12.5 and 13.5, and the reshuffles
    // are (1 + 2) / 2 = 1.500.
    EXPECT_EQ(lines[1], "4,8x5,down,no,150,2,2,13.00,1.500,-,,,");
    // The notes field is wrapped in quotes and each quote inside is doubled, so the quoted end of
    // the note shows three in a row. One win out of two is exactly half, so the flag field stays
    // empty.
    EXPECT_EQ(lines[2],
              "9,10x6,none,yes,200,1,2,100.00,0.000,1/1,,\"run 2 (seed 2): answer not understood "
              "(not a JSON object): \"\"hi, there\"\"\",");
}

// ---------------------------------------------------------------- the answer line

struct AnswerCase {
    const char* what;
    std::string line;
    bool ok;
    // Only a part of the message is compared, and accepted lines leave it empty.
    const char* error = "";  // part of the reason when refused
};

// The adjacent literals join into a single line without a line break, since an answer is one line.
// The cases below are made from it by changing one thing at a time, so a refusal can be put down
// to that change.
const char* GOOD_ANSWER =
    R"({"level":3,"won":true,"lost":false,"secondsUsed":61.5,"timeLimit":160,"size":"2",)"
    R"("rows":8,"cols":5,"moveType":0,"haveBomb":true,"bombDefused":true,"reshuffles":2,)"
    R"("frames":4200})";

// Replaces the first occurrence only. The text to replace must be present: otherwise find gives
// npos and replace throws, which fails the test instead of quietly checking an unchanged answer.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(LevelCheckerTest, ReadsAnswerLinesAndRefusesAnythingElse) {
    const std::string good = GOOD_ANSWER;
    // Lines may be refused for their form, for a missing or wrongly typed field, or for values
    // that contradict each other. A null bombDefused is accepted as "no bomb", while leaving the
    // key out is refused, so a child has to say so explicitly.
    const std::vector<AnswerCase> cases = {
        {"a full answer", good, true},
        {"no bomb", Replace(good, "\"bombDefused\":true", "\"bombDefused\":null"), true},
        {"whole seconds", Replace(good, "61.5", "61"), true},
        {"not JSON", "hello world", false, "not a JSON object"},
        {"a JSON array", "[1,2]", false, "not a JSON object"},
        {"cut short", good.substr(0, 40), false, "not a JSON object"},
        {"another level", Replace(good, "\"level\":3", "\"level\":4"), false,
         "answers for level 4"},
        {"won is text", Replace(good, "\"won\":true", "\"won\":\"yes\""), false, "\"won\""},
        {"no reshuffles", Replace(good, ",\"reshuffles\":2", ""), false, "\"reshuffles\""},
        {"bombDefused missing", Replace(good, "\"bombDefused\":true,", ""), false,
         "\"bombDefused\""},
        {"bombDefused a number", Replace(good, "\"bombDefused\":true", "\"bombDefused\":1"), false,
         "\"bombDefused\""},
        {"size a number", Replace(good, "\"size\":\"2\"", "\"size\":2"), false, "\"size\""},
        {"seconds as text", Replace(good, "61.5", "\"61.5\""), false, "\"secondsUsed\""},
        {"won and lost", Replace(good, "\"lost\":false", "\"lost\":true"), false, "won and lost"},
        {"negative seconds", Replace(good, "61.5", "-1"), false, "below zero"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run for each case, so that an answered mark left by an earlier line cannot hide a
        // refusal.
        CheckRun run;
        run.level = 3;
        std::string error;
        EXPECT_EQ(ParseRunAnswer(c.line, 3, run, error), c.ok) << error;
        // The mark must follow the result in both directions: a refused line may not leave the run
        // counted as answered.
        EXPECT_EQ(run.answered, c.ok);
        if (!c.ok) {
            EXPECT_TRUE(Contains(error, c.error)) << error;
        }
    }
    // The table above only shows that the line is accepted. Here the good line is parsed once more
    // to check that its values land in the right fields.
    CheckRun run;
    std::string error;
    ASSERT_TRUE(ParseRunAnswer(good, 3, run, error));
    EXPECT_TRUE(run.won);
    EXPECT_FALSE(run.lost);
    EXPECT_DOUBLE_EQ(run.secondsUsed, 61.5);
    EXPECT_EQ(run.timeLimit, 160);
    EXPECT_EQ(run.size, "2");
    EXPECT_EQ(run.rows, 8);
    EXPECT_EQ(run.cols, 5);
    EXPECT_TRUE(run.haveBomb);
    // Compared as an optional, because an empty value (no bomb on the level) differs from false (a
    // bomb that was not defused).
    EXPECT_EQ(run.bombDefused, std::optional<bool>(true));
    EXPECT_EQ(run.reshuffles, 2);
    EXPECT_EQ(run.frames, 4200);
    EXPECT_TRUE(run.Won());
}

// ---------------------------------------------------------------- the command line

struct ArgsCase {
    const char* what;
    // The arguments alone, without the program name in front.
    std::vector<std::string> args;
    const char* error;  // empty: accepted
};

TEST(LevelCheckerTest, CommandLineOptionsAreReadAndBadOnesEndWithStatusTwo) {
    // Each entry breaks one rule: a number out of its range, a value that is missing or empty, an
    // option that needs another one, or two that exclude each other. The order of the arguments
    // varies, since a conflict has to be found whichever option comes first.
    const std::vector<ArgsCase> bad = {
        {"no runs", {"--check-levels", "--runs", "0"}, "--runs takes a whole number from 1"},
        {"runs a word", {"--check-levels", "--runs", "many"}, "--runs takes a whole number"},
        {"too many runs", {"--check-levels", "--runs", "1001"}, "--runs takes a whole number"},
        {"from zero", {"--check-levels", "--from", "0"}, "--from takes a whole number from 1"},
        {"to negative", {"--check-levels", "--to", "-2"}, "--to takes a whole number from 1"},
        {"from without a value", {"--check-levels", "--from"}, "needs a value"},
        {"an empty chart name", {"--check-levels", "--chart", ""}, "--chart takes a file name"},
        {"an empty csv name", {"--check-levels", "--csv", ""}, "--csv takes a file name"},
        {"an empty replay directory",
         {"--check-levels", "--replays", ""},
         "--replays takes a directory"},
        {"replays alone", {"--replays", "r"}, "--replays only goes with --check-levels"},
        {"from after to",
         {"--check-levels", "--from", "5", "--to", "3"},
         "--from 5 is past --to 3"},
        {"from alone", {"--from", "3"}, "--from only goes with --check-levels"},
        {"chart alone", {"--chart", "x.png", "--runs", "2"}, "--chart only goes with"},
        {"with --demo", {"--check-levels", "--demo"}, "does not go with --demo"},
        {"with --level", {"--level", "3", "--check-levels"}, "does not go with --level"},
        {"with --script", {"--check-levels", "--script", "-"}, "does not go with --script"},
        {"with --autoplay", {"--autoplay", "--check-levels"}, "does not go with --autoplay"},
        {"with --autoplay-report",
         {"--check-levels", "--autoplay-report"},
         "does not go with --autoplay-report"},
        {"deals alone", {"--deals", "5"}, "--deals only goes with --check-levels"},
        {"suggested times alone", {"--suggest-times"}, "--suggest-times only goes with"},
        {"no jobs", {"--check-levels", "--jobs", "0"}, "--jobs"},
        // A store in memory is for the check's own children, never a player's.
        {"a store in memory in a window", {"--memory-store"}, "--memory-store only goes with"},
        {"a store in memory without a report",
         {"--headless", "--memory-store", "--autoplay"},
         "--memory-store only goes with --headless --autoplay-report"},
        {"a store in memory over a data directory",
         {"--headless", "--memory-store", "--autoplay-report", "--data-dir", "/tmp/d"},
         "--memory-store does not go with --data-dir"},
    };
    for (const ArgsCase& c : bad) {
        SCOPED_TRACE(c.what);
        // New option objects for each case, so that something set by an earlier command line
        // cannot cause or hide a refusal.
        engine::AppOptions options;
        GameOptions game;
        // The reason and the usage text go to standard error, so it is captured around this one
        // call. The capture has to be ended before the checks, or their own messages could be
        // swallowed.
        testing::internal::CaptureStderr();
        const int code = ReadCommandLine(c.args, options, game);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        EXPECT_TRUE(Contains(err, c.error)) << err;
        EXPECT_TRUE(Contains(err, "usage:")) << err;
        EXPECT_TRUE(Contains(err, "[--check-levels]")) << err;
    }

    engine::AppOptions options;
    GameOptions game;
    // An accepted command line gives -1, which cannot be mistaken for an exit status; the refused
    // ones above give 2.
    EXPECT_EQ(ReadCommandLine({"--check-levels", "--from", "2", "--to", "9", "--runs", "5",
                               "--chart", "c.png", "--csv", "c.csv", "--seed", "40"},
                              options, game),
              -1);
    EXPECT_TRUE(game.check.enabled);
    EXPECT_EQ(game.check.from, 2);
    EXPECT_EQ(game.check.to, 9);
    EXPECT_EQ(game.check.runs, 5);
    EXPECT_EQ(game.check.chart, "c.png");
    EXPECT_EQ(game.check.csv, "c.csv");
    // The given seed is the one of the first run, and later runs count up from it: 40, 41, 42.
    EXPECT_EQ(RunSeeds(options.seed, 3), (std::vector<uint64_t>{40, 41, 42}));
    GameOptions players;
    EXPECT_EQ(ReadCommandLine({"--check-levels", "--jobs", "4", "--deals", "7", "--players",
                               "p.json", "--suggest-times"},
                              options, players),
              -1);
    GameOptions kept;
    EXPECT_EQ(ReadCommandLine({"--check-levels", "--replays", "kept"}, options, kept), -1);
    EXPECT_EQ(kept.check.replays, "kept");
    EXPECT_EQ(players.check.jobs, 4);
    EXPECT_EQ(players.check.deals, 7);
    EXPECT_EQ(players.check.players, "p.json");
    EXPECT_TRUE(players.check.suggestTimes);
    engine::AppOptions child;
    GameOptions report;
    EXPECT_EQ(ReadCommandLine({"--headless", "--memory-store", "--autoplay-report", "--level", "2"},
                              child, report),
              -1);
    EXPECT_TRUE(child.memoryStore);

    GameOptions plain;
    EXPECT_EQ(ReadCommandLine({"--check-levels"}, options, plain), -1);
    // Zero stands for a bound that was not given. It cannot collide with a typed value, because
    // the command line refuses numbers below 1 for both bounds.
    EXPECT_EQ(plain.check.from, 0);
    EXPECT_EQ(plain.check.to, 0);
    EXPECT_EQ(plain.check.runs, 3);
    EXPECT_EQ(plain.check.replays, "level-replays");
    // Without a seed the runs still get fixed ones starting at 1, so that a check can be repeated
    // with the same deals.
    EXPECT_EQ(RunSeeds(std::nullopt, 3), (std::vector<uint64_t>{1, 2, 3}));
    GameOptions none;
    EXPECT_EQ(ReadCommandLine({}, options, none), -1);
    EXPECT_FALSE(none.check.enabled);
    engine::ClearOptions();
}

TEST(LevelCheckerTest, ChildRunsGetTheAgreedArguments) {
    // The fields are level, run number, seed, frame limit and replay file. The run number 2 is not
    // among the expected arguments: a child knows only its level and seed.
    CheckJob job{7, 2, 12, 9000, ""};
    // The store stays in memory: no data directory, nothing written or synced.
    EXPECT_EQ(ChildRunArgs(job),
              (std::vector<std::string>{"--headless", "--memory-store", "--autoplay",
                                        "--autoplay-report", "--level", "7", "--seed", "12",
                                        "--frames", "9000", "--autoplay-delay", CHECK_PACE}));
    // A frame limit of zero means no limit. The option must then be left out altogether, not
    // passed as "--frames 0".
    job.frames = 0;
    const std::vector<std::string> unbounded = ChildRunArgs(job);
    EXPECT_EQ(std::count(unbounded.begin(), unbounded.end(), "--frames"), 0);
    // A child of a check records itself where the check says.
    job.record = "/tmp/c/level-7-run-2.replay";
    const std::vector<std::string> recorded = ChildRunArgs(job);
    // Guards the end() - 2 below, which would reach before the start of a shorter list.
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(recorded.end() - 2, recorded.end()),
              (std::vector<std::string>{"--record", "/tmp/c/level-7-run-2.replay"}));
    // A checked run is played again by the same arguments.
    CheckRun run;
    run.level = 7;
    run.run = 2;
    run.seed = 12;
    // The frame limit is part of the run, so that playing it again stops at the same point. The
    // recording made at the time is not: the arguments must equal those of a job with an empty
    // replay file.
    run.frameLimit = 9000;
    run.replay = "level-replays/level-7.replay";
    EXPECT_EQ(ReproduceRunArgs(run), ChildRunArgs({7, 2, 12, 9000, ""}));

    engine::AppOptions options;
    options.assets = "/some/assets";
    const ChildCommand command = DefaultChildCommand(options);
    // This very program, with the asset tree passed on.
    EXPECT_EQ(fs::canonical(command.program), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(command.args, (std::vector<std::string>{"--assets", "/some/assets"}));
    // With default options there is nothing to pass on, so the command is the bare program.
    EXPECT_TRUE(DefaultChildCommand(engine::AppOptions{}).args.empty());
}

// ---------------------------------------------------------------- runs against stand-in children

// A stand-in child: a shell script that gets the child-run arguments, notes
// them in a file and then does what the test wants.
class FakeChildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name make the directory unique, so tests that run at the
        // same time in several processes do not read each other's logs.
        dir = fs::temp_directory_path() /
              ("pairlink-checker-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a directory left by a test that was cut off may have the
        // same name. Old log lines in it would be counted as children of this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set here. The file comes into being when the first child appends to it,
        // so a missing file means that no child ran.
        argsLog = (dir / "args.log").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // body runs after $level, $seed, $dir and $frames are read.
    ChildCommand Child(const std::string& body) const {
        // The script first appends its arguments as one line, so the number of lines is the number
        // of children started. The loop then takes options with a value by shifting twice, once in
        // the case branch and once after it; other words are skipped by the single shift. The body
        // runs last and can use the variables set there.
        const std::string script = "echo \"$@\" >> '" + argsLog +
                                   "'\n"
                                   "while [ $# -gt 0 ]; do\n"
                                   "  case \"$1\" in\n"
                                   "    --level) level=$2; shift;;\n"
                                   "    --seed) seed=$2; shift;;\n"
                                   "    --data-dir) dir=$2; shift;;\n"
                                   "    --frames) frames=$2; shift;;\n"
                                   "    --record) record=$2; shift;;\n"
                                   "  esac\n"
                                   "  shift\n"
                                   "done\n" +
                                   body;
        // A file of its own, so that a command that names it stays short.
        const fs::path file = dir / ("child-" + std::to_string(++children) + ".sh");
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before a child reads it.
        std::ofstream(file) << script;
        // The script is handed to the shell as a file to read, so it needs no execute permission.
        // The arguments of a run are added after the file name and reach the script as "$@".
        return {"/bin/sh", {file.string()}};
    }

    // An answer for the level as the real table has it, won when "$level:$seed"
    // matches the shell pattern.
    static std::string AnswerBody(const std::string& winning) {
        // The numbers are derived from the level and seed so that tests can work them out. A won
        // run uses level * 10 + seed seconds and a lost one the whole limit, both printed with
        // ".5": level 1 with seed 2 gives 12.5, a lost level 3 gives 160.5. The reshuffles equal
        // the seed and the frames echo the limit passed in. The line on standard error must never
        // turn up as an answer, and a body may set answerLevel beforehand to answer for the wrong
        // level.
        return "case \"$level:$seed\" in " + winning +
               ") won=true; lost=false;; *) won=false; lost=true;; esac\n"
               "echo 'a log line' >&2\n"
               "case $level in\n"
               "  1) rows=6; cols=4; limit=120; size=1;;\n"
               "  2) rows=6; cols=4; limit=110; size=1;;\n"
               "  *) rows=8; cols=5; limit=160; size=2;;\n"
               "esac\n"
               "if [ $won = true ]; then used=$((level * 10 + seed)); else used=$limit; fi\n"
               "printf '{\"level\":%s,\"won\":%s,\"lost\":%s,\"secondsUsed\":%s.5,"
               "\"timeLimit\":%s,\"size\":\"%s\",\"rows\":%s,\"cols\":%s,\"moveType\":0,"
               "\"haveBomb\":false,\"bombDefused\":null,\"reshuffles\":%s,\"frames\":%s}\\n' "
               "${answerLevel:-$level} $won $lost $used $limit $size $rows $cols $seed $frames\n" +
               RecordBody();
    }
    // A replay that names its run, whole unless $cut is set.
    static std::string RecordBody() {
        // Without --record nothing is written. The first line lets a test tell whose replay was
        // kept, for example "2:2" for level 2 with seed 2; the second is the end line that marks
        // the replay as whole, and setting cut leaves it out.
        return R"(if [ -n "$record" ]; then
  echo "{\"run\":\"$level:$seed\"}" > "$record"
  [ -n "$cut" ] || echo '{"f":1,"t":"end","store":null}' >> "$record"
fi
)";
    }

    // One entry for each child started, in the order in which they wrote their line. With several
    // children at once that need not be the order of the jobs, so such tests compare counts or
    // sets.
    std::vector<std::string> ArgsSeen() const { return SplitLines(ReadFile(argsLog)); }

    fs::path dir;
    std::string argsLog;
    // Numbers the script files from 1, so a test that calls Child twice does not overwrite the
    // first script. It is mutable because Child is const.
    mutable int children = 0;
};

// The data directory a run was given, from its noted arguments.
std::string DataDirOf(const std::string& args) {
    // Gives the word after the option, or an empty string when the option is absent or has no
    // value after it. The tests expect the empty string, since children are to keep their store in
    // memory.
    std::stringstream in(args);
    for (std::string word; in >> word;)
        if (word == "--data-dir" && in >> word) return word;
    return "";
}

TEST_F(FakeChildTest, AnsweringChildIsReadWithItsStoreInMemory) {
    // Level 1, run 1, seed 2: the pattern "1:2" matches, so the run is won. By the rules of
    // AnswerBody the time is 1 * 10 + 2 with ".5" added, and the reshuffles equal the seed.
    const CheckRun run = RunChild(Child(AnswerBody("1:2")), {1, 1, 2, 10800, ""}, 60);
    EXPECT_TRUE(run.answered) << run.note;
    EXPECT_EQ(run.note, "");
    EXPECT_TRUE(run.Won());
    EXPECT_DOUBLE_EQ(run.secondsUsed, 12.5);
    EXPECT_EQ(run.timeLimit, 120);
    EXPECT_EQ(run.rows, 6);
    EXPECT_EQ(run.reshuffles, 2);
    EXPECT_EQ(run.frames, 10800);
    EXPECT_FALSE(run.bombDefused.has_value());

    const std::vector<std::string> seen = ArgsSeen();
    ASSERT_EQ(seen.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(seen[0].rfind(
                  "--headless --memory-store --autoplay --autoplay-report --level 1 --seed 2 ", 0),
              0u)
        << seen[0];
    EXPECT_TRUE(Contains(seen[0], " --frames 10800")) << seen[0];
    EXPECT_TRUE(DataDirOf(seen[0]).empty()) << seen[0];
}

TEST_F(FakeChildTest, GarbageAndFailuresCountAsNotWonWithANote) {
    struct Case {
        const char* what;
        std::string body;
        bool answered;
        std::vector<std::string> noteParts;
    };
    // The cases separate what the child did from what it said. Chatter or running out of frames
    // leaves a readable answer, which counts as answered with a note, while garbage, a bad exit, a
    // crash or an answer for another level leaves none. A note can combine several facts, so each
    // case lists the parts it must contain.
    const std::vector<Case> cases = {
        {"garbage", "echo 'hello, world'\n", false, {"answer not understood", "hello, world"}},
        {"a bad exit without a word",
         "echo 'pairlink: unknown option: --autoplay' >&2\necho 'usage: pairlink' >&2\nexit 2\n",
         false,
         {"ended with status 2", "no answer", "last log line: \"pairlink: unknown option"}},
        {"a crash", "kill -SEGV $$\n", false, {"ended by signal 11", "no answer"}},
        {"chatter before the answer",
         "echo chatter\n" + AnswerBody("0:0"),
         true,
         {"1 other line(s) on standard output"}},
        {"out of frames",
         "printf '{\"level\":%s,\"won\":false,\"lost\":false,\"secondsUsed\":3,\"timeLimit\":120,"
         "\"size\":\"1\",\"rows\":6,\"cols\":4,\"moveType\":0,\"haveBomb\":false,"
         "\"bombDefused\":null,\"reshuffles\":0,\"frames\":%s}\\n' $level $frames\n",
         true,
         {"did not finish within 600 frames"}},
        {"an answer for another level",
         "answerLevel=9\n" + AnswerBody("*"),
         false,
         {"answer not understood (it answers for level 9)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckRun run = RunChild(Child(c.body), {1, 1, 1, 600, ""}, 60);
        EXPECT_EQ(run.answered, c.answered) << run.note;
        // This holds for the answered cases too. It also covers the child that claims a win for
        // level 9: a win reported for the wrong level must not count for level 1.
        EXPECT_FALSE(run.Won());
        for (const std::string& part : c.noteParts)
            EXPECT_TRUE(Contains(run.note, part)) << run.note;
    }
}

// Reads the state letter from the process's stat line, as in "123 (sleep) S 1". The name in
// brackets may itself contain a closing bracket, so the last one is searched for, and the letter
// stands two characters after it. A killed process stays as a zombie until its parent collects it,
// which is why Z counts as gone.
bool GoneOrZombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string all;
    std::getline(stat, all);
    const size_t close = all.rfind(')');
    return close == std::string::npos || close + 2 >= all.size() || all[close + 2] == 'Z' ||
           all[close + 2] == 'X';
}

TEST_F(FakeChildTest, HangingChildIsKilledWithEverythingItStarted) {
    // The script writes the sleeper's process id here, because the test has no other way to learn
    // about a grandchild.
    const std::string pidFile = (dir / "sleeper.pid").string();
    // The shell waits on a sleeper that also holds the output open.
    const CheckRun run =
        RunChild(Child("sleep 600 &\necho $! > '" + pidFile + "'\nwait\n"), {2, 1, 1, 0, ""}, 0.5);
    EXPECT_FALSE(run.answered);
    EXPECT_FALSE(run.Won());
    EXPECT_TRUE(Contains(run.note, "no answer within 0.5 s; killed")) << run.note;
    const std::string pidText = ReadFile(pidFile);
    // Also needed for the next line, since stol throws on an empty string.
    ASSERT_FALSE(pidText.empty());
    const pid_t sleeper = static_cast<pid_t>(std::stol(pidText));
    bool gone = false;
    // The signal takes effect some time after RunChild has returned, so the state is polled every
    // 10 ms for up to about 5 s instead of being read once.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = GoneOrZombie(sleeper);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the sleeper " << sleeper << " still runs";
    // If the check failed, the sleeper is stopped here so that it does not outlive the test by ten
    // minutes.
    if (!gone) ::kill(sleeper, SIGKILL);
}

TEST_F(FakeChildTest, ChildThatLingersAfterItsAnswerKeepsTheAnswer) {
    // The last argument is the time a child may go on after answering, apart from the 60 s it has
    // to answer. With exec the sleep takes the place of the shell, so the process that answered is
    // the one that lingers. The win must survive the kill, and the note tells of it.
    const CheckRun run =
        RunChild(Child(AnswerBody("*") + "exec sleep 600\n"), {1, 1, 1, 600, ""}, 60, 0.2);
    EXPECT_TRUE(run.Won()) << run.note;
    EXPECT_TRUE(Contains(run.note, "still running 0.2 s after its answer; killed")) << run.note;
}

TEST_F(FakeChildTest, MissingProgramIsANote) {
    // A program that cannot be started is reported in the note of the run like other failures, so
    // a caller needs no separate error path.
    const CheckRun run = RunChild({(dir / "no-such-program").string(), {}}, {1, 1, 1, 0, ""}, 5);
    EXPECT_FALSE(run.answered);
    EXPECT_TRUE(Contains(run.note, "could not start")) << run.note;
}

TEST_F(FakeChildTest, ManyChildrenAtOnceKeepTheOrderOfTheJobsAndShowProgress) {
    std::vector<CheckJob> jobs;
    for (int level = 1; level <= 3; ++level)
        for (int r = 1; r <= 3; ++r) jobs.push_back({level, r, static_cast<uint64_t>(r), 100, ""});
    // Nine jobs on four places, so children overlap and may finish in a different order than they
    // were started.
    LevelCheckSettings settings;
    settings.child = Child(AnswerBody("*:1|*:3"));
    settings.parallel = 4;
    settings.childTimeoutSeconds = 60;
    std::FILE* progress = std::tmpfile();
    ASSERT_NE(progress, nullptr);
    settings.progress = progress;
    const std::vector<CheckRun> runs = RunChildren(jobs, settings);
    ASSERT_EQ(runs.size(), jobs.size());
    // Results are matched by index, since a caller may rely on runs[i] belonging to jobs[i]
    // whatever the finishing order. The pattern wins for seeds 1 and 3, so just the second run of
    // each level is lost.
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].level, jobs[i].level);
        EXPECT_EQ(runs[i].run, jobs[i].run);
        EXPECT_TRUE(runs[i].answered) << runs[i].note;
        EXPECT_EQ(runs[i].Won(), jobs[i].seed != 2);
    }
    // Besides going back to the start, this is the positioning step that C requires between
    // writing to a stream and reading from it.
    std::rewind(progress);
    std::string text;
    // The character is held in an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(progress)) != EOF;) text += static_cast<char>(c);
    std::fclose(progress);
    // The carriage return makes each report overwrite the one before on a terminal, and one
    // newline ends the line when the last child is done. The level number after the counter is
    // left open, because it depends on which child finishes first.
    EXPECT_TRUE(Contains(text, "\r[1/9] level ")) << text;
    EXPECT_TRUE(Contains(text, "\r[9/9] level ")) << text;
    EXPECT_EQ(text.back(), '\n');
    // Every run kept its store in memory.
    const std::vector<std::string> seen = ArgsSeen();
    EXPECT_EQ(seen.size(), jobs.size());
    for (const std::string& line : seen) EXPECT_TRUE(DataDirOf(line).empty()) << line;
}

// The whole check over the first three levels of the game's own table.
class WholeCheckTest : public FakeChildTest {
  protected:
    void SetUp() override {
        // The base comes first because it makes dir, which the replay directory below lies in.
        FakeChildTest::SetUp();
        assets = std::make_unique<coretest::AssetRoot>(PAIRLINK_ASSET_ROOT);
        options.assets = PAIRLINK_ASSET_ROOT;
        settings.parallel = 3;
        settings.childTimeoutSeconds = 60;
        settings.progress = nullptr;
        check.enabled = true;
        // Three levels match the three branches of AnswerBody, whose boards and limits agree with
        // the first rows of the table. The lower bound stays at its default, so the check starts
        // at level 1.
        check.to = 3;
        check.replays = (dir / "replays").string();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, with the directory removed last.
        Config::Destory();
        assets.reset();
        FakeChildTest::TearDown();
    }
    // Returns the exit status, with standard output in out and standard error in the errors
    // member, so a failed check can print what the level check complained about. The statuses
    // expected below are 0 when no level is flagged, 1 when one is, and 2 when the check could not
    // begin.
    int Run(std::string& out) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = RunLevelCheck(options, check, settings);
        out = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
        return code;
    }

    std::unique_ptr<coretest::AssetRoot> assets;
    engine::AppOptions options;
    LevelCheckOptions check;
    LevelCheckSettings settings;
    std::string errors;
};

TEST_F(WholeCheckTest, LevelWonInFewerThanHalfOfItsRunsIsFlaggedAndMakesStatusOne) {
    // Level 1 is won every time, level 2 with seeds 1 and 3, level 3 with seed 1 only.
    settings.child = Child(AnswerBody("1:*|2:1|2:3|3:1"));
    check.csv = (dir / "check.csv").string();
    std::string out;
    EXPECT_EQ(Run(out), 1) << errors;
    const std::vector<std::string> lines = SplitLines(out);
    ASSERT_GE(lines.size(), 4u) << out;
    // Seeds 1 to 3 give 11.5, 12.5 and 13.5 s, so the median is 12.5. The reshuffles equal the
    // seeds, and (1 + 2 + 3) / 3 = 2.00 on every level here.
    EXPECT_EQ(lines[1], "    1    6x4  none   no        120   3/3      12.5        2.00        -")
        << out;
    // The times are 21.5, 110.5 and 23.5 s. The lost run counts with its full time, yet the median
    // is still the won 23.5.
    EXPECT_EQ(lines[2], "    2    6x4  none   no        110   2/3      23.5        2.00        -")
        << out;
    // One win in three is fewer than half, and this level alone turns the status into 1. With
    // 31.5, 160.5 and 160.5 s the median is that of a lost run.
    EXPECT_EQ(lines[3],
              "    3    8x5  none   no        160   1/3     160.5        2.00        -  too hard")
        << out;
    EXPECT_TRUE(Contains(out, "3 level(s), 3 run(s) each: 1 flagged")) << out;
    // The hardest run of each level (a lost one before a won one, then the
    // longest) is kept as its replay, with the command that watches it; the
    // other runs' replays go with the check's temporary directory.
    const std::vector<std::pair<std::string, std::string>> hardest = {
        {"  level 1: run 3 (seed 3), won in 13.5 s: ", "1:3"},
        {"  level 2: run 2 (seed 2), lost after 110.5 s: ", "2:2"},
        {"  level 3: run 2 (seed 2), lost after 160.5 s: ", "3:2"}};
    // On level 3 runs 2 and 3 are both lost after 160.5 s, and the earlier one is kept. The
    // command to watch a replay is the child command with --replay added, so here it names the
    // shell and the script.
    for (size_t i = 0; i < hardest.size(); ++i) {
        const std::string kept = check.replays + "/level-" + std::to_string(i + 1) + ".replay";
        EXPECT_TRUE(Contains(out, hardest[i].first + kept + "\n    ")) << out;
        EXPECT_TRUE(Contains(
            out, "\n    /bin/sh " + (dir / "child-1.sh").string() + " --replay " + kept + "\n"))
            << out;
        // The first line of the kept file names the level and seed that recorded it, which proves
        // that the right run was copied and not just the right file name written.
        EXPECT_EQ(SplitLines(ReadFile(kept)).front(), "{\"run\":\"" + hardest[i].second + "\"}");
    }
    size_t keptCount = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(check.replays)) ++keptCount;
    EXPECT_EQ(keptCount, 3u);
    // What children write to standard error stays out of the report, and clean runs do not open a
    // notes section.
    EXPECT_FALSE(Contains(out, "a log line")) << out;
    EXPECT_FALSE(Contains(out, "notes:")) << out;

    const std::vector<std::string> csv = SplitLines(ReadFile(check.csv));
    ASSERT_EQ(csv.size(), 4u);
    // The bot's columns, then the simulated players'.
    EXPECT_EQ(csv[1].rfind("1,6x4,none,no,120,3,3,12.50,2.000,-,,,", 0), 0u) << csv[1];
    // Only the start of the row is compared, up to the notes field; the columns after it depend on
    // the simulated players.
    EXPECT_EQ(csv[3].rfind("3,8x5,none,no,160,1,3,160.50,2.000,-,too hard,,", 0), 0u) << csv[3];
    EXPECT_TRUE(Contains(csv[0], ",casual_pass_rate,")) << csv[0];

    // Seeds 1 to 3 for each level, every run with its store in memory and
    // recording into the one temporary directory, which is gone.
    const std::vector<std::string> seen = ArgsSeen();
    // Three levels with three runs each. The children run side by side, so the pairs of level and
    // seed are gathered in a set instead of being compared line by line.
    ASSERT_EQ(seen.size(), 9u);
    std::set<std::string> runs, recordDirs;
    for (const std::string& line : seen) {
        std::stringstream in(line);
        std::string word, level, seed, record;
        // When an option is recognised, its value is read from the same stream at once, so the
        // next turn of the loop goes on behind it.
        while (in >> word) {
            if (word == "--level") in >> level;
            if (word == "--seed") in >> seed;
            if (word == "--record") in >> record;
        }
        runs.insert(level + ":" + seed);
        EXPECT_TRUE(DataDirOf(line).empty()) << line;
        recordDirs.insert(fs::path(record).parent_path().string());
    }
    // The single parent directory shows that the children shared one place for their recordings.
    // The checks after it make sure that it was really named, and that it was removed once the
    // check had ended.
    ASSERT_EQ(recordDirs.size(), 1u);
    EXPECT_FALSE(recordDirs.begin()->empty());
    EXPECT_FALSE(fs::exists(*recordDirs.begin())) << *recordDirs.begin();
    EXPECT_EQ(runs, (std::set<std::string>{"1:1", "1:2", "1:3", "2:1", "2:2", "2:3", "3:1", "3:2",
                                           "3:3"}));
}

TEST_F(WholeCheckTest, EveryLevelWonIsStatusZeroAndSeedsFollowTheSeedOption) {
    settings.child = Child(AnswerBody("*"));
    check.from = 2;
    check.to = 2;
    check.runs = 2;
    // With two runs and a starting seed of 50, the children must get 50 and 51.
    options.seed = 50;
    std::string out;
    EXPECT_EQ(Run(out), 0) << errors;
    EXPECT_TRUE(Contains(out, "1 level(s), 2 run(s) each: none flagged")) << out;
    const std::vector<std::string> seen = ArgsSeen();
    ASSERT_EQ(seen.size(), 2u);
    std::set<std::string> seeds;
    // The frame limit is counted at 60 frames a second. For this level it comes to 13800 frames,
    // or 230 s, the number that a later test expects in the arguments for playing level 2 again.
    for (const std::string& line : seen) {
        EXPECT_TRUE(Contains(line, "--level 2 ")) << line;
        // The frames a child may play: the level's 110 s and the spare time.
        EXPECT_TRUE(Contains(line, "--frames " + std::to_string((110 + CHILD_SPARE_SECONDS) * 60)))
            << line;
        // Takes two characters after the option, which is enough because both seeds have two
        // digits.
        seeds.insert(line.substr(line.find("--seed ") + 7, 2));
    }
    EXPECT_EQ(seeds, (std::set<std::string>{"50", "51"}));
}

TEST_F(WholeCheckTest, RangeOutsideTheTableOrNoReplayDirectoryIsStatusTwoWithoutAnyRun) {
    settings.child = Child(AnswerBody("*"));
    // Kept aside because the loop overwrites check.replays, and the first two cases need the
    // usable path so that only their range is at fault.
    const std::string replays = check.replays;
    // A directory cannot be made below a regular file, whatever the permissions, so this fails in
    // the same way for every user.
    std::ofstream(dir / "a-file") << "not a directory\n";
    struct Case {
        int from, to;
        std::string replays, message;
    };
    const std::vector<Case> cases = {
        {31, 0, replays, "--from 31 is past the level table's 30 rows"},
        {0, 99, replays, "--to 99 is past the level table's 30 rows"},
        {1, 2, (dir / "a-file" / "replays").string(),
         "could not make the replay directory " + (dir / "a-file" / "replays").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        check.from = c.from;
        check.to = c.to;
        check.replays = c.replays;
        std::string out;
        EXPECT_EQ(Run(out), 2);
        EXPECT_TRUE(Contains(errors, c.message)) << errors;
        // The reason belongs on standard error; standard output stays empty, so nobody takes a
        // half-printed table for a result.
        EXPECT_EQ(out, "");
    }
    // Looked at after the whole loop: none of the three refusals may have started a child first.
    EXPECT_TRUE(ArgsSeen().empty());
}

TEST_F(WholeCheckTest, HardestRunWithoutAWholeReplayIsANoteAndNoOlderReplayStays) {
    // Level 2's child ends its replay without the end line.
    settings.child = Child("[ $level = 2 ] && cut=1\n" + AnswerBody("*"));
    check.to = 2;
    check.runs = 1;
    // The directory already holds files with the names the check uses, and one that it does not.
    // The first must be replaced, the second removed, since it would pass for the replay of this
    // check, and the third left alone.
    fs::create_directories(check.replays);
    for (const char* name : {"level-1.replay", "level-2.replay", "notes.txt"})
        std::ofstream(fs::path(check.replays) / name) << "from an older check\n";
    std::string out;
    // A missing replay costs only the recording. The levels were won, so the status stays 0.
    EXPECT_EQ(Run(out), 0) << errors;
    EXPECT_EQ(ReadFile(fs::path(check.replays) / "level-1.replay"),
              "{\"run\":\"1:1\"}\n{\"f\":1,\"t\":\"end\",\"store\":null}\n");
    // The new recording was cut short, so there is nothing to put in place of the old one, and the
    // old one must go all the same.
    EXPECT_FALSE(fs::exists(fs::path(check.replays) / "level-2.replay"));
    EXPECT_TRUE(fs::exists(fs::path(check.replays) / "notes.txt"));
    EXPECT_TRUE(Contains(out,
                         "  level 2 run 1 (seed 1), the hardest, left its replay cut short (no "
                         "end line)\n"))
        << out;
    // Without its replay the run is given as the arguments that play it again.
    EXPECT_TRUE(Contains(out,
                         "  level 2: run 1 (seed 1), won in 21.5 s: no replay; play it again "
                         "with --headless --memory-store --autoplay --autoplay-report --level 2 "
                         "--seed 1 --frames 13800 --autoplay-delay"))
        << out;
}

TEST_F(WholeCheckTest, BreakInThePlayersCurveIsReportedButLeavesTheStatusAlone) {
    // A table whose first level gives far too little time for its board and
    // whose next two give plenty: a break for the casual player, though the
    // bot wins everything.
    const fs::path root = dir / "assets";
    // The level table is about to be rewritten, so the whole asset tree is copied and the original
    // stays as it is for other tests.
    fs::copy(PAIRLINK_ASSET_ROOT, root, fs::copy_options::recursive);
    engine::Json table;
    ASSERT_TRUE(engine::ParseJson(ReadFile(root / "Config" / "LevelConfig.json"), table));
    table["level"] = engine::Json::array();
    // The level number is the array's size before the entry is added, plus one, which gives 1, 2
    // and 3.
    for (int time : {10, 600, 600})
        table["level"].push_back(
            engine::Json{{"level", static_cast<int>(table["level"].size()) + 1},
                         {"size", "1"},
                         {"time", time},
                         {"haveBomb", false},
                         {"moveType", 0}});
    // The stream is a temporary, so the new table is flushed and closed before the check reads it.
    std::ofstream(root / "Config" / "LevelConfig.json", std::ios::trunc)
        << engine::WriteJson(table);
    options.assets = root.string();
    // The script still reports its own fixed limits, such as 120 s for level 1 where this table
    // says 10. Such a difference is only noted, so the wins count and no level is flagged.
    settings.child = Child(AnswerBody("*"));
    check.deals = 4;
    check.csv = (dir / "check.csv").string();
    std::string out;
    // The break is found in the curve of the simulated players. The status follows the bot's wins
    // alone, so it stays 0.
    EXPECT_EQ(Run(out), 0) << errors << out;
    EXPECT_TRUE(Contains(out,
                         "1 break(s) in the casual curve (harder than the two levels "
                         "after): 1\n"))
        << out;
    const std::vector<std::string> csv = SplitLines(ReadFile(check.csv));
    ASSERT_EQ(csv.size(), 4u);
    // Everything from the last comma on is the last column, where the break is marked on the row
    // of the level that is too hard.
    EXPECT_EQ(csv[1].substr(csv[1].rfind(',')), ",break") << csv[1];
}

// ---------------------------------------------------------------- the chart

class LevelCheckChartTest : public DrawingTest {
  protected:
    // The game's own thirty levels with made-up results: every fifth level flagged.
    static std::vector<LevelVerdict> FakeVerdicts(int count) {
        // Levels 5, 10 and so on get one win out of three, which agrees with their flag, and a
        // median equal to the whole limit. The others use 45 percent: level 1 has a limit of 106 s
        // and a median of 47.7, which leaves part of its bar unused and so visible in the chart.
        std::vector<LevelVerdict> verdicts;
        for (int i = 1; i <= count; ++i) {
            LevelVerdict v;
            v.level = Level(i, 100 + 6 * i, i % 3 == 0, i % 6);
            v.runs = 3;
            v.answered = 3;
            v.flagged = i % 5 == 0;
            v.wins = v.flagged ? 1 : 3;
            v.medianSeconds = v.flagged ? v.level.timeLimit : v.level.timeLimit * 0.45;
            v.reshufflesPerPlay = 0.5;
            verdicts.push_back(v);
        }
        return verdicts;
    }

    struct Counts {
        // Pixel counts: the three bar colours and the dark pixels of text and axes. The colour
        // ranges do not overlap, so a pixel is counted at most once.
        int used = 0, flagged = 0, limit = 0, ink = 0;
    };
    static Counts CountColours(SDL_Surface* s) {
        Counts counts;
        // In this format the bytes lie in the order red, green, blue, alpha on any machine, so the
        // offsets below hold whatever format the PNG was loaded in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                // Rows are stepped by pitch, not by width times four, because a surface may pad
                // its rows.
                const Uint8* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
                // A difference of up to 5 in each channel is let through, so slight rounding does
                // not matter, while blended pixels at the edges of shapes are mostly left out.
                auto near = [p](int r, int g, int b) {
                    return std::abs(p[0] - r) < 6 && std::abs(p[1] - g) < 6 &&
                           std::abs(p[2] - b) < 6;
                };
                if (near(0x2F, 0x6F, 0xD0)) ++counts.used;
                if (near(0xE0, 0x49, 0x2B)) ++counts.flagged;
                if (near(0xD3, 0xDD, 0xEA)) ++counts.limit;
                if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++counts.ink;
            }
        // Only the converted copy is freed; the surface passed in still belongs to the caller.
        SDL_FreeSurface(rgba);
        return counts;
    }
};

TEST_F(LevelCheckChartTest, ChartIsWrittenAtTheAskedSizeWithBarsAndText) {
    // The chart has text in it, so the fonts must be ready before it is drawn; without them the
    // rest of the test would mean little.
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    const fs::path file =
        fs::temp_directory_path() / ("pairlink-chart-" + std::to_string(::getpid()) + ".png");
    struct SizeCase {
        int width, height;
    };
    // The second size shows that the layout follows the size asked for instead of the default one.
    for (const SizeCase& size : {SizeCase{CHART_WIDTH, CHART_HEIGHT}, SizeCase{800, 500}}) {
        SCOPED_TRACE(size.width);
        std::string error;
        ASSERT_TRUE(WriteDifficultyChart(FakeVerdicts(30), 3, file.string(), error, size.width,
                                         size.height))
            << error;
        // The file is loaded again, so the checks look at what was written to disk and not at a
        // surface in memory.
        SDL_Surface* png = IMG_Load(file.string().c_str());
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->w, size.width);
        EXPECT_EQ(png->h, size.height);
        const Counts counts = CountColours(png);
        // The limits scale with the picture: at 800x500 they are 4000 pixels for used and for
        // unused bar parts, and 1000 for flagged bars and for ink. Flagged bars have the lower
        // limit because only six of the thirty levels are flagged.
        const int area = size.width * size.height;
        // The bars: used parts, flagged ones, and the unused rest of each limit.
        EXPECT_GT(counts.used, area / 100);
        EXPECT_GT(counts.flagged, area / 400);
        EXPECT_GT(counts.limit, area / 100);
        // Titles, tick labels and axes.
        EXPECT_GT(counts.ink, area / 400);
        // Setting this variable keeps a copy of each size for looking at by eye, with the width
        // added to the name so that the second does not overwrite the first.
        if (const char* dump = std::getenv("PAIRLINK_DUMP_CHART"))
            fs::copy_file(file, std::string(dump) + "-" + std::to_string(size.width) + ".png",
                          fs::copy_options::overwrite_existing);
        SDL_FreeSurface(png);
    }
    // Nothing of the chart stays in the scene.
    EXPECT_TRUE(engine::Canvas::CollectGraphicsInDrawOrder().empty());
    fs::remove(file);
}

TEST_F(LevelCheckChartTest, ChartThatCannotBeWrittenSaysSo) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    std::string error;
    // The directory does not exist, so drawing may succeed but saving cannot. The message has to
    // name the path, which is what a user needs to correct the option.
    EXPECT_FALSE(WriteDifficultyChart(FakeVerdicts(3), 3, "/nonexistent-dir/chart.png", error));
    EXPECT_TRUE(Contains(error, "/nonexistent-dir/chart.png")) << error;
    // Refused for its size: 100 by 100 leaves no room for a chart, even though the path itself is
    // an ordinary one.
    EXPECT_FALSE(WriteDifficultyChart(FakeVerdicts(3), 3, "/tmp/x.png", error, 100, 100));
}

}  // namespace
