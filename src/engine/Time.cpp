/*
 * Keeps two independent times in one state held by EngineContext. Game time moves only when
 * BeginFrame is given a step, while wall time is read from a clock that SetClock can replace.
 */
#include "engine/Time.h"

#include <chrono>
#include <ctime>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct TimeState {
    std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
    double time = 0;
    float deltaTime = 0;
    int64_t frameCount = 0;
};
TimeState& State() {
    return EngineContext::Get<TimeState>(EngineContext::Part::TIME);
}
std::shared_ptr<IClock>& ClockSlot() {
    return State().clock;
}
// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t UNIX_EPOCH_SECONDS = 62'135'596'800;
}  // namespace

namespace detail {
EngineContext::PartState TimePart() {
    return EngineContext::Make<TimeState>();
}
}  // namespace detail

int64_t SystemClock::NowTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    int64_t unixTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC, with daylight saving included: at UTC+2 this adds 7200 seconds and
    // makes the result local time.
    int64_t offset = static_cast<int64_t>(local.tm_gmtoff);
    return unixTicks + (UNIX_EPOCH_SECONDS + offset) * TICKS_PER_SECOND;
}

int64_t Time::WallTicks() {
    return ClockSlot()->NowTicks();
}

void Time::SetClock(std::shared_ptr<IClock> clock) {
    // Null brings the system clock back, so the slot is never empty and its readers need no check.
    ClockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

IClock& Time::Clock() {
    return *ClockSlot();
}

double Time::GameTime() {
    return State().time;
}
float Time::DeltaTime() {
    return State().deltaTime;
}
int64_t Time::FrameCount() {
    return State().frameCount;
}

void Time::BeginFrame(double dt) {
    TimeState& s = State();
    ++s.frameCount;
    s.deltaTime = static_cast<float>(dt);
    // Adds the double, not the rounded float above, so rounding errors do not pile up over many
    // frames.
    s.time += dt;
}

// The clock stays as it was set; only game time starts over.
void Time::Reset() {
    TimeState& s = State();
    s.time = 0;
    s.deltaTime = 0;
    s.frameCount = 0;
}

}  // namespace engine
