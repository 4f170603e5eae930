// The level check's reports: the table for standard output and the CSV file.
#include <algorithm>
#include <cstdio>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"
#include "app/PlayerModel.h"
#include "board/BoardModel.h"

using levelcheck::BoardText;

namespace levelcheck {

// Turns the finished verdicts and predictions of a level check into text; the functions here
// return strings and leave printing and saving to their callers. Both tables collect rows of
// ready-made cells and hand them to one column formatter, while the CSV is joined cell by cell
// with quoting where needed. Small helpers for numbers, slide names, bombs and flags serve more
// than one report, so a change in one of them shows in several outputs. The hardest run's replay
// path is printed as it stands in the verdict, so KeepHardestReplays has to come first: until then
// the path points into the temporary recording directory.
std::string BoardText(const CheckedLevel& level) {
    return std::to_string(level.rows) + "x" + std::to_string(level.cols);
}

}  // namespace levelcheck

namespace {

// The number of decimals is passed through the `*` in the format, so Fixed(12.5, 1) gives "12.5"
// and Fixed(12.5, 2) gives "12.50". snprintf cuts at the buffer's size instead of writing past it.
std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Fills with blanks up to width: in front of the text when right is true, so that numbers line up
// at their last digit, behind it otherwise. Longer text comes back whole, never cut.
std::string Pad(const std::string& text, size_t width, bool right) {
    // Count characters, not bytes, so that the columns line up.
    size_t length = 0;
    // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, and those are
    // skipped. "é" is the bytes C3 A9: C3 counts, A9 does not, so its length is 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++length;
    // Must come before the subtraction below: both sizes are unsigned, so a text longer than width
    // would wrap to a huge fill.
    if (length >= width) return text;
    const std::string fill(width - length, ' ');
    return right ? fill + text : text + fill;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside
// it: a, "b" becomes "a, ""b""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Tells "no bomb was played" (a dash) from "none was defused", which reads like 0/3.
std::string DefusedText(const LevelVerdict& v) {
    if (v.bombPlays == 0) return "-";
    return std::to_string(v.bombsDefused) + "/" + std::to_string(v.bombPlays);
}

// Empty for a level that is not flagged: a blank last column in the table, an empty field in the
// CSV.
std::string FlagText(const LevelVerdict& v) {
    return v.flagged ? "too hard" : "";
}

}  // namespace

// A value that no case names keeps its number in brackets, so an unexpected move type in the level
// data can be seen in the report.
std::string SlideRuleName(int moveType) {
    switch (moveType) {
        case SlideRule::NONE:
            return "none";
        case SlideRule::DOWN:
            return "down";
        case SlideRule::LEFT:
            return "left";
        case SlideRule::UP:
            return "up";
        case SlideRule::RIGHT:
            return "right";
        case SlideRule::ROTATING:
            return "rotate";
        default:
            return "none (" + std::to_string(moveType) + ")";
    }
}

namespace {

// Columns padded to their widest cell; the last one is not padded.
std::string Columns(const std::vector<std::string>& heads, const std::vector<bool>& right,
                    const std::vector<std::vector<std::string>>& rows) {
    // Widths are in bytes, never less than the characters Pad counts, so no cell outgrows its
    // column. They are indexed by the heads: a row may not have more cells than there are heads,
    // and right needs an entry for each column.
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
        // The blanks were stripped because an empty last cell still leaves the two-blank separator
        // and the padding of the cell before it.
        return text + "\n";
    };
    std::string text = line(heads);
    for (const auto& row : rows) text += line(row);
    return text;
}

// Adding half of whole makes the integer division round to the nearest: 2 of 3 is (200 + 1) / 3 =
// 67%. With nothing to divide by it gives a dash.
std::string Percent(int part, int whole) {
    if (whole <= 0) return "-";
    return std::to_string((part * 100 + whole / 2) / whole) + "%";
}

}  // namespace

namespace {

// "won in 12.5 s", "lost after 160.0 s", "unfinished after 3.0 s".
std::string OutcomeText(const CheckRun& run) {
    const std::string seconds = Fixed(run.secondsUsed, 1) + " s";
    if (run.Won()) return "won in " + seconds;
    // A run neither won nor lost is one that stopped before the level was decided, such as at its
    // frame limit.
    return (run.lost ? "lost after " : "unfinished after ") + seconds;
}

}  // namespace

