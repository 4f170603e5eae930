/*
 * Offers gold for watching a rewarded video. Attach reads the configured amount once and keeps it,
 * so the figure on the button is the one paid.
 */
#include "screens/GoldNotEnoughUI.h"

#include <string>

#include "core/Config.h"
#include "core/JsonExtention.h"
#include "core/MessageCenter.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "services/native/AdsManager.h"

std::shared_ptr<GoldNotEnoughUI> GoldNotEnoughUI::Create() {
    auto form = std::make_shared<GoldNotEnoughUI>();
    form->Init();
    return form;
}

void GoldNotEnoughUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    CreateAndAttachRoot(FORM_NAME);
    Attach();
}

void GoldNotEnoughUI::Attach() {
    FormViews::Bind(*this, "CloseBtn", FormViews::Call(*this, &GoldNotEnoughUI::Close));
    FormViews::Bind(*this, "AdBtn", FormViews::Call(*this, &GoldNotEnoughUI::OnClickADBtn));
    gold = JsonExtention::GetInt(Config::Instance()->commonNode(), "adGold", true, 0);
    FormViews::Label(*this, "AdBtn/Text", "+" + std::to_string(gold));
    FormViews::Label(*this, "TitleText", "商城");
    FormViews::Label(*this, "HintText", "你需要金币吗!");
}

void GoldNotEnoughUI::OnClickADBtn() {
    // With no next screen given, the reward pays and then closes the shop. Without a native bridge
    // the call answers false, which is ignored here, and the shop stays open.
    FormViews::VideoForGold(*this, gold);
}
