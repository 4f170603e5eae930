/*
 * Offers a retry after a lost level, either at once or by way of a rewarded video. Create calls
 * Init, which sets the pop-up type, builds the view through Redisplay and Attach, and then asks
 * for the ads. Both ways to retry lead to a new GameUI.
 */
#include "screens/LoseUI.h"

#include <string>

#include "board/GameUI.h"
#include "core/MessageCenter.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "services/native/AdsManager.h"

std::shared_ptr<LoseUI> LoseUI::Create() {
    auto form = std::make_shared<LoseUI>();
    form->Init();
    return form;
}

void LoseUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    Redisplay();
    // Asked for here and not in Redisplay, so a rebuilt view does not request the ads again;
    // without an ads manager they are skipped.
    if (AdsManager* ads = AdsManager::instance.Get()) {
        ads->ShowInsertVideo();
        ads->ShowNative();
    }
}

void LoseUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
}

void LoseUI::Attach() {
    FormViews::Bind(*this, "ReStartBtn", FormViews::Call(*this, &LoseUI::OnClickReStartBtn));
    FormViews::Bind(*this, "AdBtn", FormViews::Call(*this, &LoseUI::OnClickAdBtn));
    FormViews::Bind(*this, "EvaluateBtn", FormViews::Call(*this, &LoseUI::OnClickEvaluateBtn));
    FormViews::Bind(*this, "NoAdBtn", FormViews::Call(*this, &LoseUI::OnClickNoAdBtn));
    FormViews::Bind(*this, "ShareBtn", FormViews::Call(*this, &LoseUI::OnClickShareBtn));

    // The button shows the same field that OnClickAdBtn passes to VideoForGold, 120 unless
    // changed.
    FormViews::Label(*this, "AdBtn/Text", std::to_string(addGoldValue));
    FormViews::Label(*this, "ReStartBtn/Text", "重新开始");
    FormViews::Label(*this, "TitleText", "失败!");
    // The level just lost: the record has not moved on.
    FormViews::Label(*this, "CheckPointText",
                     "关卡 " + std::to_string(SaveModel::GetPlayer().level));
    FormViews::Label(*this, "TimeOutText", "时间到了!");
}

void LoseUI::OnClickReStartBtn() {
    Close();
    GameUI::Create();
    if (AdsManager* ads = AdsManager::instance.Get()) ads->CloseNative();
}

void LoseUI::OnClickAdBtn() {
    // The new game opens from the callback; the native ad is closed only when VideoForGold returns
    // true.
    if (FormViews::VideoForGold(*this, addGoldValue, [] { GameUI::Create(); }))
        AdsManager::instance.Get()->CloseNative();
}
