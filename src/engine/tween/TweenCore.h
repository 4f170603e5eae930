#pragma once

// Inside the tween facility: the tween objects the handles point at.

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/tween/Ease.h"

namespace engine::detail {

class SequenceTween;

// What every tween and sequence shares: its settings, its clock and how a
// point of its play (delay excluded) becomes a round and a progress.
class TweenBase : public std::enable_shared_from_this<TweenBase> {
  public:
    virtual ~TweenBase() = default;

    Ease ease = DEFAULT_EASE;
    double duration = 0;  // one round
    double delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::RESTART;
    bool relative = false;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // A tween made on an object dies with it.
    Ref<Object> target;
    bool hasTarget = false;

    // The sequence that owns this tween, once it was given to one. A nested
    // tween whose sequence is gone is dead.
    std::weak_ptr<TweenBase> parent;
    bool inSequence = false;
    bool killed = false;
    bool paused = false;
    bool started = false;   // start values read
    bool finished = false;  // reached the end of its last round
    bool busy = false;      // inside its own update
    bool completeRequested = false;
    double clock = 0;  // game time since the first update, delay included

    bool Nested() const { return inSequence; }
    bool Endless() const { return loops < 0; }
    int Rounds() const { return loops == 0 ? 1 : loops; }
    // The whole play without the delay; a zero-length tween plays once whatever its loops.
    double PlayLength() const {
        if (duration <= 0) return 0;
        if (Endless()) return std::numeric_limits<double>::infinity();
        return duration * Rounds();
    }
    bool TargetGone() const { return hasTarget && !target.Get(); }
    // The top of the sequence nesting (the tween itself when not nested).
    std::shared_ptr<TweenBase> Root();

    // Puts the values where they are at this point of the play.
    void GotoPlay(double position);
    // Shows the end of the play (of the current round when endless).
    void GotoEnd();
    // Shows the start values again (only once it has begun).
    void ShowStart();
    // Top-level clock step: delay, play, end.
    void Advance(double dt);

    virtual bool IsSequence() const { return false; }

  protected:
    // Reads the start values.
    virtual void Startup() = 0;
    // Shows a round at linear progress t in [0, 1] (a yoyo round going back
    // gets 1 - its progress).
    virtual void Render(int round, double t) = 0;
};

// Arithmetic on the values a tween can move.
inline float Plus(float a, float b) {
    return a + b;
}
inline float Minus(float a, float b) {
    return a - b;
}
inline float Times(float a, double s) {
    return static_cast<float>(a * s);
}
inline Vector2 Plus(Vector2 a, Vector2 b) {
    return a + b;
}
inline Vector2 Minus(Vector2 a, Vector2 b) {
    return a - b;
}
inline Vector2 Times(Vector2 a, double s) {
    return {Times(a.x, s), Times(a.y, s)};
}
inline Vector3 Plus(Vector3 a, Vector3 b) {
    return a + b;
}
inline Vector3 Minus(Vector3 a, Vector3 b) {
    return a - b;
}
inline Vector3 Times(Vector3 a, double s) {
    return {Times(a.x, s), Times(a.y, s), Times(a.z, s)};
}
inline Color Plus(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Color Minus(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline Color Times(Color a, double s) {
    return {Times(a.r, s), Times(a.g, s), Times(a.b, s), Times(a.a, s)};
}

// A tween of one value from its start to an end value.
template <class T>
class ValueTween : public TweenBase {
  public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{};  // as asked for

    T from{};
    T to{};       // what the progress interpolates towards
    T landing{};  // set exactly at the end of the first round

  protected:
    void Startup() override {
        from = getter();
        to = relative ? Plus(from, endValue) : endValue;
        landing = to;
        Resolve();
    }
    // Subclasses adjust to/landing after the start values were read.
    virtual void Resolve() {}
    virtual T Between(double eased) const { return Plus(from, Times(Minus(to, from), eased)); }

    void Render(int round, double t) override {
        const bool incremental = loopType == LoopType::INCREMENTAL && round > 0;
        const T change = Minus(to, from);
        T value;
        if (t >= 1) {
            value = incremental ? Plus(from, Times(change, round + 1.0)) : landing;
        } else if (t <= 0) {
            value = incremental ? Plus(from, Times(change, round)) : from;
        } else {
            value = Between(EvaluateEase(ease, static_cast<float>(t)));
            if (incremental) value = Plus(value, Times(change, round));
        }
        setter(value);
    }
};

// The shortest way, a literal turn, or an added turn, per axis.
class RotateTween : public ValueTween<Vector3> {
  public:
    RotateMode mode = RotateMode::FAST;

  protected:
    void Resolve() override;
};

// Swings around the start and comes back to it.
class PunchTween : public ValueTween<Vector3> {
  public:
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1;

  protected:
    void Resolve() override {
        to = from;
        landing = from;
    }
    Vector3 Between(double eased) const override;
};

// A timeline of child tweens and callbacks.
class SequenceTween : public TweenBase {
  public:
    struct Item {
        std::shared_ptr<TweenBase> tween;  // or
        std::function<void()> callback;
        double start = 0;     // where its play begins on the timeline (its delay included)
        double lastPos = -1;  // the play position last shown; -1 = not reached yet
        bool fired = false;
    };

    SequenceTween() { ease = Ease::LINEAR; }

    bool IsSequence() const override { return true; }
    // Items can go in only before the sequence has begun.
    bool Add(double time, std::shared_ptr<TweenBase> tween, std::function<void()> callback);
    // Empty time at the end of the timeline.
    bool AddInterval(double seconds);
    double LastStart() const { return _lastStart; }

  protected:
    void Startup() override;
    void Render(int round, double t) override;

  private:
    // Moves the timeline of the current round to a point, forward or back.
    void SeekTo(double time);
    // This sequence or one holding it was killed meanwhile (by a callback).
    bool Dead();

    std::vector<Item> _items;
    double _lastStart = 0;
    int _round = 0;
    double _time = 0;
};

}  // namespace engine::detail
