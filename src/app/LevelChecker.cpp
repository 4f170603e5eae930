// The level check as a whole: the level table, the seeds, the jobs, and what
// is printed and written at the end. Running the children, reading their
// answers, the statistics and the reports are units of their own.
#include "app/LevelChecker.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "app/LevelCheckerParts.h"
#include "app/PlayerModel.h"
#include "core/Config.h"
#include "core/JsonExtention.h"
#include "engine/Assets.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"

namespace levelcheck {
namespace {
// Set from the signal handler when the check is interrupted.
std::atomic<bool> interrupted{false};
}  // namespace

bool Interrupted() {
    return interrupted.load();
}

void ClearInterrupted() {
    interrupted.store(false);
}

void Interrupt(int) {
    interrupted.store(true);
}

}  // namespace levelcheck

namespace {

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

std::vector<int> NewPlayerTypeCounts() {
    // A new player owns the default picture sets; a level draws one of them.
    const Config* config = Config::Instance();
    std::vector<int> ids;
    if (const engine::Json* node =
            JsonExtention::GetNode(config->commonNode(), "defaultGallery", false);
        node && node->is_array())
        for (const engine::Json& id : *node)
            if (id.is_number_integer()) ids.push_back(id.get<int>());
    std::vector<int> counts;
    for (const GalleryData& gallery : config->GetGalleryDataByIds(ids))
        if (gallery.typeCount > 0) counts.push_back(gallery.typeCount);
    if (counts.empty())
        for (const GalleryData& gallery : config->GetGalleryData())
            if (gallery.typeCount > 0) counts.push_back(gallery.typeCount);
    if (counts.empty()) counts.push_back(1);
    return counts;
}

std::vector<uint64_t> RunSeeds(std::optional<uint64_t> seed, int runs) {
    std::vector<uint64_t> seeds;
    const uint64_t first = seed.value_or(1);
    for (int i = 0; i < runs; ++i) seeds.push_back(first + static_cast<uint64_t>(i));
    return seeds;
}

// ---------------------------------------------------------------- the whole check

int RunLevelCheck(const engine::AppOptions& options, const LevelCheckOptions& check) {
    LevelCheckSettings settings;
    settings.child = DefaultChildCommand(options);
    // Ctrl-C ends every child before the check ends.
    struct sigaction action {};
    action.sa_handler = levelcheck::Interrupt;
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
    levelcheck::ClearInterrupted();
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
    PlayerSet players;
    std::string playersError;
    const std::string playersFile = check.players.empty() ? DefaultPlayersFile() : check.players;
    if (!LoadPlayerSet(playersFile, players, playersError)) return fail(playersError);
    // Every child records itself into a directory of the check's own, gone
    // when the check ends; the hardest run of each level is kept in the
    // replay directory, which must be there to take them.
    const std::string replayDir =
        check.replays.empty() ? LevelCheckOptions::DEFAULT_REPLAYS : check.replays;
    std::error_code ec;
    std::filesystem::create_directories(replayDir, ec);
    if (ec || !std::filesystem::is_directory(replayDir))
        return fail("could not make the replay directory " + replayDir +
                    (ec ? ": " + ec.message() : ""));
    CheckRecordings recordings;
    std::string recordingsError;
    if (!recordings.Make(recordingsError)) return fail(recordingsError);

    const std::vector<CheckedLevel> levels(table.begin() + (from - 1), table.begin() + to);
    const std::vector<uint64_t> seeds = RunSeeds(options.seed, runsPerLevel);
    std::vector<CheckJob> jobs;
    for (const CheckedLevel& level : levels)
        for (int r = 1; r <= runsPerLevel; ++r)
            jobs.push_back({level.level, r, seeds[static_cast<size_t>(r - 1)],
                            (std::max(0, level.timeLimit) + CHILD_SPARE_SECONDS) * 60,
                            recordings.PathOf(level.level, r)});

    LevelCheckSettings childSettings = settings;
    if (check.jobs > 0) childSettings.parallel = check.jobs;
    // The simulated players play the same levels on the game's board model in
    // worker processes, forked before any other thread exists; the children
    // are then waited on by a thread of their own that sleeps in poll, while
    // this one collects the players' figures.
    PredictionSettings predict;
    predict.deals = std::max(1, check.deals);
    predict.seed = options.seed.value_or(1);
    predict.suggestTimes = check.suggestTimes;
    predict.typeCounts = NewPlayerTypeCounts();
    predict.workers = check.jobs > 0 ? check.jobs : static_cast<int>(OnlineCores());
    PredictionJob playing = StartPredictions(levels, players, predict);
    std::vector<CheckRun> runs;
    std::thread children([&] { runs = RunChildren(jobs, childSettings); });
    const std::vector<LevelPrediction> predictions = FinishPredictions(playing);
    children.join();
    if (levelcheck::Interrupted()) {
        std::fprintf(stderr, "pairlink: the level check was interrupted\n");
        return 130;
    }
    std::vector<LevelVerdict> verdicts = SumUpRuns(levels, runs, runsPerLevel);
    std::string keepError;
    const bool replaysKept = KeepHardestReplays(verdicts, replayDir, keepError);

    const size_t curvePlayer = CurvePlayerIndex(players);

    const std::string report = FormatCheckTable(verdicts, runsPerLevel, settings.child) +
                               "\nsimulated players:\n" +
                               FormatPredictionTable(predictions, curvePlayer, check.suggestTimes);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);

    bool written = replaysKept;
    if (!replaysKept) fail(keepError);
    std::string error;
    if (!check.csv.empty() &&
        !WriteTextFile(check.csv, FormatCheckCsv(verdicts, predictions), error)) {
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
            if (!WriteDifficultyChart(verdicts, predictions, curvePlayer, runsPerLevel, check.chart,
                                      error)) {
                fail(error);
                written = false;
            }
            engine::Renderer::ReleaseOffscreen();
            if (!fontsWereReady) engine::Fonts::Shutdown();
        }
    }
    if (!written) return 2;
    // Only the bot's losses fail the check. A break in the players' curve is
    // in the table, the CSV and the chart; the players are an estimate.
    for (const LevelVerdict& v : verdicts)
        if (v.flagged) return 1;
    return 0;
}
