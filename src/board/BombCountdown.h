#pragma once

#include <cmath>

// The bomb's countdown as the board keeps it.
struct BombCountdown {
    static constexpr int TOTAL_TIME = 40;  // seconds when none are given
    static constexpr int TIP_TIME = 10;    // the digits show below this

    // The seconds a bomb starts with when given `seconds`.
    static int StartSeconds(int seconds) { return seconds > 0 ? seconds : TOTAL_TIME; }
    // More stored seconds than a bomb's whole time can only be damage.
    static bool StoredTooLong(int seconds) { return seconds > TOTAL_TIME; }
    // The countdown has moved on enough since it was last stored to be stored again.
    static bool DueForStoring(float lastStored, float now) {
        return std::fabs(lastStored - now) > 1;
    }
    // The whole seconds stored for `now` seconds left.
    static int StoredSeconds(float now) { return static_cast<int>(std::floor(now)); }
    // The ring's share still shown.
    static float RingFill(float now, int total) { return now / static_cast<float>(total); }
    static bool ShowsDigits(float now) { return now < TIP_TIME; }
};
