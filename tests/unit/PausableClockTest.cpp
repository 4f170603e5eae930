#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Time.h"

namespace {

using engine::TICKS_PER_SECOND;

// The wall clock of a game whose app went to the background: the time away
// never counts, however often it goes and comes back.
TEST(PausableClockTest, StandsStillWhilePausedAndGoesOnFromWhereItStood) {
    struct Step {
        const char* what;
        double realSeconds;   // the source moves on by this much first
        int action;           // 0 none, 1 pause, 2 resume
        double shownSeconds;  // the paused clock past its start afterwards
    };
    const std::vector<Step> steps = {
        {"runs with its source", 5, 0, 5},
        {"pauses", 1, 1, 6},
        {"stands still while away", 30, 0, 6},
        {"a second pause changes nothing", 2, 1, 6},
        {"resumes where it stood", 4, 2, 6},
        {"runs again", 3, 0, 9},
        {"a resume without a pause changes nothing", 1, 2, 10},
        {"away a second time", 2, 1, 12},
        {"back again", 60, 2, 12},
        {"and on", 0.5, 0, 12.5},
    };
    auto source = std::make_shared<engine::VirtualClock>();
    const int64_t start = source->NowTicks();
    engine::PausableClock clock(source);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        source->Advance(step.realSeconds);
        if (step.action == 1) clock.Pause();
        if (step.action == 2) clock.Resume();
        EXPECT_EQ(clock.NowTicks() - start,
                  static_cast<int64_t>(step.shownSeconds * TICKS_PER_SECOND));
    }
}

}  // namespace
