#pragma once

// The settings a tween is made of, shared by the tween facility's handles
// (engine/Tween.h) and its tween objects (engine/tween/TweenCore.h).

namespace engine {

enum class Ease {
    LINEAR,
    IN_SINE,
    OUT_SINE,
    IN_OUT_SINE,
    IN_QUAD,
    OUT_QUAD,
    IN_OUT_QUAD,
    IN_CUBIC,
    OUT_CUBIC,
    IN_OUT_CUBIC,
    IN_QUART,
    OUT_QUART,
    IN_OUT_QUART,
    IN_QUINT,
    OUT_QUINT,
    IN_OUT_QUINT,
    IN_EXPO,
    OUT_EXPO,
    IN_OUT_EXPO,
    IN_CIRC,
    OUT_CIRC,
    IN_OUT_CIRC,
    IN_BACK,
    OUT_BACK,
    IN_OUT_BACK,
    IN_ELASTIC,
    OUT_ELASTIC,
    IN_OUT_ELASTIC,
    IN_BOUNCE,
    OUT_BOUNCE,
    IN_OUT_BOUNCE,
};

// The eased progress for a linear progress t in [0, 1]; 0 maps to 0 and 1 to 1.
// Back and elastic eases overshoot in between.
float EvaluateEase(Ease ease, float t);

// The ease of every new tween; sequences default to LINEAR over their timeline.
constexpr Ease DEFAULT_EASE = Ease::OUT_QUAD;

// How a looping tween starts its next round: from the start again, back and
// forth, or onward from where the last round ended (the change added each time).
enum class LoopType { RESTART, YOYO, INCREMENTAL };

// Rotations: FAST takes the shortest way to the end angles (at most 180° per
// axis); FAST_BEYOND_360 goes literally from the start to the end angles, so
// 0 → 360 is a full turn; LOCAL_AXIS_ADD adds the given angles to the start.
enum class RotateMode { FAST, FAST_BEYOND_360, LOCAL_AXIS_ADD };

}  // namespace engine
