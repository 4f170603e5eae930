// The level check's reports: the table for standard output and the CSV file.
#include <algorithm>
#include <cstdio>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"
#include "board/BoardModel.h"

using levelcheck::BoardText;

namespace levelcheck {

std::string BoardText(const CheckedLevel& level) {
    return std::to_string(level.rows) + "x" + std::to_string(level.cols);
}

}  // namespace levelcheck

namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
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

std::string DefusedText(const LevelVerdict& v) {
    if (v.bombPlays == 0) return "-";
    return std::to_string(v.bombsDefused) + "/" + std::to_string(v.bombPlays);
}

std::string FlagText(const LevelVerdict& v) {
    return v.flagged ? "too hard" : "";
}

}  // namespace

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
