#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Transform;
class AnchoredRect;
class Graphic;
class Image;
class CanvasGroup;

// Value animation driven by game time.
//
//   ScaleTo(tile, 0.7f, 0.5f).OnComplete([] { ... });
//   RotateTo(bg, {0, 0, 360}, 3, RotateMode::FAST_BEYOND_360)
//       .SetEase(Ease::LINEAR).SetLoops(-1);
//   Sequence s = Tweens::NewSequence();
//   s.Append(ScaleTo(star, 1.2f, 0.3f)).Append(ScaleTo(star, 1, 0.1f));
//
// Timing rules:
// - A tween does nothing until the next tween update after it was made (the
//   loop's TWEENS slot, or Tweens::Update in tests); that update already
//   counts its full delta time, so a 1 s tween is halfway after one update
//   of 0.5 s.
// - Start values are read from the target when the tween really begins: at
//   that first update, or when its delay has run out. A tween made while an
//   earlier one still moves the same value therefore starts from wherever the
//   value is at that moment. Inside a sequence, a tween reads its start values
//   when the sequence reaches its place in the timeline.
// - The last frame sets the end value exactly (no rounding drift), whatever the
//   ease; a punch ends exactly where it started.
// - A tween made on a target (a transform, image, text or group) dies silently,
//   without callbacks, once that target is destroyed.

namespace detail {
class TweenBase;
}

// A weak handle to a tween or a sequence. Every call is safe on an empty or
// finished tween (setters do nothing, queries answer false).
// Setters return the handle so that they chain.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenBase> tween) : _tween(std::move(tween)) {}

    TweenHandle& SetEase(Ease ease);
    // Seconds of game time before the tween begins; only before it has begun.
    TweenHandle& SetDelay(float seconds);
    // Number of rounds (0 or 1 = play once, -1 = without end); only before it has begun.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::RESTART);
    // The end value counts as an offset from the start value; only before it has begun.
    TweenHandle& SetRelative(bool relative = true);
    // Called once when the tween reaches its end (or is completed by Kill(true)).
    TweenHandle& OnComplete(std::function<void()> callback);
    // Called after every update that moved the values.
    TweenHandle& OnUpdate(std::function<void()> callback);

    // Not killed and not finished yet.
    bool IsActive() const;
    // Active and not paused (a waiting delay counts as playing).
    bool IsPlaying() const;
    void Pause() const;
    void Play() const;
    // Stops the tween. With complete, it first jumps to its end values and runs
    // its completion callback (an endless tween ends its current round).
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    // Length of one round, or of all rounds (-1 when endless); delay excluded.
    float Duration(bool includeLoops = true) const;
    // Forgets the tween (it keeps running).
    void Reset() { _tween.reset(); }

    // Both handles point at the same tween (also after it has ended).
    bool operator==(const TweenHandle& other) const {
        return !_tween.owner_before(other._tween) && !other._tween.owner_before(_tween);
    }

  protected:
    friend class Sequence;
    std::weak_ptr<detail::TweenBase> _tween;
};

// A timeline of tweens, intervals and callbacks that plays as one tween.
// Items can be added only before the sequence has begun; a tween given to a
// sequence stops playing on its own and belongs to the sequence from then on.
// A tween in a sequence keeps its own delay (as an offset), ease and loops
// (an endless one counts once). Callbacks run each time the timeline passes
// them going forward.
class Sequence : public TweenHandle {
  public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenBase> tween) : TweenHandle(std::move(tween)) {}

    // At the end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the start time of the item added last.
    Sequence& Join(const TweenHandle& tween);
    // At the given time from the start; the timeline grows when needed.
    Sequence& Insert(float time, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);
    // A sequence dies with its target, like a tween on one (none by default).
    Sequence& SetTarget(Object* target);

    Sequence& SetEase(Ease ease) { return Self(TweenHandle::SetEase(ease)); }
    Sequence& SetDelay(float seconds) { return Self(TweenHandle::SetDelay(seconds)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::RESTART) {
        return Self(TweenHandle::SetLoops(loops, type));
    }
    Sequence& OnComplete(std::function<void()> callback) {
        return Self(TweenHandle::OnComplete(std::move(callback)));
    }
    Sequence& OnUpdate(std::function<void()> callback) {
        return Self(TweenHandle::OnUpdate(std::move(callback)));
    }

  private:
    Sequence& Self(TweenHandle&) { return *this; }
    Sequence& Add(double time, const TweenHandle& tween);
};

// The tween manager.
class Tweens {
  public:
    // Hooks the tween update into the main loop's TWEENS slot (once; later
    // calls do nothing). Tweens advance by the frame's game time.
    static void Install();
    // Advances every tween by dt seconds (what the loop slot calls).
    static void Update(double dt);

    static Sequence NewSequence();

    // A tween of any value reached through a getter and a setter (float,
    // Vector2, Vector3 or Color). With a target, it dies with the target.
    template <class T>
    static TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T end,
                          float duration, Object* target = nullptr);

    // Stops every tween made on the target (not tweens inside sequences);
    // answers how many. With complete, each jumps to its end and calls back.
    static int Kill(Object* target, bool complete = false);
    static void KillAll(bool complete = false);
    // Tweens and sequences that are playing, paused or waiting to begin.
    static int ActiveCount();
    static bool IsTweening(Object* target);
};

extern template TweenHandle Tweens::To<float>(std::function<float()>, std::function<void(float)>,
                                              float, float, Object*);
extern template TweenHandle Tweens::To<Vector2>(std::function<Vector2()>,
                                                std::function<void(Vector2)>, Vector2, float,
                                                Object*);
extern template TweenHandle Tweens::To<Vector3>(std::function<Vector3()>,
                                                std::function<void(Vector3)>, Vector3, float,
                                                Object*);
extern template TweenHandle Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>,
                                              Color, float, Object*);

// Shortcuts on targets. A null target logs a warning and answers an empty handle.
TweenHandle LocalMoveTo(Transform* transform, Vector3 end, float duration);
TweenHandle LocalMoveXTo(Transform* transform, float end, float duration);
TweenHandle LocalMoveYTo(Transform* transform, float end, float duration);
TweenHandle MoveTo(Transform* transform, Vector3 end, float duration);
TweenHandle MoveXTo(Transform* transform, float end, float duration);
TweenHandle MoveYTo(Transform* transform, float end, float duration);
TweenHandle AnchorPosTo(AnchoredRect* transform, Vector2 end, float duration);
TweenHandle ScaleTo(Transform* transform, Vector3 end, float duration);
TweenHandle ScaleTo(Transform* transform, float end, float duration);
// Shakes the local scale around its start (first towards start + punch) with
// `vibrato` swings that fade out; elasticity 0..1 is how far the swings go to
// the other side of the start. Ends exactly at the start.
TweenHandle PunchScale(Transform* transform, Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1);
TweenHandle PunchPosition(Transform* transform, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1);
// World angles in degrees (the parent's angles are taken off each frame).
TweenHandle RotateTo(Transform* transform, Vector3 euler, float duration,
                     RotateMode mode = RotateMode::FAST);
TweenHandle LocalRotateTo(Transform* transform, Vector3 euler, float duration,
                          RotateMode mode = RotateMode::FAST);
TweenHandle ColorTo(Graphic* graphic, Color end, float duration);
TweenHandle FadeTo(Graphic* graphic, float alpha, float duration);
TweenHandle FadeTo(CanvasGroup* group, float alpha, float duration);
TweenHandle FillAmountTo(Image* image, float end, float duration);

}  // namespace engine
