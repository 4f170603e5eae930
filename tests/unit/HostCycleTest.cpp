// A host runs the game several times in one process: every run starts from
// nothing, and reports sent while no run is on reach no run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Automation.h"
#include "engine/DataDirLock.h"
#include "engine/EngineContext.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "pairlink/host.h"
#include "services/native/AdsManager.h"
#include "services/native/NativeCallbacks.h"

namespace {

namespace fs = std::filesystem;

// A data directory of its own, emptied before every run.
struct HostData {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    fs::path path = fs::temp_directory_path() / ("pairlink-cycle-" + std::to_string(::getpid()));
    // A failed removal throws here and stops the test early, while the destructor takes an error
    // code because it must not throw.
    HostData() { fs::remove_all(path); }
    ~HostData() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The returned path does not exist yet, so creating the directory is left to the run. Call
    // this only between runs, since it deletes whatever the last one stored.
    std::string Fresh() const {
        fs::remove_all(path);
        return path.string();
    }
};

// The first entry stands where a program name would. The seed is the same for every run, which is
// what lets runs be compared; `extra` comes after the fixed options.
int Start(const std::string& dataDir, std::vector<std::string> extra) {
    std::vector<std::string> args = {"host",     "--headless",        "--data-dir", dataDir,
                                     "--assets", PAIRLINK_ASSET_ROOT, "--seed",     "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers borrow from the strings in `args`, so `args` must not change after this
    // point, and they are valid only until Start returns.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return pairlink_host_start(static_cast<int>(argv.size()), argv.data());
}

// Returns the texts rather than a count, so a failed comparison with an empty list prints the
// offending lines.
std::vector<std::string> Complaints(const engine::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : capture.Lines())
        if (line.level != engine::LogLevel::INFO) lines.push_back(line.text);
    return lines;
}

TEST(HostCycleTest, ThreeRunsInOneProcessPlayAlikeAndLeaveNothingBehind) {
    HostData data;
    std::vector<std::string> snapshots;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::string dir = data.Fresh();
        std::string snapshot;
        {
            engine::LogCapture capture;
            ASSERT_EQ(Start(dir, {"--autoplay"}), 0);
            // Long enough for the game to play itself through a few levels.
            for (int i = 0; i < 1200; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
            // Taken before the stop, while the run still has a state to describe.
            snapshot = engine::WriteJson(engine::Automation::Snapshot());
            pairlink_host_stop();
            // Checked after the stop, so warnings and errors logged during shutdown count as well.
            EXPECT_EQ(Complaints(capture), std::vector<std::string>{});
        }
        EXPECT_FALSE(engine::EngineContext::Running()) << "nothing of the run is left running";
        EXPECT_EQ(engine::DataDirLock::Held(), "") << "the data directory is free again";
        snapshots.push_back(snapshot);
    }
    const engine::Json first = engine::Json::parse(snapshots[0]);
    // The save is a JSON string inside the snapshot's JSON, so it needs a second parse.
    const engine::Json record = engine::Json::parse(first["prefs"]["USER_SAVE"].get<std::string>());
    // Without this check, three runs that did nothing would also pass the comparison below.
    EXPECT_GT(record["level"].get<int>(), 2) << "the runs played";
    // The snapshots are compared as text, so one differing value anywhere in them fails the test.
    EXPECT_EQ(snapshots[1], snapshots[0]);
    EXPECT_EQ(snapshots[2], snapshots[0]);
}

// The host's reports outside a run: before the first start, and after a stop
// with a video of the stopped run still waiting for its answer.
TEST(HostCycleTest, ReportsSentWhileNoGameRunsAreDroppedWithALogLine) {
    HostData data;
    // Sends both reports from a second thread and joins it, so they have been made by the time
    // this returns.
    auto report = [] {
        std::thread native([] {
            pairlink_host_on_java_back();
            pairlink_host_on_java_massage("{\"IsOn\":true}");
        });
        native.join();
    };
    // Both captures open after report() has returned, so the warnings are expected among the lines
    // logged while the next run starts.
    auto expectDropped = [](const engine::LogCapture& capture) {
        for (const char* method : {NativeCallbacks::ON_JAVA_BACK, NativeCallbacks::ON_JAVA_MASSAGE})
            EXPECT_TRUE(capture.Contains(
                engine::LogLevel::WARNING,
                std::string("A native report sent while no game ran is dropped: ") + method))
                << method;
    };

    // Declared outside the block because the video callback holds a reference to it and must not
    // outlive it.
    int paid = 0;
    report();
    {
        engine::LogCapture capture;
        ASSERT_EQ(Start(data.Fresh(), {"--level", "1"}), 0);
        expectDropped(capture);
        EXPECT_EQ(NativeCallbacks::Pending(), 0u);
        // A few frames give a report that was wrongly kept the chance to arrive before the flag is
        // checked.
        for (int i = 0; i < 5; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
        AdsManager* ads = AdsManager::instance.Get();
        ASSERT_NE(ads, nullptr);
        EXPECT_FALSE(ads->javaMassage.IsOn) << "the early message never arrived";
        // The run is stopped right after this, with no frame in between for an answer.
        ads->ShowVideo([&] { ++paid; });
        pairlink_host_stop();
    }

    report();
    engine::LogCapture capture;
    ASSERT_EQ(Start(data.Fresh(), {"--level", "1"}), 0);
    expectDropped(capture);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    EXPECT_EQ(paid, 0) << "the stopped run's video pays nothing in the next";
    ASSERT_NE(AdsManager::instance.Get(), nullptr);
    EXPECT_FALSE(AdsManager::instance->javaMassage.IsOn);
    EXPECT_FALSE(capture.Contains("No AdsManager for the native call"));
    pairlink_host_stop();
}

TEST(HostCycleTest, ATapReachesTheBoardLikeAPressAndTheBackKeyEndsTheRun) {
    HostData data;
    ASSERT_EQ(Start(data.Fresh(), {"--level", "1"}), 0);
    // The board deals and its tiles glide into place.
    for (int i = 0; i < 90; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    ASSERT_TRUE(game);
    Item* tile = nullptr;
    // Picks the first standing tile in row order; cells without an item are skipped.
    for (const auto& line : game->itemList)
        for (const auto& cell : line)
            if (!tile && cell.Get() && cell->hasItem) tile = cell.Get();
    ASSERT_NE(tile, nullptr);
    engine::Vector2 pixel;
    ASSERT_TRUE(
        engine::Automation::GetHooks().centerPixel(tile->GetGameObject()->GetTransform(), pixel));

    // With nothing selected beforehand, the single entry found later must come from this tap.
    ASSERT_TRUE(game->clickList.empty());
    // Press and release each get a frame of their own, so the board sees them one after the other.
    pairlink_host_touch(PAIRLINK_TOUCH_DOWN, pixel.x, pixel.y);
    ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    pairlink_host_touch(PAIRLINK_TOUCH_UP, pixel.x, pixel.y);
    ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    ASSERT_EQ(game->clickList.size(), 1u);
    EXPECT_EQ(game->clickList[0].Get(), tile);
    EXPECT_TRUE(tile->checkMark->ActiveSelf()) << "the tile shows its selection mark";

    // The frame call returns 1 while the run goes on and 0 once it has ended. The second call
    // checks that it stays ended until the host stops it.
    pairlink_host_key(PAIRLINK_KEY_BACK);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    pairlink_host_stop();
    // Input outside a run goes nowhere and starts nothing.
    pairlink_host_touch(PAIRLINK_TOUCH_DOWN, pixel.x, pixel.y);
    pairlink_host_key(PAIRLINK_KEY_BACK);
    EXPECT_FALSE(engine::EngineContext::Running());
}

}  // namespace
