/*
 * Moves values over time by calling a getter and a setter held in a tween. The shortcuts at the
 * end build such tweens for common properties, and Register checks the target and puts the tween
 * into one shared list. Tweens::Update, hooked into the loop by Install, advances the top-level
 * tweens in that list, while tweens inside a sequence are left to the sequence. Handles hold weak
 * pointers, so the setters on a handle do nothing once its tween has ended. Killing only marks a
 * tween; it leaves the list in a later sweep.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Time.h"
#include "engine/tween/TweenCore.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"

namespace engine {

using detail::PunchTween;
using detail::RotateTween;
using detail::SequenceTween;
using detail::TweenBase;
using detail::ValueTween;

namespace {

struct TweenState {
    // Top-level tweens in the order made; killed and nested ones are dropped
    // at the end of the next update.
    std::vector<std::shared_ptr<TweenBase>> tweens;
    // Set while Update walks the list. It turns away a nested Update and keeps KillAll from
    // erasing entries under the walk.
    bool updating = false;
    // Zero until Install has added the update to the loop.
    int systemId = 0;
};

TweenState& State() {
    return EngineContext::Get<TweenState>(EngineContext::Part::TWEENS);
}

// A tween that still counts: not killed, not ended, its target alive, and
// every sequence holding it alive too.
std::shared_ptr<TweenBase> Live(const std::weak_ptr<TweenBase>& handle) {
    auto tween = handle.lock();
    if (!tween) return nullptr;
    // Climbs from the tween to its outermost sequence; one dead link on the way makes the tween
    // dead too.
    for (auto node = tween; node;) {
        if (node->killed || node->finished || node->TargetGone()) return nullptr;
        auto up = node->parent.lock();
        // The link to the parent is weak. A tween marked as in a sequence whose parent is gone has
        // nothing left to drive it.
        if (!up && node->inSequence) return nullptr;
        node = up;
    }
    return tween;
}

// Both are tested, since a clock above zero rules out a change even if the tween is not yet marked
// as started.
bool Fresh(const TweenBase& tween) {
    return !tween.started && tween.clock <= 0;
}

// The flags are set before the callback, so code inside it already sees the tween as ended: its
// handles are inactive and another kill does nothing.
void Finish(TweenBase& tween) {
    tween.killed = true;
    tween.finished = true;
    if (tween.onComplete) {
        // Calling a copy keeps the function alive whatever the callback does to the tween.
        auto callback = tween.onComplete;
        callback();
    }
}

// Jumps a top-level tween to its end and calls back.
void CompleteNow(const std::shared_ptr<TweenBase>& tween) {
    if (tween->killed) return;
    // A tween whose target is gone ends without its callback, and its setter is not called on the
    // lost object.
    if (tween->TargetGone()) {
        tween->killed = true;
        return;
    }
    tween->completeRequested = false;
    // While busy, a completing kill from a callback inside GotoEnd only leaves a request instead
    // of entering this function again.
    tween->busy = true;
    tween->GotoEnd();
    tween->busy = false;
    // A plain kill during the jump wins, and onComplete is not called.
    if (tween->killed) return;
    Finish(*tween);
}

// A plain kill leaves the value where it is and skips onComplete. With complete set, the value
// jumps to its end and the callback runs before this returns, unless the tween is in the middle of
// its own update. Callers pass top-level tweens only.
void KillTopLevel(const std::shared_ptr<TweenBase>& tween, bool complete) {
    if (tween->killed) return;
    if (!complete)
        tween->killed = true;
    else if (tween->busy)
        tween->completeRequested = true;  // finished once its own update returns
    else
        CompleteNow(tween);
}

// Paused tweens count, and a sequence counts once however many tweens it holds. Killed and nested
// entries can still be in the list until the next sweep, so they are filtered out here.
bool CountsAsActive(const TweenBase& tween) {
    return !tween.killed && !tween.Nested() && !tween.TargetGone();
}

// The single entry for tweens with a getter and setter. When the target is refused, the tween is
// not listed and the caller gets an empty handle, on which further chained calls do nothing.
TweenHandle Register(std::shared_ptr<TweenBase> tween, Object* target, float duration) {
    // A negative duration becomes 0.
    tween->duration = std::max(0.0f, duration);
    if (target) {
        // The lock yields an owner only for an object held by a shared pointer. Without one, the
        // tween could not tell later whether its target is still there.
        auto owned = target->weak_from_this().lock();
        if (!owned || target->IsDestroyed()) {
            Log::Warning("A tween was asked for on an object that is not in the scene");
            return {};
        }
        tween->target = Ref<Object>(owned);
        tween->hasTarget = true;
    }
    State().tweens.push_back(tween);
    return TweenHandle(tween);
}

// Kind lets punches and rotations be filled in the same way as plain values; their extra fields
// are set by the caller before Register.
template <class T, class Kind = ValueTween<T>>
std::shared_ptr<Kind> MakeValue(std::function<T()> getter, std::function<void(T)> setter, T end) {
    auto tween = std::make_shared<Kind>();
    tween->getter = std::move(getter);
    tween->setter = std::move(setter);
    tween->endValue = end;
    return tween;
}

// Returns true for null, after a warning that names the shortcut. The shortcuts ask this first
// because their getters and setters use the pointer unchecked.
bool Missing(const void* target, const char* what) {
    if (target) return false;
    Log::Warning(std::string("A tween needs a target: ") + what);
    return true;
}

}  // namespace

namespace detail {
EngineContext::PartState TweensPart() {
    // At shutdown every tween goes quietly: nothing completes, no callback runs.
    return EngineContext::Make<TweenState>([] { State().tweens.clear(); });
}
}  // namespace detail

// ------------------------------------------------------------------ handles

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // Allowed as long as the tween lives, even halfway through, unlike the delay and the loops.
    if (auto t = Live(_tween)) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    auto t = Live(_tween);
    if (!t) return *this;
    // Once the clock has moved or the tween sits in a sequence, the old delay stays and only a
    // warning is logged.
    if (!Fresh(*t) || t->Nested()) {
        Log::Warning("A tween's delay can be set only before it begins and joins a sequence");
        return *this;
    }
    t->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    auto t = Live(_tween);
    if (!t) return *this;
    if (!Fresh(*t) || t->Nested()) {
        Log::Warning("A tween's loops can be set only before it begins and joins a sequence");
        return *this;
    }
    // Every negative count is stored as -1, so -3 and -1 mean the same; 0 is kept as given.
    t->loops = loops < 0 ? -1 : loops;
    t->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    auto t = Live(_tween);
    if (!t) return *this;
    // Only the start matters here, so a tween that already joined a sequence can still be changed
    // until it begins.
    if (t->started) {
        Log::Warning("A tween can be made relative only before it begins");
        return *this;
    }
    t->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto t = Live(_tween)) t->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (auto t = Live(_tween)) t->onUpdate = std::move(callback);
    return *this;
}

bool TweenHandle::IsActive() const {
    return Live(_tween) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    auto t = Live(_tween);
    // The outermost sequence is asked, because a nested tween cannot be paused on its own.
    return t && !t->Root()->paused;
}

void TweenHandle::Pause() const {
    auto t = Live(_tween);
    if (!t) return;
    if (t->Nested()) {
        Log::Warning("A tween inside a sequence pauses with its sequence");
        return;
    }
    t->paused = true;
}

void TweenHandle::Play() const {
    auto t = Live(_tween);
    if (!t) return;
    if (t->Nested()) {
        Log::Warning("A tween inside a sequence plays with its sequence");
        return;
    }
    t->paused = false;
}

void TweenHandle::Kill(bool complete) const {
    auto t = Live(_tween);
    // A handle whose tween has ended stops here, so killing twice is harmless and cannot call
    // onComplete again.
    if (!t) return;
    if (t->Nested()) {
        // Without completion it simply stops moving; the sequence carries on.
        if (complete)
            Log::Warning("A tween inside a sequence completes with its sequence");
        else
            t->killed = true;
        return;
    }
    KillTopLevel(t, complete);
}

float TweenHandle::Duration(bool includeLoops) const {
    // Locks the pointer directly instead of using Live, so a tween that has ended still reports
    // its length while something holds it. The result is 0 once it is gone.
    auto t = _tween.lock();
    if (!t) return 0;
    if (!includeLoops) return static_cast<float>(t->duration);
    // -1 stands for a tween that never ends; one with zero duration is left to PlayLength.
    if (t->duration > 0 && t->Endless()) return -1;
    return static_cast<float>(t->PlayLength());
}

// ----------------------------------------------------------------- sequence

namespace {
std::shared_ptr<SequenceTween> LiveSequence(const std::weak_ptr<TweenBase>& handle) {
    auto t = Live(handle);
    // The cast below is unchecked, so the kind must be tested before it.
    if (!t || !t->IsSequence()) {
        Log::Warning("The sequence has ended (or never was one); nothing was added");
        return nullptr;
    }
    return std::static_pointer_cast<SequenceTween>(t);
}
}  // namespace

Sequence& Sequence::Add(double time, const TweenHandle& tween) {
    auto sequence = LiveSequence(_tween);
    if (!sequence) return *this;
    auto child = Live(tween._tween);
    if (!child) {
        Log::Warning("A finished or empty tween cannot go into a sequence");
        return *this;
    }
    // From here on the child belongs to the sequence: Update passes over nested tweens and sweeps
    // them out of the top-level list.
    sequence->Add(time, child, nullptr);
    return *this;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    // Live is enough, as Add makes the full check and logs the warning. With 1.5 seconds already
    // in the sequence, the tween goes in at 1.5.
    auto sequence = Live(_tween);
    return Add(sequence ? sequence->duration : 0, tween);
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    auto sequence = LiveSequence(_tween);
    // Takes the sequence's last start as the time, where Append takes its whole duration.
    return Add(sequence ? sequence->LastStart() : 0, tween);
}

Sequence& Sequence::Insert(float time, const TweenHandle& tween) {
    return Add(time, tween);
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto sequence = LiveSequence(_tween)) sequence->AddInterval(seconds);
    return *this;
}

// Stored as an entry without a tween at the current end of the sequence.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto sequence = LiveSequence(_tween))
        sequence->Add(sequence->duration, nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (auto sequence = LiveSequence(_tween)) sequence->Add(time, nullptr, std::move(callback));
    return *this;
}

// A new sequence has no target, so Tweens::Kill and IsTweening find it by an object only after
// this call. Null takes the target away again, while an object that is not in the scene leaves the
// earlier target in place.
Sequence& Sequence::SetTarget(Object* target) {
    auto sequence = LiveSequence(_tween);
    if (!sequence) return *this;
    if (!target) {
        sequence->target.Reset();
        sequence->hasTarget = false;
        return *this;
    }
    auto owned = target->weak_from_this().lock();
    if (!owned || target->IsDestroyed()) {
        Log::Warning("A sequence's target must be an object in the scene");
        return *this;
    }
    sequence->target = Ref<Object>(owned);
    sequence->hasTarget = true;
    return *this;
}

// ------------------------------------------------------------------ manager

void Tweens::Install() {
    auto& state = State();
    // A second call must not add another system, or every tween would advance twice per frame.
    if (state.systemId) return;
    state.systemId = Loop::AddSystem(FrameSlot::TWEENS, [] { Tweens::Update(Time::DeltaTime()); });
}

void Tweens::Update(double dt) {
    auto& state = State();
    if (state.updating) {
        Log::Warning("Tweens::Update was called from inside a tween update; ignored");
        return;
    }
    // Written as a negation so that NaN becomes 0 along with negative steps.
    if (!(dt > 0)) dt = 0;
    state.updating = true;
    // Tweens made during this update wait for the next one.
    const size_t count = state.tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // Copying the pointer keeps the tween alive, and an index is used instead of an iterator,
        // because callbacks may add tweens and make the vector move its storage.
        std::shared_ptr<TweenBase> tween = state.tweens[i];
        if (tween->killed || tween->Nested() || tween->paused) continue;
        if (tween->TargetGone()) {
            tween->killed = true;
            continue;
        }
        // Callbacks run by Advance may try to complete this very tween. The flag makes
        // KillTopLevel record the request, which is carried out below once Advance has returned.
        tween->busy = true;
        tween->Advance(dt);
        tween->busy = false;
        // A plain kill from inside Advance wins over finishing, so onComplete is skipped.
        if (tween->killed) continue;
        // The request comes first because the value must still jump to its end. Both branches end
        // in Finish, and taking just one of them keeps onComplete to a single call.
        if (tween->completeRequested)
            CompleteNow(tween);
        else if (tween->finished)
            Finish(*tween);
    }
    // Erasing waits until the walk is over, so the indexes above stay valid. This also catches
    // tweens whose target went away during the walk.
    std::erase_if(state.tweens, [](const std::shared_ptr<TweenBase>& t) {
        return t->killed || t->Nested() || t->TargetGone();
    });
    state.updating = false;
}

Sequence Tweens::NewSequence() {
    auto sequence = std::make_shared<SequenceTween>();
    // Listed at once, still empty and without a target. If this happens during an update, the
    // sequence first advances in the next one.
    State().tweens.push_back(sequence);
    return Sequence(sequence);
}

// type_identity_t keeps the getter and setter out of type deduction. T comes from the end value
// alone, so plain lambdas can be passed.
template <class T>
TweenHandle Tweens::To(std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(T)>> setter, T end, float duration,
                       Object* target) {
    if (!getter || !setter) {
        Log::Warning("A tween needs both a getter and a setter");
        return {};
    }
    return Register(MakeValue<T>(std::move(getter), std::move(setter), end), target, duration);
}

// The template's body is in this source file, so other files can use only the types instantiated
// here; a further value type needs its own line.
template TweenHandle Tweens::To<float>(std::function<float()>, std::function<void(float)>, float,
                                       float, Object*);
template TweenHandle Tweens::To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>,
                                         Vector2, float, Object*);
template TweenHandle Tweens::To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>,
                                         Vector3, float, Object*);
template TweenHandle Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color,
                                       float, Object*);

int Tweens::Kill(Object* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    // Completion callbacks may add tweens to the list, so the loop walks a copy, which also keeps
    // each tween alive.
    auto snapshot = State().tweens;
    for (auto& tween : snapshot) {
        // Checked anew for each tween, since an earlier callback may have killed it. A sequence is
        // matched by its own target only; tweens inside it are not found here, even when they move
        // this object.
        if (!CountsAsActive(*tween) || !tween->hasTarget || tween->target.Get() != target) continue;
        ++killed;
        KillTopLevel(tween, complete);
    }
    return killed;
}

// Tweens made by completion callbacks are not in the copy, so they survive this call.
void Tweens::KillAll(bool complete) {
    auto snapshot = State().tweens;
    for (auto& tween : snapshot)
        if (CountsAsActive(*tween)) KillTopLevel(tween, complete);
    // During an update the sweep is left to Update, since erasing here would shift entries under
    // its index.
    if (!State().updating) std::erase_if(State().tweens, [](const auto& t) { return t->killed; });
}

int Tweens::ActiveCount() {
    // The size of the list would be too high, as killed and nested tweens stay in it until the
    // sweep.
    return static_cast<int>(std::count_if(State().tweens.begin(), State().tweens.end(),
                                          [](const auto& t) { return CountsAsActive(*t); }));
}

// Paused tweens count as well, but a tween inside a sequence is not seen; the sequence counts if
// it was given this target.
bool Tweens::IsTweening(Object* target) {
    if (!target) return false;
    return std::any_of(State().tweens.begin(), State().tweens.end(), [&](const auto& t) {
        return CountsAsActive(*t) && t->hasTarget && t->target.Get() == target;
    });
}

// ---------------------------------------------------------------- shortcuts

TweenHandle LocalMoveTo(Transform* transform, Vector3 end, float duration) {
    if (Missing(transform, "LocalMoveTo")) return {};
    // The lambdas hold a plain pointer. Passing the transform as the target too lets Update drop
    // the tween once the object is gone, before it would use that pointer.
    return Register(
        MakeValue<Vector3>([transform] { return transform->GetLocalPosition(); },
                           [transform](Vector3 v) { transform->SetLocalPosition(v); }, end),
        transform, duration);
}

namespace {
// One axis of a position; the other axes stay wherever they are each frame.
TweenHandle MoveAxis(Transform* transform, int axis, bool world, float end, float duration) {
    auto read = [transform, world] {
        return world ? transform->GetPosition() : transform->GetLocalPosition();
    };
    auto getter = [read, axis] {
        Vector3 p = read();
        return axis == 0 ? p.x : p.y;
    };
    auto setter = [transform, read, axis, world](float value) {
        // The position is read again on every write and only one axis replaced, so an x tween and
        // a y tween can run on the same transform together.
        Vector3 p = read();
        (axis == 0 ? p.x : p.y) = value;
        if (world)
            transform->SetPosition(p);
        else
            transform->SetLocalPosition(p);
    };
    return Register(MakeValue<float>(getter, setter, end), transform, duration);
}
}  // namespace

TweenHandle LocalMoveXTo(Transform* transform, float end, float duration) {
    if (Missing(transform, "LocalMoveXTo")) return {};
    return MoveAxis(transform, 0, false, end, duration);
}

TweenHandle LocalMoveYTo(Transform* transform, float end, float duration) {
    if (Missing(transform, "LocalMoveYTo")) return {};
    return MoveAxis(transform, 1, false, end, duration);
}

TweenHandle MoveTo(Transform* transform, Vector3 end, float duration) {
    if (Missing(transform, "MoveTo")) return {};
    return Register(MakeValue<Vector3>([transform] { return transform->GetPosition(); },
                                       [transform](Vector3 v) { transform->SetPosition(v); }, end),
                    transform, duration);
}

TweenHandle MoveXTo(Transform* transform, float end, float duration) {
    if (Missing(transform, "MoveXTo")) return {};
    return MoveAxis(transform, 0, true, end, duration);
}

TweenHandle MoveYTo(Transform* transform, float end, float duration) {
    if (Missing(transform, "MoveYTo")) return {};
    return MoveAxis(transform, 1, true, end, duration);
}

TweenHandle AnchorPosTo(AnchoredRect* transform, Vector2 end, float duration) {
    if (Missing(transform, "AnchorPosTo")) return {};
    return Register(
        MakeValue<Vector2>([transform] { return transform->anchoredPosition; },
                           [transform](Vector2 v) { transform->anchoredPosition = v; }, end),
        transform, duration);
}

TweenHandle ScaleTo(Transform* transform, Vector3 end, float duration) {
    if (Missing(transform, "ScaleTo")) return {};
    return Register(
        MakeValue<Vector3>([transform] { return transform->GetLocalScale(); },
                           [transform](Vector3 v) { transform->SetLocalScale(v); }, end),
        transform, duration);
}

TweenHandle ScaleTo(Transform* transform, float end, float duration) {
    // The other overload makes the check for null.
    return ScaleTo(transform, Vector3{end, end, end}, duration);
}

namespace {
TweenHandle Punch(Transform* transform, bool scale, Vector3 punch, float duration, int vibrato,
                  float elasticity) {
    auto getter = [transform, scale] {
        return scale ? transform->GetLocalScale() : transform->GetLocalPosition();
    };
    auto setter = [transform, scale](Vector3 v) {
        if (scale)
            transform->SetLocalScale(v);
        else
            transform->SetLocalPosition(v);
    };
    // The end value stays zero; the movement is described by the punch fields set below, before
    // the tween is registered and can run.
    auto tween = MakeValue<Vector3, PunchTween>(getter, setter, Vector3{});
    tween->punch = punch;
    tween->vibrato = vibrato;
    tween->elasticity = elasticity;
    return Register(tween, transform, duration);
}
}  // namespace

TweenHandle PunchScale(Transform* transform, Vector3 punch, float duration, int vibrato,
                       float elasticity) {
    if (Missing(transform, "PunchScale")) return {};
    return Punch(transform, true, punch, duration, vibrato, elasticity);
}

TweenHandle PunchPosition(Transform* transform, Vector3 punch, float duration, int vibrato,
                          float elasticity) {
    if (Missing(transform, "PunchPosition")) return {};
    return Punch(transform, false, punch, duration, vibrato, elasticity);
}

TweenHandle RotateTo(Transform* transform, Vector3 euler, float duration, RotateMode mode) {
    if (Missing(transform, "RotateTo")) return {};
    auto tween = MakeValue<Vector3, RotateTween>(
        [transform] { return transform->GetEulerAngles(); },
        [transform](Vector3 world) {
            // World angles are the sum of the angles up the tree.
            Vector3 inherited = transform->GetEulerAngles() - transform->GetLocalEulerAngles();
            // With 30 degrees inherited, a world angle of 90 is written as a local 60. The share
            // is worked out at every write, so a parent that turns meanwhile is allowed for.
            transform->SetLocalEulerAngles(world - inherited);
        },
        euler);
    tween->mode = mode;
    return Register(tween, transform, duration);
}

TweenHandle LocalRotateTo(Transform* transform, Vector3 euler, float duration, RotateMode mode) {
    if (Missing(transform, "LocalRotateTo")) return {};
    // Local angles are read and written directly, so turning a parent carries this object along.
    auto tween = MakeValue<Vector3, RotateTween>(
        [transform] { return transform->GetLocalEulerAngles(); },
        [transform](Vector3 v) { transform->SetLocalEulerAngles(v); }, euler);
    tween->mode = mode;
    return Register(tween, transform, duration);
}

TweenHandle ColorTo(Graphic* graphic, Color end, float duration) {
    if (Missing(graphic, "ColorTo")) return {};
    // The graphic itself is the target, so Tweens::Kill finds this tween by the graphic and not by
    // its transform or game object.
    return Register(MakeValue<Color>([graphic] { return graphic->color; },
                                     [graphic](Color c) { graphic->color = c; }, end),
                    graphic, duration);
}

TweenHandle FadeTo(Graphic* graphic, float alpha, float duration) {
    if (Missing(graphic, "FadeTo")) return {};
    // Writes only the alpha and leaves the other channels alone. ColorTo writes the alpha too, so
    // the two compete when run on one graphic.
    return Register(MakeValue<float>([graphic] { return graphic->color.a; },
                                     [graphic](float a) { graphic->color.a = a; }, alpha),
                    graphic, duration);
}

TweenHandle FadeTo(CanvasGroup* group, float alpha, float duration) {
    if (Missing(group, "FadeTo")) return {};
    // The target is the group, so ending this fade by object takes the group's pointer.
    return Register(MakeValue<float>([group] { return group->alpha; },
                                     [group](float a) { group->alpha = a; }, alpha),
                    group, duration);
}

TweenHandle FillAmountTo(Image* image, float end, float duration) {
    if (Missing(image, "FillAmountTo")) return {};
    // The end value is passed on as given, with no clamping here.
    return Register(MakeValue<float>([image] { return image->fillAmount; },
                                     [image](float v) { image->fillAmount = v; }, end),
                    image, duration);
}

}  // namespace engine
