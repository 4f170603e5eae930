/*
 * Fills the gift form from the weighted prize table in the common config and pays out one draw.
 * Attach reloads the table and binds every gift button to the same handler, so the choice of gift
 * has no bearing on the prize. A click sums the weights, draws a number and lets Draw turn it into
 * a table index.
 */
#include "screens/SurpriseRewardUI.h"

#include <string>

#include "core/Config.h"
#include "core/JsonExtention.h"
#include "core/MessageCenter.h"
#include "engine/Random.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"

std::shared_ptr<SurpriseRewardUI> SurpriseRewardUI::Create() {
    auto form = std::make_shared<SurpriseRewardUI>();
    form->Init();
    return form;
}

void SurpriseRewardUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    CreateAndAttachRoot(FORM_NAME);
    Attach();
}

void SurpriseRewardUI::Attach() {
    FormViews::Label(*this, "TitleText", "Lucky Reward");
    FormViews::Label(*this, "HintText", "Pick you daily gift!");
    // Emptied first, so a missing table leaves no prizes from an earlier attach.
    luckyRewards.clear();
    if (const engine::Json* table =
            JsonExtention::GetNode(Config::Instance()->commonNode(), "rewardsProbability", true))
        engine::FromJson(*table, luckyRewards);
    for (int i = 1; i <= GIFT_COUNT; ++i)
        FormViews::Bind(*this, "Gift" + std::to_string(i),
                        FormViews::Call(*this, &SurpriseRewardUI::onClickBtnGift));
}

int SurpriseRewardUI::TotalProbability(const std::vector<LuckyReward>& rewards) {
    int total = 0;
    for (const LuckyReward& reward : rewards) total += reward.probability;
    return total;
}

int SurpriseRewardUI::Draw(const std::vector<LuckyReward>& rewards, int r) {
    for (size_t i = 0; i < rewards.size(); ++i) {
        // With weights 50, 30 and 20, a draw of 60 leaves 10 after the first entry and -20 after
        // the second, so index 1 wins.
        r -= rewards[i].probability;
        if (r <= 0) return static_cast<int>(i);
    }
    return -1;
}

void SurpriseRewardUI::onClickBtnGift() {
    const int total = TotalProbability(luckyRewards);
    const int prize = Draw(luckyRewards, engine::Random::Range(1, total + 1));
    // Nothing to win: the form stays open.
    if (prize < 0) return;
    FormViews::PayGoldAndClose(*this, luckyRewards[static_cast<size_t>(prize)].gold);
}
