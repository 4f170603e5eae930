#pragma once

// What every fuzz target shares: where the shipped assets are, a quiet log,
// a scratch directory and the way a target reports a broken promise.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"

// A promise the code under test broke: printed, then the run aborts, so that
// libFuzzer keeps the input as a finding.
#define FUZZ_CHECK(condition, message)                                                        \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d): %s\n", #condition, __FILE__, \
                         __LINE__, std::string(message).c_str());                             \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

namespace fuzz {

// The asset tree the targets read: $PAIRLINK_ASSETS, else the source tree's.
inline std::string AssetRoot() {
    if (const char* root = std::getenv("PAIRLINK_ASSETS"); root && *root) return root;
    return PAIRLINK_FUZZ_ASSET_ROOT;
}

// The game logs every malformed input; echoing all of it would slow the run
// to a crawl. PAIRLINK_FUZZ_LOG=1 shows it.
inline void QuietLog() {
    engine::Log::SetEchoToStderr(std::getenv("PAIRLINK_FUZZ_LOG") != nullptr);
}

// A private directory for the target's files, in memory where the system
// offers it (every save syncs the file).
inline std::filesystem::path ScratchDir(const char* name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / (std::string("pairlink-fuzz-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    // Gone again when the run ends normally.
    struct Remover {
        fs::path dir;
        ~Remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    };
    static Remover remover{dir};
    return dir;
}

inline void EmptyDir(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
