/*
 * Turns the ticks left until an end instant into label text. The set and start methods that take a
 * time compute the remainder and redraw at once. While the timer runs, Update draws, calls the
 * per-frame callback, takes time off and at the end calls the end callback. Time comes off by
 * measuring against the wall clock or by subtracting scaled frame time, which leaves the end
 * instant out.
 */
#include "services/TextTimer.h"

#include <cstdio>

#include "engine/Time.h"

namespace {

std::string TwoDigits(std::int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    return buffer;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void TextTimer::Awake() {
    _label = engine::Ref<engine::Text>(GetComponent<engine::Text>());
}

void TextTimer::startTimingBySeconds(int IntervalSeconds) {
    setTimeBySeconds(IntervalSeconds);
    _timing = true;
}

void TextTimer::setTimeBySeconds(int IntervalSeconds) {
    double span = static_cast<double>(IntervalSeconds) * static_cast<double>(TICKS_PER_SECOND);
    _target = engine::Time::WallTicks() + static_cast<std::int64_t>(span);
    refresh();
}

void TextTimer::startTiming(long targetTimeTicks) {
    _target = static_cast<std::int64_t>(targetTimeTicks) * TICKS_PER_SECOND;
    _timing = true;
    refresh();
}

void TextTimer::setTime(long targetTimeTicks) {
    _target = static_cast<std::int64_t>(targetTimeTicks) * TICKS_PER_SECOND;
    refresh();
}

void TextTimer::refresh() {
    _delta = _target - engine::Time::WallTicks();
    UpdateLabel();
}

void TextTimer::Update() {
    auto step = static_cast<std::int32_t>(static_cast<double>(TICKS_PER_SECOND) *
                                          static_cast<double>(engine::Time::DeltaTime()));
    if (!_timing || _delta < 1) return;
    UpdateLabel();
    // Copies: a callback may replace itself while it runs.
    if (_updataCallback) {
        Action onUpdate = _updataCallback;
        onUpdate();
    }
    if (_real) {
        _delta = _target - engine::Time::WallTicks();
    } else {
        // The step times the scale wraps like 32-bit arithmetic.
        auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(step) *
                                                static_cast<std::uint32_t>(_timeScale));
        // With scale 2, a frame of 0.5 s takes 5,000,000 * 2 = 10,000,000 ticks, one second, off
        // the count.
        _delta -= scaled;
    }
    if (_delta <= 0 && _callback) {
        // Cleared before the callback, which may start the timer again; clearing it afterwards
        // would stop that new run.
        _timing = false;
        Action onEnd = _callback;
        onEnd();
    }
}

void TextTimer::UpdateLabel() {
    engine::Text* label = _label.Get();
    if (!label) return;
    // The extra 1000 ticks (0.1 ms) keep a count just short of a whole second from showing one
    // less: 29,999,500 becomes 30,000,500 and reads 3 seconds, not 2.
    label->text = showText ? FormatSpan(format, _delta + 1000) : "";
}

std::string TextTimer::FormatSpan(const std::string& format, std::int64_t ticks) {
    // Whole seconds are cut, not rounded; hours are not shown.
    std::int64_t seconds = ticks / TICKS_PER_SECOND;
    std::string text = format;
    // 3725 seconds give 62 % 60 = 2 minutes and 5 seconds, so "{0}:{1}" becomes "02:05".
    ReplaceAll(text, "{0}", TwoDigits(seconds / 60 % 60));
    ReplaceAll(text, "{1}", TwoDigits(seconds % 60));
    return text;
}
