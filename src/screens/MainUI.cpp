/*
 * Drives the lobby screen. Create and Init both go through Redisplay, which builds the root, lets
 * Attach add the listener and bind the buttons, and ends with Refresh to show the gold. Later a
 * REFRESH_RES message runs Refresh again, and OnDestroyRoot takes the listener away.
 */
#include "screens/MainUI.h"

#include <string>

#include "board/GameUI.h"
#include "engine/widgets/Text.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "screens/GalleryUI.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/IntroductionUI.h"
#include "screens/NoviceGuideUI.h"
#include "screens/SettingUI.h"

std::shared_ptr<MainUI> MainUI::Create() {
    auto form = std::make_shared<MainUI>();
    form->Redisplay();
    return form;
}

void MainUI::Init() {
    Redisplay();
}

void MainUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
    Refresh();
}

void MainUI::Attach() {
    // Registered even when the view could not be built; Refresh copes with that because it checks
    // goldText before use.
    ReceiveMsg(MyMessageType::GAME_UI, MessageHandler());
    if (!root) return;
    FormViews::Bind(*this, "Gold", FormViews::Call(*this, &MainUI::OnClickGold));
    FormViews::Bind(*this, "SetBtn", FormViews::Call(*this, &MainUI::OnClickSetting));
    FormViews::Bind(*this, "ClearBtn", FormViews::Call(*this, &MainUI::OnClickClear));
    FormViews::Bind(*this, "PlayBtn", FormViews::Call(*this, &MainUI::OnClickPlay));
    FormViews::Bind(*this, "GalleryBtn", FormViews::Call(*this, &MainUI::OnClickGallery));
    FormViews::Bind(*this, "NoadBtn", FormViews::Call(*this, &MainUI::OnClickNoAdBtn));
    FormViews::Bind(*this, "HelpBtn", FormViews::Call(*this, &MainUI::OnClickHelp));
    FormViews::Label(*this, "GalleryBtn/Text", "GALLERY");
    FormViews::Label(*this, "NoadBtn/Text", "No Ads");
    FormViews::Label(*this, "HelpBtn/Text", "HELP");
    // A developer's button: it wipes the record, so players never see it.
    SetActive("ClearBtn", false);
    // No way to buy the ads away exists on any platform: the button could
    // never answer, so it is not shown.
    SetActive("NoadBtn", false);
    // Looked up on each build, since an earlier reference would belong to the replaced view, and
    // before Redisplay calls Refresh, which writes to it.
    goldText = FindAChild<engine::Text>("Gold/Text");
}

void MainUI::Refresh() {
    if (engine::Text* label = goldText.Get())
        label->text = std::to_string(SaveModel::GetPlayer().gold);
}

void MainUI::OnMessage(const KeyValuesUpdate& kv) {
    if (kv.Key() == MyMessage::REFRESH_RES) Refresh();
}

void MainUI::OnDestroyRoot() {
    UIBase::OnDestroyRoot();
    RemoveMsgListener(MyMessageType::GAME_UI, MessageHandler());
}

DelMessageDelivery MainUI::MessageHandler() {
    // The handler holds a weak pointer, so being registered does not keep the lobby alive, and a
    // message that comes after the form is gone does nothing.
    std::weak_ptr<UIBase> weak = weak_from_this();
    return DelMessageDelivery(this, "OnMessage", [weak](const KeyValuesUpdate& kv) {
        if (auto self = weak.lock()) static_cast<MainUI&>(*self).OnMessage(kv);
    });
}

void MainUI::OnClickGold() {
    GoldNotEnoughUI::Create();
}

void MainUI::OnClickSetting() {
    SettingUI::Create();
}

void MainUI::OnClickClear() {
    SaveModel::CreateSave();
}

void MainUI::OnClickPlay() {
    // The tutorial sets guide as soon as it is attached, so the first press opens it and later
    // presses go straight to the game, even if the tutorial was left early.
    if (SaveModel::GetPlayer().guide)
        GameUI::Create();
    else
        NoviceGuideUI::Create();
}

void MainUI::OnClickGallery() {
    GalleryUI::Create();
}

void MainUI::OnClickNoAdBtn() {}

void MainUI::OnClickHelp() {
    IntroductionUI::Create();
}
