// A mobile host that starts the whole game, drives its frames, plays a
// rewarded video through the C interface and stops it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "pairlink/host.h"
#include "services/native/AdsManager.h"
#include "ui/UIManager.h"

namespace {

// Receives the plain requests only; the other members of the callback table stay null in the test
// below.
struct Host {
    std::vector<std::string> requests;
    std::thread::id requestThread;
};

TEST(HostFramesTest, AHostStartsTheGameRunsFramesPaysAVideoOnTheMainLoopAndStops) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run side by side out of each other's
    // data, and the removal below makes the game start without saved progress.
    const fs::path data =
        fs::temp_directory_path() / ("pairlink-host-" + std::to_string(::getpid()));
    fs::remove_all(data);

    Host host;
    pairlink_host_callbacks callbacks{};
    callbacks.user_data = &host;
    callbacks.call = [](void* user, const char* method) {
        auto* h = static_cast<Host*>(user);
        h->requests.push_back(method);
        h->requestThread = std::this_thread::get_id();
    };
    // The callbacks are in place before the start, so requests made while the game comes up reach
    // the host too.
    pairlink_host_set_callbacks(&callbacks);

    // A named string is needed here: argv keeps only its c_str(), and the pointer into a temporary
    // would dangle before the start reads it.
    const std::string dataDir = data.string();
    const char* argv[] = {"host",       "--headless",
                          "--data-dir", dataDir.c_str(),
                          "--assets",   PAIRLINK_ASSET_ROOT,
                          "--seed",     "5",
                          "--level",    "1"};
    ASSERT_EQ(pairlink_host_start(10, argv), 0);
    EXPECT_NE(pairlink_host_start(10, argv), 0) << "a second start while running is refused";
    for (int i = 0; i < 10; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    ASSERT_TRUE(UIManager::Registry().Get("GameUI"));

    AdsManager* ads = AdsManager::instance.Get();
    ASSERT_NE(ads, nullptr);
    // A default id belongs to no thread, so it stands for "not paid yet".
    std::thread::id paidOn;
    ads->ShowVideo([&] { paidOn = std::this_thread::get_id(); });
    // Only the last request is looked at, so it does not matter what else the game asked for
    // during its start and first ten frames.
    ASSERT_EQ(host.requests.back(), "showRewardedVideo");
    EXPECT_EQ(host.requestThread, std::this_thread::get_id());

    std::thread other([] { pairlink_host_on_java_back(); });
    other.join();
    EXPECT_EQ(paidOn, std::thread::id()) << "nothing is paid outside a frame";
    ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id());

    // The back key ends the game: the frame answers 0 and the host stops it.
    engine::Input::InjectKeyDown(engine::KeyCode::ESCAPE);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    // An ended game stays ended: further frames go on answering 0 until the host stops it.
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    pairlink_host_stop();
    // user_data points at the local host, so the table is taken out before that object goes away.
    pairlink_host_set_callbacks(nullptr);
    fs::remove_all(data);
}

struct HostLines {
    std::vector<std::pair<int, std::string>> lines;
    // The comparison yields 0 or 1, so the sum is the number of lines logged at exactly this
    // level.
    int Count(int level) const {
        int n = 0;
        for (const auto& line : lines) n += line.first == level;
        return n;
    }
};

TEST(HostFramesTest, AReportedLevelEndsTheFramesAndItsLineGoesToTheHostsLog) {
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("pairlink-host-report-" + std::to_string(::getpid()));
    fs::remove_all(data);
    HostLines host;
    pairlink_host_set_log(
        [](void* user, int level, const char* line) {
            static_cast<HostLines*>(user)->lines.emplace_back(level, line);
        },
        &host);
    const std::string dataDir = data.string();
    const char* argv[] = {"host",       "--headless",
                          "--data-dir", dataDir.c_str(),
                          "--assets",   PAIRLINK_ASSET_ROOT,
                          "--seed",     "3",
                          "--level",    "1",
                          "--autoplay", "--autoplay-report"};
    ASSERT_EQ(pairlink_host_start(12, argv), 0);
    // The limit ends the test if the level is never finished: 200000 frames of 1/60 second are
    // about 55 minutes of game time.
    int frames = 0;
    while (pairlink_host_frame(1.0 / 60) && frames < 200000) ++frames;
    // The log is removed only after the stop, so lines written while shutting down are still
    // collected. The clean-up comes before the assertions because a failed ASSERT leaves the test
    // at once and would skip it.
    pairlink_host_stop();
    pairlink_host_set_log(nullptr, nullptr);
    fs::remove_all(data);
    ASSERT_EQ(host.Count(PAIRLINK_LOG_OUTPUT), 1)
        << "one report line after " << frames << " frames";
    for (const auto& [level, line] : host.lines)
        if (level == PAIRLINK_LOG_OUTPUT) {
            // With start position 0, rfind can match only at the very beginning, so this is a
            // prefix test that does not search the rest of the line.
            EXPECT_EQ(line.rfind("{\"level\":1,", 0), 0u) << line;
            EXPECT_NE(line.find("\"won\":true"), std::string::npos) << line;
        }
    EXPECT_GT(host.Count(PAIRLINK_LOG_INFO), 0);
}

TEST(HostFramesTest, ABadCommandLineStartsNothing) {
    const char* argv[] = {"host", "--no-such-option"};
    // A refused command line gives 2, while a start that fails for want of a usable window gives
    // 1. The frame and the stop that follow must cope with a game that never started.
    EXPECT_EQ(pairlink_host_start(2, argv), 2);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    pairlink_host_stop();
}

}  // namespace
