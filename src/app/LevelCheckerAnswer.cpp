// Reading a child's answer line, and the text helpers the check's units share.
#include <cctype>
#include <cmath>
#include <cstdint>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"
#include "engine/Json.h"

namespace levelcheck {

namespace {
// The cast to unsigned char matters: isspace is undefined for negative values, which the bytes of
// non-ASCII text can be. A text of nothing but spaces leaves b equal to e and gives an empty
// string.
std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}
}  // namespace

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test is <= so that a start at the very end still makes one harmless empty pass. "a\n"
    // gives "a", then an empty piece from start 2 that is dropped, then start 3 ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace levelcheck

namespace {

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

// Only a JSON integer passes: 3.0 is refused although it is whole, and so is 3000000000, because
// the range is tested before get<int> narrows the value.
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

}  // namespace

// Everything is read into a copy, so a refused line leaves run as it was, with only error set. The
// copy starts from run, which keeps what the answer does not carry, such as the run number, the
// seed and the replay path.
bool ParseRunAnswer(const std::string& line, int level, CheckRun& run, std::string& error) {
    engine::Json j;
    if (!engine::ParseJson(line, j) || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    CheckRun read = run;
    int answeredLevel = 0;
    // The chain stops at the first member that fails, so error names that one.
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
    // Null stays apart from false: no value means no bomb outcome, while false means the bomb was
    // not defused.
    read.bombDefused =
        bomb->is_null() ? std::optional<bool>() : std::optional<bool>(bomb->get<bool>());
    if (answeredLevel != level) {
        error = "it answers for level " + std::to_string(answeredLevel);
        return false;
    }
    // Only both at once is refused. Neither is a valid answer, and CheckRun::Won() then counts the
    // run as not won.
    if (read.won && read.lost) {
        error = "it says won and lost";
        return false;
    }
    if (read.secondsUsed < 0 || read.reshuffles < 0) {
        error = "it counts below zero";
        return false;
    }
    // Set only after the last test, so an answered run is one whose members were all read and
    // agree with each other.
    read.answered = true;
    run = read;
    return true;
}
