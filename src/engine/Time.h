#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

// The local wall clock in ticks of 100 ns since 0001-01-01 00:00.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual int64_t NowTicks() = 0;
};

constexpr int64_t TICKS_PER_SECOND = 10'000'000;

// The real local time.
class SystemClock : public IClock {
  public:
    int64_t NowTicks() override;
};

// A clock that only moves when told; headless runs advance it with the frames.
class VirtualClock : public IClock {
  public:
    // 2026-01-01 00:00:00 local.
    static constexpr int64_t DEFAULT_START = 639'028'224'000'000'000;
    explicit VirtualClock(int64_t start = DEFAULT_START) : ticks(start) {}
    int64_t NowTicks() override { return ticks; }
    void Advance(double seconds) {
        ticks += static_cast<int64_t>(seconds * static_cast<double>(TICKS_PER_SECOND) + 0.5);
    }

  private:
    int64_t ticks;
};

// Another clock less the time spent paused: it stands still from Pause to
// Resume and then goes on from where it stood (an app in the background).
class PausableClock : public IClock {
  public:
    explicit PausableClock(std::shared_ptr<IClock> source) : source(std::move(source)) {}
    int64_t NowTicks() override {
        const int64_t now = paused ? pausedAt : source->NowTicks();
        return now - away;
    }
    // A second Pause, or a Resume without one, does nothing.
    void Pause() {
        if (paused) return;
        pausedAt = source->NowTicks();
        paused = true;
    }
    void Resume() {
        if (!paused) return;
        away += source->NowTicks() - pausedAt;
        paused = false;
    }
    bool Paused() const { return paused; }

  private:
    std::shared_ptr<IClock> source;
    int64_t away = 0;
    int64_t pausedAt = 0;
    bool paused = false;
};

// Game time: advanced by the loop at the start of every frame.
class Time {
  public:
    static double GameTime();
    static float DeltaTime();
    static int64_t FrameCount();
    static int64_t WallTicks();
    static void SetClock(std::shared_ptr<IClock> clock);
    static IClock& Clock();

    // Called by the loop; tests may call it to move time.
    static void BeginFrame(double dt);
    static void Reset();
};

}  // namespace engine
