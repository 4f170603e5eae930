#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "engine/Automation.h"
#include "engine/StopSignals.h"
#include "engine/Time.h"

namespace {

using engine::StopSignals;

class StopSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StopSignals::Install();
        StopSignals::Clear();
    }
    void TearDown() override {
        StopSignals::Uninstall();
        StopSignals::Clear();
    }
};

// A signal is only noted; the frames in hand end at the next boundary and the
// run ends with 128 + the signal.
TEST_F(StopSignalsTest, ASignalStopsTheFramesAtTheNextBoundary) {
    for (int signal : {SIGTERM, SIGINT}) {
        StopSignals::Clear();
        const int64_t before = engine::Time::FrameCount();
        engine::Automation::StepFrames(3);
        EXPECT_EQ(engine::Time::FrameCount(), before + 3);
        std::raise(signal);
        EXPECT_EQ(StopSignals::Pending(), signal);
        EXPECT_EQ(StopSignals::ExitStatus(), 128 + signal);
        engine::Automation::StepFrames(100);
        EXPECT_EQ(engine::Time::FrameCount(), before + 3);
    }
}

// A script reads no further command once a signal came.
TEST_F(StopSignalsTest, AScriptReadsNoMoreCommandsAfterASignal) {
    std::raise(SIGTERM);
    std::istringstream in("{\"cmd\":\"step\",\"frames\":5}\n");
    std::ostringstream out;
    const int64_t before = engine::Time::FrameCount();
    engine::Automation::Run(in, out);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(engine::Time::FrameCount(), before);
}

// While waiting for input the process ends at once with the status.
TEST_F(StopSignalsTest, ASignalWhileWaitingForInputEndsTheProcess) {
    EXPECT_EXIT(
        {
            StopSignals::Idle waiting;
            std::raise(SIGINT);
            std::abort();  // never reached
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

}  // namespace