std::string FormatCheckTable(const std::vector<LevelVerdict>& verdicts, int runsPerLevel,
                             const ChildCommand& game) {
    const std::vector<std::string> heads = {"level", "board",    "slide",      "bomb",    "limit s",
                                            "wins",  "median s", "reshuffles", "defused", "flag"};
    // One entry per head, in the same order; a new column needs its head, its side here and its
    // cell in the rows below.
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
    std::string text = Columns(heads, right, rows);

    bool anyNote = false;
    for (const LevelVerdict& v : verdicts)
        for (const std::string& note : v.notes) {
            // The heading is written with the first note found, so a check without notes has no
            // empty section.
            if (!anyNote) text += "\nnotes:\n";
            anyNote = true;
            text += "  level " + std::to_string(v.level.level) + " " + note + "\n";
        }
    // The hardest run of each level: its replay and the command that watches
    // it, or without a replay the arguments that play it again.
    bool anyHardest = false;
    for (const LevelVerdict& v : verdicts) {
        if (!v.hardest) continue;
        if (!anyHardest)
            text +=
                "\nhardest run of each level, kept as a replay (the command watches it in a "
                "window; add --headless to check its outcome):\n";
        anyHardest = true;
        const CheckRun& run = *v.hardest;
        text += "  level " + std::to_string(v.level.level) + ": run " + std::to_string(run.run) +
                " (seed " + std::to_string(run.seed) + "), " + OutcomeText(run) + ": ";
        // KeepHardestReplays takes the path out of the run and puts it back only after the file
        // has been moved, so an empty path means there is nothing to watch.
        if (run.replay.empty()) {
            std::string args;
            // These are the run's own arguments only; the program and its assets or font options
            // are not among them. Each brings its leading blank, which is why the text before them
            // ends without one.
            for (const std::string& a : ReproduceRunArgs(run)) args += " " + a;
            text += "no replay; play it again with" + args + "\n";
            continue;
        }
        text += run.replay + "\n    " + WatchReplayCommand(game, run.replay) + "\n";
    }

    std::string flagged;
    int flaggedCount = 0;
    for (const LevelVerdict& v : verdicts)
        if (v.flagged) {
            // The count also decides the comma: it is still 0 at the first flagged level. Levels 3
            // and 7 give "3, 7" and a count of 2.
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
    return FormatCheckCsv(verdicts, {});
}

// Predictions are matched to verdicts by position, with no look at the level number, so both lists
// must be in the same order. The player columns are named after the first prediction, so the
// others must list the same players in the same order.
std::string FormatCheckCsv(const std::vector<LevelVerdict>& verdicts,
                           const std::vector<LevelPrediction>& predictions) {
    std::string text =
        "level,board,slide,bomb,time_limit,wins,runs,median_seconds,reshuffles_per_play,"
        "bomb_defused,flag,notes,replay";
    if (!predictions.empty()) {
        for (const PlayerVerdict& p : predictions.front().players)
            for (const char* column :
                 {"_pass_rate", "_median_seconds", "_low_seconds", "_high_seconds",
                  "_forced_per_play", "_reshuffles_per_play", "_bomb_defused_rate"})
                text += "," + CsvField(p.player + column);
        text +=
            ",clears_without_reshuffle,clears_not,clears_unknown,target_pass_rate,"
            "suggested_time,curve_break";
    }
    text += "\n";
    for (size_t i = 0; i < verdicts.size(); ++i) {
        const LevelVerdict& v = verdicts[i];
        std::string notes;
        // Notes share one cell, parted by a bar, so that a level stays a single record.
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
            notes,
            v.hardest ? v.hardest->replay : std::string()};
        for (size_t c = 0; c < cells.size(); ++c) text += (c ? "," : "") + CsvField(cells[c]);
        if (i < predictions.size()) {
            const LevelPrediction& lp = predictions[i];
            for (const PlayerVerdict& p : lp.players) {
                // Rates are written as fractions, 0.850 where the prediction table shows 85%. The
                // cells from here on must keep the order of the header's column names.
                text += "," + Fixed(p.PassRate(), 3);
                text += "," + (p.medianSeconds ? Fixed(*p.medianSeconds, 2) : std::string());
                text += "," + Fixed(p.lowSeconds, 2) + "," + Fixed(p.highSeconds, 2);
                text += "," + Fixed(p.forcedPerPlay, 2) + "," + Fixed(p.reshufflesPerPlay, 3);
                // Without the cast 2 of 3 would be an integer division and give 0 instead of
                // 0.667; no bomb plays leave the field empty.
                text +=
                    "," + (p.bombPlays ? Fixed(static_cast<double>(p.bombsDefused) / p.bombPlays, 3)
                                       : std::string());
            }
            text += "," + std::to_string(lp.clearYes) + "," + std::to_string(lp.clearNo) + "," +
                    std::to_string(lp.clearUnknown) + "," + Fixed(lp.target, 3) + "," +
                    (lp.suggestedTime ? std::to_string(*lp.suggestedTime) : std::string()) + "," +
                    (lp.curveBreak ? "break" : "");
        }
        text += "\n";
    }
    return text;
}

