#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/widgets/Text.h"

// Counts a span down to zero in 100-ns ticks of the wall clock, optionally
// showing minutes:seconds in the label on its object; calls _updataCallback
// every frame while running and _callback once at the end.
class TextTimer : public engine::Component {
    PL_COMPONENT(TextTimer)

  public:
    using Action = std::function<void()>;
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;

    engine::Ref<engine::Text> _label;  // the text on the same object, taken on creation
    std::int64_t _target = 0;          // the instant the count ends, in ticks
    std::int64_t _delta = 0;           // ticks remaining
    Action _callback;
    Action _updataCallback;
    bool _timing = false;
    bool _real = false;  // true: follow the wall clock; false: count frame time
    std::int32_t _timeScale = 1;
    bool showText = true;
    std::string format = "{0}:{1}";  // {0} minutes, {1} seconds, two digits each

    void setCallback(Action action) { _callback = std::move(action); }
    void setUpdataCallback(Action action) { _updataCallback = std::move(action); }
    void setTimeScale(int scale) { _timeScale = scale; }
    void setReal(bool real) { _real = real; }
    void setTextShow(bool show) { showText = show; }
    void setFormat(std::string text) { format = std::move(text); }

    // Counts IntervalSeconds from now.
    void startTimingBySeconds(int IntervalSeconds);
    // The same span, shown without starting.
    void setTimeBySeconds(int IntervalSeconds);
    // Counts to an absolute instant given in whole seconds of the tick scale.
    void startTiming(long targetTimeTicks);
    void setTime(long targetTimeTicks);
    // Resumes without recomputing the remaining time.
    void startTiming() { _timing = true; }
    // Pauses; the remaining time is kept.
    void stopTiming() { _timing = false; }
    // The remaining time in units of 0.1 ms (10000 per second).
    float getTime() const { return static_cast<float>(_delta / 1000); }
    // Remaining = target - now; updates the label.
    void refresh();

    // The label text for a remaining span of ticks.
    static std::string FormatSpan(const std::string& format, std::int64_t ticks);

  protected:
    void Awake() override;
    void Update() override;

  private:
    void UpdateLabel();
};
