// The game's gateway to the native side: requests, the rewarded-video
// callback and messages from the native side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NativeFixture.h"
#include "engine/Log.h"
#include "services/RecentList.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// A phone-like native side that writes down each request with its argument
// and the last log line written before it arrived.
class RecordingBridge : public NativeBridge {
  public:
    struct Request {
        std::string method;
        std::string arg;
        std::string logBefore;
    };
    // Only a reference is kept, so the capture must still be alive whenever a request arrives.
    // Both tests that use this class declare the capture before the bridge.
    explicit RecordingBridge(const LogCapture& log) : log(log) {}
    void Call(const std::string& method) override { Note(method, ""); }
    void Call(const std::string& method, int value) override {
        Note(method, std::to_string(value));
    }
    void Call(const std::string& method, const std::string& value) override { Note(method, value); }
    // The fixed answer differs from the desktop's "desktop", so the GetChannel case can tell which
    // native side replied.
    std::string CallString(const std::string& method) override {
        Note(method, "");
        return "huawei";
    }
    bool IsMobile() const override { return true; }

    std::vector<Request> requests;

  private:
    // The last log line is copied as the request arrives. A line written after the request
    // therefore can't show up in its logBefore, which stays "" if the log was empty at that
    // moment.
    void Note(const std::string& method, const std::string& arg) {
        requests.push_back({method, arg, log.Lines().empty() ? "" : log.Lines().back().text});
    }
    const LogCapture& log;
};

using AdsManagerTest = NativeTest;

// The second component never takes over the instance, not even before the frame that removes its
// object. The removal shows only after a step, when the reference to the object reads as empty.
TEST_F(AdsManagerTest, FirstObjectIsTheInstanceAndASecondRemovesItself) {
    EXPECT_EQ(AdsManager::instance.Get(), ads);
    engine::Ref<engine::GameObject> second(engine::GameObject::Create("AdsManager2"));
    second->AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::instance.Get(), ads);
    engine::Loop::Step(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(AdsManager::instance.Get(), ads);

    // The bridge object goes with its scene.
    engine::World::LoadScene("Other");
    engine::Loop::Step(1);
    EXPECT_FALSE(AdsManager::instance);
}

// Each case must produce exactly one request, with the given method and argument, and either no
// log line or exactly one at INFO level.
TEST_F(AdsManagerTest, EveryRequestCallsItsNativeMethodAfterItsLogLine) {
    engine::Log::SetEchoToStderr(false);
    LogCapture log;
    auto bridge = std::make_shared<RecordingBridge>(log);
    // Installed before the first request, because AdsManager keeps the native object that it
    // fetches first.
    NativeBridge::Install(bridge);

    struct Case {
        std::function<void(AdsManager*)> request;
        std::string method;
        std::string arg;
        std::string logLine;  // "" when the request writes none
    };
    const std::vector<Case> cases = {
        {[](AdsManager* a) { a->ShowBanner(); }, "ShowBanner", "", "Banner"},
        {[](AdsManager* a) { a->CloseBanner(); }, "CloseBanner", "", ""},
        {[](AdsManager* a) { a->ShowNative(); }, "ShowNative", "", "原生！"},
        {[](AdsManager* a) { a->CloseNative(); }, "CloseNative", "", ""},
        {[](AdsManager* a) { a->ShowInsertVideo(); }, "OnInsertScreen", "", "InsertVideo"},
        {[](AdsManager* a) { a->LoadVideo(); }, "OnLoadVideo", "", ""},
        {[](AdsManager* a) { a->ShowVideo([] {}); }, "showRewardedVideo", "", "Video"},
        {[](AdsManager* a) { a->Vibrate(40); }, "Vibrate", "40", ""},
        {[](AdsManager* a) { a->Appraise(); }, "Appraise", "", ""},
        {[](AdsManager* a) { a->More("com.example.more"); }, "More", "com.example.more", ""},
        {[](AdsManager* a) { EXPECT_EQ(a->GetChannel(), "huawei"); }, "getChannel", "", ""},
        {[](AdsManager* a) { a->SendUserAgree(); }, "sendAgreed", "", ""},
        {[](AdsManager* a) { a->requestPermission(); }, "requestPermission", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Both records start empty for each case, so the counts below belong to this request
        // alone. Without this the second case would already see two requests.
        log.Clear();
        bridge->requests.clear();
        c.request(ads);
        // A fatal check, since the lines below index the first element.
        ASSERT_EQ(bridge->requests.size(), 1u);
        EXPECT_EQ(bridge->requests[0].method, c.method);
        EXPECT_EQ(bridge->requests[0].arg, c.arg);
        if (c.logLine.empty()) {
            EXPECT_TRUE(log.Lines().empty());
        } else {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, LogLevel::INFO);
            EXPECT_EQ(log.Lines()[0].text, c.logLine);
            // This proves the order. The log was empty before the request, so a line written after
            // the native call would have left logBefore as "".
            EXPECT_EQ(bridge->requests[0].logBefore, c.logLine);
        }
    }
}

