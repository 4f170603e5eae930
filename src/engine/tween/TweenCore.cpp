/*
 * Turns elapsed time into values shown on what is being tweened. Advance moves a tween's clock and
 * hands the play position to GotoPlay, which splits it into a round and a progress for the virtual
 * Render. A sequence renders by seeking along its timeline and calling GotoPlay on its children,
 * so they follow its position and not their own clocks. Startup runs once, just before the first
 * render. Callbacks may kill a tween, so the flags are checked again after they return.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine::detail {

// ---------------------------------------------------------------- TweenBase

std::shared_ptr<TweenBase> TweenBase::Root() {
    // Parents are held weakly, so the climb also stops where a parent no longer exists.
    auto node = shared_from_this();
    while (auto up = node->parent.lock()) node = up;
    return node;
}

void TweenBase::GotoPlay(double position) {
    if (!started) {
        started = true;
        Startup();
    }
    int round = 0;
    // A zero-length tween keeps this 1 and shows its end at once.
    double raw = 1;
    if (duration > 0) {
        const double n = std::floor(position / duration);
        // Without this case the exact end would count as the start of one more round. With
        // duration 2 and 3 rounds, position 5 is round 2 at 0.5, while position 6 stays in round 2
        // at 1.
        if (!Endless() && n >= Rounds()) {
            round = Rounds() - 1;
        } else {
            round = static_cast<int>(n);
            raw = (position - n * duration) / duration;
        }
    }
    const bool back = loopType == LoopType::YOYO && round % 2 == 1;
    Render(round, back ? 1 - raw : raw);
}

void TweenBase::GotoEnd() {
    if (!started) {
        started = true;
        Startup();
    }
    int round = 0;
    if (duration > 0) {
        // An endless tween has no last round, so the clock tells which one it is in; the max
        // covers a clock still inside the delay.
        if (Endless())
            round = static_cast<int>(std::floor(std::max(0.0, clock - delay) / duration));
        else
            round = Rounds() - 1;
    }
    const bool back = loopType == LoopType::YOYO && round % 2 == 1;
    // A yoyo with an even number of rounds ends where it began.
    Render(round, back ? 0 : 1);
}

void TweenBase::ShowStart() {
    // Before Startup the start values are unread, and rendering would write defaults to the
    // target.
    if (started) Render(0, 0);
}

void TweenBase::Advance(double dt) {
    clock += dt;
    // Start values are not read during the delay, so they reflect the state when it ends.
    if (clock < delay) return;
    const double elapsed = clock - delay;
    const double total = PlayLength();
    GotoPlay(std::min(elapsed, total));
    if (killed) return;
    if (onUpdate) {
        // The copy keeps the function alive if it replaces or clears onUpdate while running.
        auto callback = onUpdate;
        callback();
        if (killed) return;
    }
    if (elapsed >= total) finished = true;
}

// ------------------------------------------------------------ value kinds

namespace {
// An angle difference folded into (-180, 180].
float Shortest(float degrees) {
    // fmod keeps the sign, leaving a value between -360 and 360 that one turn at most brings into
    // range: 350 becomes -10, -180 becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
}  // namespace

void RotateTween::Resolve() {
    if (relative || mode == RotateMode::LOCAL_AXIS_ADD) {
        to = from + endValue;
        landing = to;
    } else if (mode == RotateMode::FAST) {
        // From 350 to 10 the difference of -340 folds to 20, so the tween runs up to 370 and then
        // lands on 10.
        to = from + Vector3{Shortest(endValue.x - from.x), Shortest(endValue.y - from.y),
                            Shortest(endValue.z - from.z)};
        // Lands on the angles asked for, which equal `to` up to whole turns.
        landing = endValue;
    } else {
        to = endValue;
        landing = endValue;
    }
}

Vector3 PunchTween::Between(double eased) const {
    // `vibrato` swings, alternating between the punch side and the other side
    // (scaled by elasticity), shrinking linearly to nothing at the end.
    const double t = std::clamp(eased, 0.0, 1.0);
    const int swings = std::max(1, vibrato);
    // Each swing is half a sine wave. With 2 swings, t = 0.25 gives 0.75 of the punch, and t =
    // 0.75 gives -0.25 of it times elasticity.
    double wave = std::sin(static_cast<double>(PI) * swings * t);
    if (wave < 0) wave *= std::clamp(elasticity, 0.0f, 1.0f);
    return Plus(from, Times(punch, (1 - t) * wave));
}

// ------------------------------------------------------------ SequenceTween

bool SequenceTween::Add(double time, std::shared_ptr<TweenBase> tween,
                        std::function<void()> callback) {
    if (started || clock > 0) {
        Log::Warning("Items can be added to a sequence only before it begins");
        return false;
    }
    time = std::max(0.0, time);
    Item item;
    if (tween) {
        if (tween->Nested()) {
            Log::Warning("The tween is already in a sequence");
            return false;
        }
        if (tween->started || tween->clock > 0) {
            Log::Warning("A tween that has begun cannot go into a sequence");
            return false;
        }
        // Checks this sequence and its ancestors, since a loop of parents would make Root climb
        // forever.
        for (auto node = shared_from_this(); node; node = node->parent.lock())
            if (node == tween) {
                Log::Warning("A sequence cannot hold itself");
                return false;
            }
        if (tween->Endless()) {
            Log::Warning("An endless tween plays once inside a sequence");
            tween->loops = 1;
        }
        // Weak, because the item owns the child and a strong link back would keep both alive.
        tween->parent = weak_from_this();
        tween->inSequence = true;
        // The delay becomes part of the timeline position. A tween of length 2 with delay 1 added
        // at time 2 starts at 3 and stretches the timeline to at least 5.
        item.start = time + tween->delay;
        duration = std::max(duration, item.start + tween->PlayLength());
        item.tween = std::move(tween);
    } else {
        duration = std::max(duration, time);
        item.start = time;
        item.callback = std::move(callback);
    }
    _lastStart = time;
    _items.push_back(std::move(item));
    return true;
}

bool SequenceTween::AddInterval(double seconds) {
    if (started || clock > 0) {
        Log::Warning("Items can be added to a sequence only before it begins");
        return false;
    }
    // The gap itself counts as the last start, at the old end of the timeline.
    _lastStart = duration;
    duration += std::max(0.0, seconds);
    return true;
}

bool SequenceTween::Dead() {
    if (killed) return true;
    for (auto node = parent.lock(); node; node = node->parent.lock())
        if (node->killed) return true;
    // The flag tells a sequence whose parent is gone from one that never had a parent.
    return inSequence && parent.expired();
}

void SequenceTween::Startup() {
    // Items run in timeline order; those that start together in the order added.
    std::stable_sort(_items.begin(), _items.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
}

void SequenceTween::Render(int round, double t) {
    if (Dead()) return;
    double time = duration;
    if (t <= 0)
        time = 0;
    else if (t < 1)
        time = EvaluateEase(ease, static_cast<float>(t)) * duration;
    // Finish the rounds in between; a restarting round first winds everything back.
    while (_round < round) {
        const bool back = loopType == LoopType::YOYO && _round % 2 == 1;
        // Seeking to the end of each skipped round lets its callbacks and children run even when
        // one step jumps several rounds.
        SeekTo(back ? 0 : duration);
        if (Dead()) return;
        ++_round;
        if (loopType != LoopType::YOYO) {
            SeekTo(0);
            if (Dead()) return;
        }
    }
    if (round < _round) _round = round;
    SeekTo(time);
}

void SequenceTween::SeekTo(double time) {
    const bool forward = time >= _time;
    _time = time;
    const int count = static_cast<int>(_items.size());
    for (int k = 0; k < count; ++k) {
        // Going back, later items are undone first, so the earliest one has the final say on a
        // value they share.
        Item& item = _items[static_cast<size_t>(forward ? k : count - 1 - k)];
        // Going back to before an item (or to the very start) makes it unreached again.
        const bool before = time < item.start || (!forward && time <= 0);
        if (!item.tween) {
            if (forward) {
                if (!item.fired && !before) {
                    item.fired = true;
                    if (item.callback) {
                        auto callback = item.callback;
                        callback();
                        if (Dead()) return;
                    }
                }
            } else if (before) {
                item.fired = false;
            }
            continue;
        }
        TweenBase& child = *item.tween;
        if (child.killed) continue;
        if (child.TargetGone()) {
            child.killed = true;
            continue;
        }
        if (before) {
            if (!forward && item.lastPos >= 0) {
                child.ShowStart();
                item.lastPos = -1;
                if (Dead()) return;
            }
            continue;
        }
        const double length = child.PlayLength();
        const double position = std::clamp(time - item.start, 0.0, length);
        // A child already resting at this position is not rendered or notified again.
        if (position == item.lastPos) continue;
        // The old lastPos must be compared before it is overwritten, so onComplete runs once per
        // forward pass.
        const bool reachesEnd = forward && position >= length && item.lastPos < length;
        item.lastPos = position;
        child.GotoPlay(position);
        if (Dead()) return;
        if (child.onUpdate && !child.killed) {
            auto callback = child.onUpdate;
            callback();
            if (Dead()) return;
        }
        if (reachesEnd && child.onComplete && !child.killed) {
            auto callback = child.onComplete;
            callback();
            if (Dead()) return;
        }
    }
}

}  // namespace engine::detail
