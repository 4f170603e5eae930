/*
 * A set of compile-time constants read as Const::NAME without any object; UNLOCK_TYPE_PAY is
 * spelled like the unlockType value the gallery records describe, so both change together.
 */
#pragma once

// Named values shared by several screens.
struct Const {
    static constexpr const char* UNLOCK_TYPE_PAY = "pay";
    static constexpr const char* UNLOCK_TYPE_AD = "ad";
    static constexpr float STAR_STAY_TIME = 0.5f;
    static constexpr float STAR_FLY_TIME = 0.5f;
    static constexpr float STAR_FLY_INTERVAL_TIME = 0.05f;
    static constexpr float EVALUETE_LEVEL = 4.0f;
    static constexpr const char* REWARD_TYPE_GOLD = "coins";
    static constexpr const char* REWARD_TYPE_DIAMOND = "diamond";
};
