#pragma once

#include <memory>
#include <vector>

#include "core/ConfigRecords.h"
#include "ui/UIBase.h"

// The lucky reward: three equal gift buttons, any of which draws one prize
// from the weighted table "rewardsProbability" and pays it. It has no close
// button; it stays open until a prize is paid.
class SurpriseRewardUI : public UIBase {
    PL_FORM(SurpriseRewardUI)

  public:
    static constexpr int GIFT_COUNT = 3;

    std::vector<LuckyReward> luckyRewards;

    static std::shared_ptr<SurpriseRewardUI> Create();
    void Init();
    void Attach();
    void onClickBtnGift();

    // The weights of the whole table.
    static int TotalProbability(const std::vector<LuckyReward>& rewards);
    // The prize a draw r (1 .. total) lands on: each entry in table order takes
    // its weight off r, and the first that brings r to 0 or below wins. -1 when
    // none does (an empty table, or every weight 0).
    static int Draw(const std::vector<LuckyReward>& rewards, int r);
};
