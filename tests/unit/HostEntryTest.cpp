// A mobile host as the native side, through the C interface.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NativeFixture.h"
#include "pairlink/host.h"

namespace {

// What the host saw, main thread only.
struct HostRecord {
    std::vector<std::string> requests;  // "method" or "method:arg"
    std::string channel = "google-play";
    // Only the plain call callback sets this, so it stays a default id until the game makes a
    // request without an argument.
    std::thread::id callerThread;
};

// The record is held by address in user_data and must outlive every request the game makes. The
// lambdas capture nothing, since only such lambdas convert to the C function pointers of the
// table; each one gets the record back by casting its user argument.
pairlink_host_callbacks RecordingCallbacks(HostRecord& record) {
    pairlink_host_callbacks callbacks{};
    callbacks.user_data = &record;
    callbacks.call = [](void* user, const char* method) {
        auto* r = static_cast<HostRecord*>(user);
        r->requests.push_back(method);
        r->callerThread = std::this_thread::get_id();
    };
    callbacks.call_int = [](void* user, const char* method, int value) {
        static_cast<HostRecord*>(user)->requests.push_back(std::string(method) + ":" +
                                                           std::to_string(value));
    };
    callbacks.call_string = [](void* user, const char* method, const char* value) {
        static_cast<HostRecord*>(user)->requests.push_back(std::string(method) + ":" + value);
    };
    // The result is the full length of the answer, not the number of bytes copied, so a caller can
    // see that its buffer was too small. With "google-play" and a capacity of 5, n is 4, the
    // buffer holds "goog" and a terminator, and 11 is returned.
    callbacks.call_string_result = [](void* user, const char* method, char* buffer,
                                      size_t capacity) -> size_t {
        auto* r = static_cast<HostRecord*>(user);
        r->requests.push_back(method);
        const std::string& answer = r->channel;
        // With a capacity of 0 there is no room even for the terminator, and capacity - 1 would
        // wrap to a huge unsigned number.
        if (capacity > 0) {
            size_t n = std::min(answer.size(), capacity - 1);
            std::memcpy(buffer, answer.data(), n);
            buffer[n] = '\0';
        }
        return answer.size();
    };
    return callbacks;
}

using HostEntryTest = NativeTest;

TEST_F(HostEntryTest, RewardedVideoIsPaidOnTheMainLoopWhenTheHostCallsBack) {
    HostRecord host;
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);

    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> paidOn;
    ads->ShowVideo([&] { paidOn.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(host.requests, (Methods{"showRewardedVideo"}));
    EXPECT_EQ(host.callerThread, mainThread);
    // The desktop stand-in is out of the way.
    EXPECT_TRUE(DesktopBridge::Requests().empty());

    // The join makes sure the report has been made in full, so the empty list below means that it
    // waits in the queue and not that the thread is late.
    std::thread nativeThread([] { pairlink_host_on_java_back(); });
    nativeThread.join();
    EXPECT_TRUE(paidOn.empty());
    EXPECT_EQ(NativeCallbacks::Pending(), 1u);

    engine::Loop::Step(1);
    ASSERT_EQ(paidOn.size(), 1u);
    EXPECT_EQ(paidOn[0], mainThread);
    // A second frame without a new report pays nothing, because the first one took the report out
    // of the queue.
    engine::Loop::Step(1);
    EXPECT_EQ(paidOn.size(), 1u);
}

TEST_F(HostEntryTest, ReportsFromManyThreadsAreAllDeliveredInOneFrame) {
    HostRecord host;
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);
    // A plain int is enough: the reward runs inside Step on the main thread, never on the
    // reporting threads.
    int paid = 0;
    // The video is asked for once, yet the final count is 200, so the reward callback stays in
    // place after a report and runs once for each.
    ads->ShowVideo([&] { ++paid; });

    constexpr int THREADS = 4;
    constexpr int REPORTS = 50;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&ready] {
            // Each thread announces itself and spins until all four are here, so that the reports
            // really overlap instead of running thread after thread.
            ready.fetch_add(1);
            while (ready.load() < THREADS) std::this_thread::yield();
            for (int i = 0; i < REPORTS; ++i) pairlink_host_on_java_back();
        });
    for (auto& thread : threads) thread.join();
    // All 4 * 50 = 200 reports are queued by now and none has been paid; the single frame that
    // follows must deliver the whole lot.
    EXPECT_EQ(paid, 0);
    engine::Loop::Step(1);
    EXPECT_EQ(paid, THREADS * REPORTS);
}

TEST_F(HostEntryTest, MessageTextIsCopiedAndReadOnTheMainLoop) {
    HostRecord host;
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);
    std::thread nativeThread([] {
        auto text = std::make_unique<std::string>(R"({"IsOn":true})");
        pairlink_host_on_java_massage(text->c_str());
    });  // the host's text is gone before the frame runs
    nativeThread.join();
    EXPECT_FALSE(ads->javaMassage.IsOn);
    engine::Loop::Step(1);
    EXPECT_TRUE(ads->javaMassage.IsOn);

    // A null text is not just dropped: the flag was true after the last message and has to fall
    // back to false.
    pairlink_host_on_java_massage(nullptr);
    engine::Loop::Step(1);
    EXPECT_FALSE(ads->javaMassage.IsOn);
}

TEST_F(HostEntryTest, HostIsAPhoneAndGetsEveryArgument) {
    HostRecord host;
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);
    ads->Vibrate(25);
    ads->More("com.example.other");
    // The 11 characters fit the first buffer, so "getChannel" shows up once in the list below; a
    // longer answer is asked for twice.
    EXPECT_EQ(ads->GetChannel(), "google-play");
    EXPECT_EQ(host.requests, (Methods{"Vibrate:25", "More:com.example.other", "getChannel"}));
}

TEST_F(HostEntryTest, LongChannelIsAskedForAgainWithRoomForAll) {
    HostRecord host;
    // The first call returns 1000 although it could not copy that much, which is how the game
    // learns the size it needs. The second "getChannel" in the list is the call with the larger
    // buffer.
    host.channel = std::string(1000, 'c');
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);
    EXPECT_EQ(ads->GetChannel(), host.channel);
    EXPECT_EQ(host.requests, (Methods{"getChannel", "getChannel"}));
}

TEST_F(HostEntryTest, MissingCallbacksIgnoreTheirRequests) {
    // A table whose members are all null still counts as a host. Requests are swallowed and not
    // passed on to the desktop bridge, and the channel is an empty string. Only a null table, as
    // in the next test, brings the desktop back.
    pairlink_host_callbacks none{};
    pairlink_host_set_callbacks(&none);
    ads->ShowBanner();
    ads->Vibrate(10);
    ads->More("x");
    EXPECT_EQ(ads->GetChannel(), "");
    EXPECT_TRUE(DesktopBridge::Requests().empty());
}

TEST_F(HostEntryTest, NoCallbacksGoesBackToTheDesktopStandIn) {
    HostRecord host;
    pairlink_host_callbacks callbacks = RecordingCallbacks(host);
    pairlink_host_set_callbacks(&callbacks);
    ads->ShowBanner();
    // The switch takes effect at once: the request before it is found only at the host, the one
    // after it only at the desktop bridge.
    pairlink_host_set_callbacks(nullptr);
    ads->ShowNative();
    EXPECT_EQ(host.requests, (Methods{"ShowBanner"}));
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"ShowNative"}));
    EXPECT_EQ(ads->GetChannel(), "desktop");
}

}  // namespace
