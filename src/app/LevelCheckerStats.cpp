// The level check's statistics: the runs of each level summed up.
#include <algorithm>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"

using levelcheck::BoardText;

// Folds the runs of each level into one verdict, in the order of the levels. Runs are matched by
// level number in a scan of the whole list, so a level without runs still gets a verdict, and a
// level listed twice counts its runs twice.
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
            // An unanswered run has left its note by now but counts in none of the figures below.
            if (!run.answered) continue;
            ++v.answered;
            if (run.Won()) ++v.wins;
            // Losing beats winning for hardness; then the seconds used.
            auto hardness = [](const CheckRun& r) { return std::pair(!r.Won(), r.secondsUsed); };
            // Pairs compare the loss first, so a loss after 10 s is harder than a win after 90 s.
            // The strict comparison keeps the earlier of two equal runs.
            if (!v.hardest || hardness(run) > hardness(*v.hardest)) v.hardest = run;
            seconds.push_back(run.secondsUsed);
            reshuffles += run.reshuffles;
            // An empty bombDefused adds nothing to the bomb plays; a false one counts as a play
            // without a defusal.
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
        // Measured against the runs asked for, so an unanswered run weighs like a loss. Of 5 runs,
        // 2 wins are flagged (4 < 5) and 3 are not; exactly half is not flagged.
        v.flagged = v.wins * 2 < runsPerLevel;
        verdicts.push_back(std::move(v));
    }
    return verdicts;
}