// The pointer is null until the first request fills it. ShowNative then still reaches the desktop
// bridge although another side has been installed, so a native side has to be in place before
// anything is requested.
TEST_F(AdsManagerTest, TheNativeObjectIsFetchedOnceAndKept) {
    EXPECT_EQ(AdsManager::_androidBridge, nullptr);
    ads->ShowBanner();
    ASSERT_EQ(AdsManager::_androidBridge, DesktopBridge::Instance());
    // A native side installed later does not replace the fetched object.
    LogCapture log;
    auto later = std::make_shared<RecordingBridge>(log);
    NativeBridge::Install(later);
    ads->ShowNative();
    EXPECT_TRUE(later->requests.empty());
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"ShowBanner", "ShowNative"}));
}

// Asking for the channel is itself recorded as a request, while Vibrate leaves no trace here. With
// the phone-like bridge, Vibrate does send its duration.
TEST_F(AdsManagerTest, OnTheDesktopVibrateSendsNothingAndTheChannelIsDesktop) {
    ads->Vibrate(100);
    EXPECT_TRUE(DesktopBridge::Requests().empty());
    EXPECT_EQ(ads->GetChannel(), "desktop");
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"getChannel"}));
}

// Requests of a run of days: the latest are kept, the older ones counted.
TEST_F(AdsManagerTest, TheDesktopKeepsTheLatestRequestsAndCountsTheRest) {
    // KEEP + 100 banners and one ShowNative make KEEP + 101 requests. The list holds KEEP of them,
    // so 101 are counted as dropped and the newest sits at the back.
    for (size_t i = 0; i < RecentList::KEEP + 100; ++i) ads->ShowBanner();
    ads->ShowNative();
    ASSERT_EQ(DesktopBridge::Requests().size(), RecentList::KEEP);
    EXPECT_EQ(DesktopBridge::Requests().back(), "ShowNative");
    EXPECT_EQ(DesktopBridge::DroppedRequests(), 101);
    // Clearing also sets the count of dropped requests back to zero, not just the list.
    DesktopBridge::ClearRequests();
    EXPECT_EQ(DesktopBridge::DroppedRequests(), 0);
}

TEST_F(AdsManagerTest, WinFormOrderIsInterstitialThenNative) {
    ads->ShowInsertVideo();
    ads->ShowNative();
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"OnInsertScreen", "ShowNative"}));
}

// The number of callbacks decides the pay, not the number of taps. Two taps and one callback give
// 50, because the second ShowVideo overwrites the stored reward instead of queueing another.
TEST_F(AdsManagerTest, TwoVideoTapsBeforeTheCallbackPayOncePerCallback) {
    int gold = 0;
    auto reward = [&gold] { gold += 50; };
    ads->ShowVideo(reward);
    ads->ShowVideo(reward);
    EXPECT_EQ(DesktopBridge::Requests(), (Methods{"showRewardedVideo", "showRewardedVideo"}));
    EXPECT_EQ(gold, 0);

    NativeCallbacks::Post("OnJavaBack");
    engine::Loop::Step(1);
    EXPECT_EQ(gold, 50);
    // The reward stays stored: a repeated callback pays again.
    NativeCallbacks::Post("OnJavaBack");
    engine::Loop::Step(1);
    EXPECT_EQ(gold, 100);
    // Two callbacks posted before the same frame are both delivered in it, not merged: 100 + 2 *
    // 50 = 200.
    NativeCallbacks::Post("OnJavaBack");
    NativeCallbacks::Post("OnJavaBack");
    engine::Loop::Step(1);
    EXPECT_EQ(gold, 200);
}

// The callback is called directly here, without the queue or a frame step. Only the reward stored
// last runs, and the earlier one is lost without being paid.
TEST_F(AdsManagerTest, ALaterVideoReplacesTheReward) {
    std::vector<std::string> paid;
    ads->ShowVideo([&] { paid.push_back("gallery"); });
    ads->ShowVideo([&] { paid.push_back("revive"); });
    ads->OnJavaBack();
    EXPECT_EQ(paid, (std::vector<std::string>{"revive"}));
}