// curvePlayer is an index into each prediction's players and picks whose times and counts fill the
// detail columns. An index out of range is allowed: the heading falls back to "player" and those
// cells become dashes.
std::string FormatPredictionTable(const std::vector<LevelPrediction>& predictions,
                                  size_t curvePlayer, bool suggested) {
    std::vector<std::string> heads = {"level", "board", "slide", "bomb", "limit s"};
    std::vector<bool> right = {true, true, false, false, true};
    std::string curveName = "player";
    if (!predictions.empty()) {
        for (const PlayerVerdict& p : predictions.front().players) {
            heads.push_back(p.player);
            right.push_back(true);
        }
        if (curvePlayer < predictions.front().players.size())
            curveName = predictions.front().players[curvePlayer].player;
    }
    for (const std::string& h : std::vector<std::string>{
             curveName + " s", "spread s", "forced", "reshuffles", "defused", "clears", "target"}) {
        heads.push_back(h);
        right.push_back(true);
    }
    // This column stands just before the flag; the same condition adds its cell in the rows, and
    // the two must stay in step.
    if (suggested) {
        heads.push_back("suggested s");
        right.push_back(true);
    }
    heads.push_back("flag");
    right.push_back(false);
    std::vector<std::vector<std::string>> rows;
    std::string breaks;
    int breakCount = 0;
    for (const LevelPrediction& lp : predictions) {
        const CheckedLevel& l = lp.level;
        std::vector<std::string> row = {std::to_string(l.level), BoardText(l),
                                        SlideRuleName(l.moveType), l.haveBomb ? "yes" : "no",
                                        std::to_string(l.timeLimit)};
        for (const PlayerVerdict& p : lp.players) row.push_back(Percent(p.passes, p.deals));
        const PlayerVerdict* c =
            curvePlayer < lp.players.size() ? &lp.players[curvePlayer] : nullptr;
        row.push_back(c && c->medianSeconds ? Fixed(*c->medianSeconds, 1) : "-");
        // The low and high seconds in whole numbers, such as 41-58; without deals there is no
        // spread to show.
        row.push_back(c && c->deals ? Fixed(c->lowSeconds, 0) + "-" + Fixed(c->highSeconds, 0)
                                    : "-");
        row.push_back(c ? Fixed(c->forcedPerPlay, 1) : "-");
        row.push_back(c ? Fixed(c->reshufflesPerPlay, 2) : "-");
        row.push_back(c && c->bombPlays ? Percent(c->bombsDefused, c->bombPlays) : "-");
        // Deals that clear without a reshuffle: yes/all, and how many the search left open.
        const int deals = lp.clearYes + lp.clearNo + lp.clearUnknown;
        // With 17 yes, 2 no and 1 open this reads "17/20 (1 ?)"; the bracket is left out when
        // nothing is open.
        row.push_back(std::to_string(lp.clearYes) + "/" + std::to_string(deals) +
                      (lp.clearUnknown ? " (" + std::to_string(lp.clearUnknown) + " ?)" : ""));
        row.push_back(Fixed(lp.target * 100, 0) + "%");
        if (suggested) row.push_back(lp.suggestedTime ? std::to_string(*lp.suggestedTime) : "none");
        row.push_back(lp.curveBreak ? "break" : "");
        if (lp.curveBreak) breaks += (breakCount++ ? ", " : "") + std::to_string(l.level);
        rows.push_back(std::move(row));
    }
    std::string text = Columns(heads, right, rows);
    // The first player of the first level stands for all in the summary line, which assumes equal
    // deals throughout.
    const int deals = predictions.empty() || predictions.front().players.empty()
                          ? 0
                          : predictions.front().players.front().deals;
    text += "\n" + std::to_string(predictions.size()) + " level(s), " + std::to_string(deals) +
            " deal(s) each for every player: ";
    if (breakCount == 0)
        text += "no break in the " + curveName + " curve\n";
    else
        text += std::to_string(breakCount) + " break(s) in the " + curveName +
                " curve (harder than the two levels after): " + breaks + "\n";
    return text;
}
