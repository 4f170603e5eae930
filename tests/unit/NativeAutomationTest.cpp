// The native side in the automation driver: the "native" snapshot member and
// the "native" command.
#include <gtest/gtest.h>

#include <string>

#include "NativeFixture.h"
#include "engine/Automation.h"
#include "engine/Time.h"
#include "services/native/NativeAutomation.h"

namespace {

using engine::Json;

class NativeAutomationTest : public NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        InstallNativeAutomation();
    }
    // Executes one driver line and returns its reply, failing the test if the line asked the
    // driver to quit.
    static Json Run(const std::string& line) {
        bool quit = false;
        Json reply = engine::Automation::Execute(line, quit);
        EXPECT_FALSE(quit);
        return reply;
    }
};

TEST_F(NativeAutomationTest, SnapshotListsTheRequestsOldestFirst) {
    // With no requests yet the member is an empty array, not absent or null.
    EXPECT_EQ(Run(R"({"cmd":"state"})")["native"], Json::array());
    ads->ShowBanner();
    ads->ShowInsertVideo();
    ads->ShowNative();
    // The recorded name can differ from the method called: ShowInsertVideo is listed as
    // OnInsertScreen.
    EXPECT_EQ(Run(R"({"cmd":"state"})")["native"],
              Json::array({"ShowBanner", "OnInsertScreen", "ShowNative"}));
}

TEST_F(NativeAutomationTest, OnJavaBackIsDeliveredDuringTheNextFrame) {
    int paid = 0;
    ads->ShowVideo([&] { ++paid; });
    engine::Loop::Step(3);
    Json reply = Run(R"({"cmd":"native","call":"OnJavaBack"})");
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["frame"], engine::Time::FrameCount());
    // The reply carries the frame in which the command was accepted. The reward is still unpaid
    // here and arrives only with the next step.
    EXPECT_EQ(reply["frame"], 3);
    EXPECT_EQ(paid, 0);
    Run(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(paid, 1);
}

TEST_F(NativeAutomationTest, OnJavaMassageCarriesItsText) {
    // The argument may be JSON inside a string or a plain object; unreadable or absent text must
    // end as false.
    struct Case {
        const char* line;
        bool isOn;
    };
    const Case cases[] = {
        {R"({"cmd":"native","call":"OnJavaMassage","arg":"{\"IsOn\":true}"})", true},
        {R"({"cmd":"native","call":"OnJavaMassage","arg":{"IsOn":true}})", true},
        {R"({"cmd":"native","call":"OnJavaMassage","arg":"garbage"})", false},
        {R"({"cmd":"native","call":"OnJavaMassage"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts from the opposite value, so a call that changed nothing would fail the check.
        ads->javaMassage.IsOn = !c.isOn;
        // Even the garbage argument is answered with ok.
        EXPECT_EQ(Run(c.line)["ok"], true);
        engine::Loop::Step(1);
        EXPECT_EQ(ads->javaMassage.IsOn, c.isOn);
    }
}

TEST_F(NativeAutomationTest, UnknownOrMissingCallFails) {
    // A misspelt name, a request name instead of a callback, no name at all, and a name that is
    // not a string.
    for (const char* line :
         {R"({"cmd":"native","call":"OnJavaBak"})", R"({"cmd":"native","call":"ShowBanner"})",
          R"({"cmd":"native"})", R"({"cmd":"native","call":3})"}) {
        SCOPED_TRACE(line);
        Json reply = Run(line);
        EXPECT_EQ(reply["ok"], false);
        EXPECT_TRUE(reply["error"].is_string());
    }
    // A rejected command must leave nothing queued for a later frame.
    EXPECT_EQ(NativeCallbacks::Pending(), 0u);
}

}  // namespace
