// The level check's replays: every child records itself into a private
// temporary directory; each level's hardest run is kept in the replay
// directory under a name a designer finds, and the temporary directory goes
// with the rest.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "app/LevelChecker.h"
#include "app/LevelCheckerParts.h"
#include "engine/Json.h"

namespace fs = std::filesystem;
using levelcheck::NonEmptyLines;

CheckRecordings::~CheckRecordings() {
    if (dir.empty()) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

bool CheckRecordings::Make(std::string& error) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "pairlink-check-XXXXXX").string();
    // Private to this user (mkdtemp makes it 0700).
    if (!::mkdtemp(pattern.data())) {
        error = "no temporary directory for the runs' replays (" + pattern +
                "): " + std::strerror(errno);
        return false;
    }
    dir = pattern;
    return true;
}

std::string CheckRecordings::PathOf(int level, int run) const {
    return (fs::path(dir) /
            ("level-" + std::to_string(level) + "-run-" + std::to_string(run) + ".replay"))
        .string();
}

std::string LevelReplayName(int level) {
    return "level-" + std::to_string(level) + ".replay";
}

namespace {

// Why a child's replay is not one that plays back whole; empty when it is:
// the last line is the end line, written only when the run ended in order.
std::string ReplayFault(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "left no replay";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = NonEmptyLines(text);
    engine::Json last;
    if (lines.size() >= 2 && engine::ParseJson(lines.back(), last) && last.is_object()) {
        const auto kind = last.find("t");
        if (kind != last.end() && kind->is_string() && kind->get<std::string>() == "end") return "";
    }
    return "left its replay cut short (no end line)";
}

// Moves from to to, over what is there; across file systems by a copy.
bool MoveFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    const fs::path temp = to.string() + ".part";
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, to, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "could not write " + to.string() + ": " + ec.message();
        return false;
    }
    fs::remove(from, ec);
    return true;
}

// A word of a command line as a shell reads it.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./=:,+-@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

bool KeepHardestReplays(std::vector<LevelVerdict>& verdicts, const std::string& dir,
                        std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "could not make the replay directory " + dir + (ec ? ": " + ec.message() : "");
        return false;
    }
    // Every level is seen to, whatever failed before it; the first failure is told.
    bool whole = true;
    auto failed = [&](const std::string& why) {
        if (whole) error = why;
        whole = false;
    };
    for (LevelVerdict& v : verdicts) {
        const fs::path kept = fs::path(dir) / LevelReplayName(v.level.level);
        std::string recorded;
        if (v.hardest) recorded = std::exchange(v.hardest->replay, std::string());
        if (!recorded.empty()) {
            const std::string fault = ReplayFault(recorded);
            std::string why;
            if (fault.empty() && MoveFile(recorded, kept, why)) {
                v.hardest->replay = kept.string();
                continue;
            }
            if (fault.empty()) {
                failed(why);
                continue;
            }
            v.notes.push_back("run " + std::to_string(v.hardest->run) + " (seed " +
                              std::to_string(v.hardest->seed) + "), the hardest, " + fault);
        }
        // No replay of this check: none of an older one either.
        fs::remove(kept, ec);
        if (ec) failed("could not remove the older " + kept.string() + ": " + ec.message());
    }
    return whole;
}

std::string WatchReplayCommand(const ChildCommand& game, const std::string& replay) {
    std::string command = ShellWord(game.program);
    for (const std::string& a : game.args) command += " " + ShellWord(a);
    return command + " --replay " + ShellWord(replay);
}
