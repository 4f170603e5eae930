/*
 * Settles a cleared board as soon as the form attaches: the gold is worked out from score and
 * time, added to the player record and only then shown in the labels. The continue button and the
 * video button both lead to a new GameUI, the latter through a callback handed to VideoForGold.
 */
#include "screens/WinUI.h"

#include <string>

#include "board/GameUI.h"
#include "core/Config.h"
#include "core/JsonExtention.h"
#include "core/MessageCenter.h"
#include "progress/ProgressHooks.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "screens/SurpriseRewardUI.h"
#include "services/AudioManager.h"
#include "services/native/AdsManager.h"

std::shared_ptr<WinUI> WinUI::Create(int star, int time) {
    auto form = std::make_shared<WinUI>();
    form->Init(star, time);
    return form;
}

void WinUI::Init(int star, int time) {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    // Both values must be set before Attach, which computes the gold from them.
    starValue = star;
    timeValue = time;
    CreateAndAttachRoot(FORM_NAME);
    Attach();
    // Without an ads manager the form still opens, only with no ads around it.
    if (AdsManager* ads = AdsManager::instance.Get()) {
        ads->ShowInsertVideo();
        ads->ShowNative();
    }
}

void WinUI::Attach() {
    AudioManager::Instance()->PlaySingle("Sound/gameFinish");

    // The record already points at the next level.
    level = SaveModel::GetPlayer().level - 1;
    // Integer division drops the remainders: a score of 100 gives 33 and 50 seconds give 8, so 41
    // is paid in all.
    starAddGoldValue = starValue / 3;
    timeAddGoldValue = timeValue / 6;
    totalAddGoldValue = starAddGoldValue + timeAddGoldValue;
    // Attach pays as well as draws, so it must run just once for a win.
    SaveModel::AddGold(totalAddGoldValue, false);
    // No pop-up, but the gold labels below show the new amount.
    SendMsg(MyMessageType::GAME_UI, MyMessage::REFRESH_RES);

    FormViews::Bind(*this, "ReStartBtn", FormViews::Call(*this, &WinUI::OnClickReStartBtn));
    FormViews::Bind(*this, "AdBtn", FormViews::Call(*this, &WinUI::OnClickAdBtn));
    FormViews::Bind(*this, "EvaluateBtn", FormViews::Call(*this, &WinUI::OnClickEvaluateBtn));
    FormViews::Bind(*this, "NoAdBtn", FormViews::Call(*this, &WinUI::OnClickNoAdBtn));
    FormViews::Bind(*this, "ShareBtn", FormViews::Call(*this, &WinUI::OnClickShareBtn));

    FormViews::Label(*this, "TitleText", "胜利！");
    FormViews::Label(*this, "CheckPointText", "关卡 " + std::to_string(level));
    FormViews::Label(*this, "StarBg/StarValue", std::to_string(starValue));
    FormViews::Label(*this, "StarBg/GoldValue", "+" + std::to_string(starAddGoldValue));
    FormViews::Label(*this, "TimeBg/TimeValue", std::to_string(timeValue) + "s");
    FormViews::Label(*this, "TimeBg/GoldValue", "+" + std::to_string(timeAddGoldValue));
    FormViews::Label(*this, "AdBtn/Text", std::to_string(totalAddGoldValue));
    FormViews::Label(*this, "ReStartBtn/Text", "继续");

    ShowLuckyRewards();
}

void WinUI::ShowLuckyRewards() {
    const int needed =
        JsonExtention::GetInt(Config::Instance()->commonNode(), "luckyRewardsGameNum", true, 0);
    if (progress::gameNum < needed) return;
    // With a setting of 3, a count of 2 returns above and a count of 3 gets here; zeroing it makes
    // the next lucky reward wait for a full count again.
    progress::gameNum = 0;
    SurpriseRewardUI::Create();
}

void WinUI::OnClickReStartBtn() {
    Close();
    GameUI::Create();
    if (AdsManager* ads = AdsManager::instance.Get()) ads->CloseNative();
}

void WinUI::OnClickAdBtn() {
    // The new game opens from the callback, not here; the native ad is closed only when
    // VideoForGold returns true.
    if (FormViews::VideoForGold(*this, totalAddGoldValue, [] { GameUI::Create(); }))
        AdsManager::instance.Get()->CloseNative();
}
