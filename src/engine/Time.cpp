#include "engine/Time.h"

#include <chrono>
#include <ctime>

namespace engine {

double Time::time = 0;
float Time::deltaTime = 0;
int64_t Time::frameCount = 0;

namespace {
std::shared_ptr<IClock>& ClockSlot() {
    static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
    return clock;
}
// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t UNIX_EPOCH_SECONDS = 62'135'596'800;
}  // namespace

int64_t SystemClock::NowTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    int64_t unixTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int64_t offset = static_cast<int64_t>(local.tm_gmtoff);
    return unixTicks + (UNIX_EPOCH_SECONDS + offset) * TICKS_PER_SECOND;
}

int64_t Time::WallTicks() {
    return ClockSlot()->NowTicks();
}

void Time::SetClock(std::shared_ptr<IClock> clock) {
    ClockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

IClock& Time::Clock() {
    return *ClockSlot();
}

void Time::BeginFrame(double dt) {
    ++frameCount;
    deltaTime = static_cast<float>(dt);
    time += dt;
}

void Time::Reset() {
    time = 0;
    deltaTime = 0;
    frameCount = 0;
}

}  // namespace engine