// Tried both directly and through the queue: with no reward stored, the callback must neither call
// an empty function nor write a log line.
TEST_F(AdsManagerTest, CallbackWithoutAVideoDoesNothing) {
    LogCapture log;
    ads->OnJavaBack();
    NativeCallbacks::Post("OnJavaBack");
    engine::Loop::Step(1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(DesktopBridge::Requests().empty());
}

// The running reward replaces the stored one, so AdsManager must cope with that field being
// assigned during the call. The first callback brings runs to 1, and the second runs the inner
// reward: 1 + 10 = 11.
TEST_F(AdsManagerTest, ARewardMayAskForTheNextVideo) {
    int runs = 0;
    std::function<void()> reward = [&] {
        ++runs;
        ads->ShowVideo([&] { runs += 10; });
    };
    ads->ShowVideo(reward);
    ads->OnJavaBack();
    EXPECT_EQ(runs, 1);
    ads->OnJavaBack();
    EXPECT_EQ(runs, 11);
}

// Post only queues. Until the frame step neither the reward nor the message has had any effect and
// two entries are pending. One step delivers both and empties the queue.
TEST_F(AdsManagerTest, CallbacksWaitForTheNextFrame) {
    bool paid = false;
    ads->ShowVideo([&] { paid = true; });
    NativeCallbacks::Post("OnJavaBack");
    NativeCallbacks::Post("OnJavaMassage", R"({"IsOn":true})");
    EXPECT_FALSE(paid);
    EXPECT_FALSE(ads->javaMassage.IsOn);
    EXPECT_EQ(NativeCallbacks::Pending(), 2u);
    engine::Loop::Step(1);
    EXPECT_TRUE(paid);
    EXPECT_TRUE(ads->javaMassage.IsOn);
    EXPECT_EQ(NativeCallbacks::Pending(), 0u);
}

TEST_F(AdsManagerTest, ACallbackWithNoBridgeObjectIsLoggedAndDropped) {
    engine::Log::SetEchoToStderr(false);
    engine::Destroy(ads->GetGameObject());
    // This step completes the removal, so that the callback posted below finds no object to
    // receive it.
    engine::Loop::Step(1);
    LogCapture log;
    NativeCallbacks::Post("OnJavaBack");
    engine::Loop::Step(1);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "OnJavaBack"));
    EXPECT_EQ(NativeCallbacks::Pending(), 0u);
    // A bridge object made later gets nothing old.
    auto* next = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    bool paid = false;
    // A reward is stored so that a callback left over from before would be noticed: it would pay
    // in the next step.
    next->ShowVideo([&] { paid = true; });
    engine::Loop::Step(1);
    EXPECT_FALSE(paid);
}

// The receiver serves one message only. The second message still updates javaMassage, and its
// unknown key is ignored, but received stays at one entry.
TEST_F(AdsManagerTest, MessageIsReadAndTheReceiverRunsOnceThenIsCleared) {
    std::vector<bool> received;
    ads->onJavaMassageAction = [&](JavaMassage m) { received.push_back(m.IsOn); };
    ads->OnJavaMassage(R"({"IsOn":true})");
    EXPECT_TRUE(ads->javaMassage.IsOn);
    EXPECT_EQ(received, (std::vector<bool>{true}));
    EXPECT_FALSE(ads->onJavaMassageAction);

    ads->OnJavaMassage(R"({"IsOn":false,"Other":1})");
    EXPECT_FALSE(ads->javaMassage.IsOn);
    EXPECT_EQ(received.size(), 1u);
}

// The field has to be emptied before the receiver is called, since emptying it afterwards would
// wipe the receiver set inside the call. The first message adds 1 and the second adds 10, which
// makes 11.
TEST_F(AdsManagerTest, AReceiverSetByTheReceiverStaysForTheNextMessage) {
    int calls = 0;
    ads->onJavaMassageAction = [&](JavaMassage) {
        ++calls;
        ads->onJavaMassageAction = [&](JavaMassage) { calls += 10; };
    };
    ads->OnJavaMassage(R"({"IsOn":true})");
    ads->OnJavaMassage(R"({"IsOn":true})");
    EXPECT_EQ(calls, 11);
}

TEST_F(AdsManagerTest, MalformedMessageIsOffSilentlyAndCallsNobody) {
    // The list mixes text that is not JSON, or is cut short, with valid JSON that is not an
    // object, such as null or 7. Both kinds must be treated alike.
    for (const char* text : {"", "IsOn", R"({"IsOn":tru)", "[true]", "true", "null", "7"}) {
        SCOPED_TRACE(text);
        // Set to true first, so that reading false afterwards shows the bad message switched it
        // off.
        ads->javaMassage.IsOn = true;
        int calls = 0;
        ads->onJavaMassageAction = [&](JavaMassage) { ++calls; };
        LogCapture log;
        ads->OnJavaMassage(text);
        EXPECT_FALSE(ads->javaMassage.IsOn);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(log.Lines().empty());
        // The receiver waits for a message that can be read.
        ads->OnJavaMassage(R"({"IsOn":true})");
        // The readable message also uses up the receiver, which refers to this round's calls
        // variable and must not be run after the round ends.
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
