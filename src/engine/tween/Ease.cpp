/*
 * Turns linear progress into eased progress along one of the named curves. EvaluateEase settles
 * the two ends itself and passes what lies between to Evaluate, which picks the formula in double
 * precision. OutBounce serves all three bounce eases, the other two by mirroring or halving it.
 * Nothing is stored between calls, so the result depends on the arguments alone.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr double PI_D = 3.14159265358979323846;
constexpr double BACK = 1.70158;
// Larger factors dip further out of range; the in-out form raises the factor because each half of
// its curve has half the height.
constexpr double BACK_IN_OUT = BACK * 1.525;

// Four parabolas that meet at 1. N is D squared, so the first arc reaches 1 exactly at t = 1 / D;
// changing one without the other opens gaps between the arcs. For t = 0.5 the second arc applies:
// t becomes about -0.045 and the result is 0.7656.
double OutBounce(double t) {
    constexpr double N = 7.5625;
    constexpr double D = 2.75;
    if (t < 1 / D) return N * t * t;
    if (t < 2 / D) {
        t -= 1.5 / D;
        return N * t * t + 0.75;
    }
    if (t < 2.5 / D) {
        t -= 2.25 / D;
        return N * t * t + 0.9375;
    }
    t -= 2.625 / D;
    return N * t * t + 0.984375;
}

double Evaluate(Ease ease, double t) {
    switch (ease) {
        case Ease::LINEAR:
            return t;
        case Ease::IN_SINE:
            return 1 - std::cos(t * PI_D / 2);
        case Ease::OUT_SINE:
            return std::sin(t * PI_D / 2);
        case Ease::IN_OUT_SINE:
            return -(std::cos(PI_D * t) - 1) / 2;
        case Ease::IN_QUAD:
            return t * t;
        case Ease::OUT_QUAD:
            return 1 - (1 - t) * (1 - t);
        case Ease::IN_OUT_QUAD:
            // In-out eases run the in curve at half size, then its mirror image. Here 0.25 gives
            // 0.125 and 0.75 gives 0.875, and both halves meet at 0.5.
            return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::IN_CUBIC:
            return t * t * t;
        case Ease::OUT_CUBIC:
            return 1 - std::pow(1 - t, 3);
        case Ease::IN_OUT_CUBIC:
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::IN_QUART:
            return std::pow(t, 4);
        case Ease::OUT_QUART:
            return 1 - std::pow(1 - t, 4);
        case Ease::IN_OUT_QUART:
            return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
        case Ease::IN_QUINT:
            return std::pow(t, 5);
        case Ease::OUT_QUINT:
            return 1 - std::pow(1 - t, 5);
        case Ease::IN_OUT_QUINT:
            return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
        case Ease::IN_EXPO:
            // The power alone would give about 0.001 at t = 0, not 0.
            return t <= 0 ? 0 : std::pow(2, 10 * t - 10);
        case Ease::OUT_EXPO:
            return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
        case Ease::IN_OUT_EXPO:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        case Ease::IN_CIRC:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OUT_CIRC:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::IN_OUT_CIRC:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
        case Ease::IN_BACK:
            // Negative until t passes BACK / (BACK + 1), about 0.63: t = 0.5 gives roughly -0.088.
            return (BACK + 1) * t * t * t - BACK * t * t;
        case Ease::OUT_BACK:
            return 1 + (BACK + 1) * std::pow(t - 1, 3) + BACK * std::pow(t - 1, 2);
        case Ease::IN_OUT_BACK:
            return t < 0.5
                       ? (std::pow(2 * t, 2) * ((BACK_IN_OUT + 1) * 2 * t - BACK_IN_OUT)) / 2
                       : (std::pow(2 * t - 2, 2) * ((BACK_IN_OUT + 1) * (t * 2 - 2) + BACK_IN_OUT) +
                          2) /
                             2;
        case Ease::IN_ELASTIC:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            // The power is the growing envelope and the sine swings once per 0.3 of progress; the
            // 10.75 shift makes the curve arrive at 1.
            return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * PI_D / 3));
        case Ease::OUT_ELASTIC:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * PI_D / 3)) + 1;
        case Ease::IN_OUT_ELASTIC:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5 ? -(std::pow(2, 20 * t - 10) *
                               std::sin((20 * t - 11.125) * (2 * PI_D / 4.5))) /
                                 2
                           : (std::pow(2, -20 * t + 10) *
                              std::sin((20 * t - 11.125) * (2 * PI_D / 4.5))) /
                                     2 +
                                 1;
        case Ease::IN_BOUNCE:
            // The bounce played backwards and upside down, so the small hops come first.
            return 1 - OutBounce(1 - t);
        case Ease::OUT_BOUNCE:
            return OutBounce(t);
        case Ease::IN_OUT_BOUNCE:
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that matches no enumerator, which then acts as linear.
    return t;
}

}  // namespace

// Only the input is held to the range; results may still leave [0, 1] for back and elastic eases,
// so callers must accept that.
float EvaluateEase(Ease ease, float t) {
    // The ends are exact for every ease.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(Evaluate(ease, t));
}

}  // namespace engine
