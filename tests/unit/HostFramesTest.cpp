// A mobile host that starts the whole game, drives its frames, plays a
// rewarded video through the C interface and stops it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Input.h"
#include "pairlink/host.h"
#include "services/native/AdsManager.h"
#include "ui/UIManager.h"

namespace {

struct Host {
    std::vector<std::string> requests;
    std::thread::id requestThread;
};

TEST(HostFramesTest, AHostStartsTheGameRunsFramesPaysAVideoOnTheMainLoopAndStops) {
    namespace fs = std::filesystem;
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
    pairlink_host_set_callbacks(&callbacks);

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
    std::thread::id paidOn;
    ads->ShowVideo([&] { paidOn = std::this_thread::get_id(); });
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
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    pairlink_host_stop();
    pairlink_host_set_callbacks(nullptr);
    fs::remove_all(data);
}

TEST(HostFramesTest, ABadCommandLineStartsNothing) {
    const char* argv[] = {"host", "--no-such-option"};
    EXPECT_EQ(pairlink_host_start(2, argv), 2);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    pairlink_host_stop();
}

}  // namespace
