#include "screens/SettingUI.h"

#include "engine/Browser.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "services/AudioManager.h"
#include "services/Toast.h"
#include "services/native/AdsManager.h"

// The build names both pages (PAIRLINK_PRIVACY_URL, PAIRLINK_TERMS_URL).
#if !defined(PAIRLINK_PRIVACY_URL) || !defined(PAIRLINK_TERMS_URL)
#error "the build must name the privacy and terms pages"
#endif

std::string SettingUI::PrivacyUrl() {
    return PAIRLINK_PRIVACY_URL;
}

std::string SettingUI::TermsUrl() {
    return PAIRLINK_TERMS_URL;
}

std::shared_ptr<SettingUI> SettingUI::Create() {
    auto form = std::make_shared<SettingUI>();
    form->CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    form->CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    form->Redisplay();
    return form;
}

void SettingUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    Redisplay();
}

void SettingUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
    Refresh();
}

void SettingUI::Attach() {
    if (!root) return;
    FormViews::Bind(*this, "CloseBtn", FormViews::Call(*this, &SettingUI::Close));
    FormViews::Bind(*this, "Sound/SwitchBtn", FormViews::Call(*this, &SettingUI::OnClickSoundBtn));
    FormViews::Bind(*this, "Music/SwitchBtn", FormViews::Call(*this, &SettingUI::OnClickMusicBtn));
    FormViews::Bind(*this, "Notify/SwitchBtn",
                    FormViews::Call(*this, &SettingUI::OnClickNotifyBtn));
    FormViews::Bind(*this, "PrivacyBtn", FormViews::Call(*this, &SettingUI::OnClickPrivacyBtn));
    FormViews::Bind(*this, "TermsBtn", FormViews::Call(*this, &SettingUI::OnClickTermsBtn));
    FormViews::Bind(*this, "ScoreBtn", FormViews::Call(*this, &SettingUI::OnClickScoreBtn));
    FormViews::Bind(*this, "ShareBtn", FormViews::Call(*this, &SettingUI::OnClickShareBtn));
    FormViews::Label(*this, "TitleText", "设置");
    FormViews::Label(*this, "Sound/Text", "Sound");
    FormViews::Label(*this, "Music/Text", "Music");
    FormViews::Label(*this, "Notify/Text", "Notify");
    FormViews::Label(*this, "PrivacyBtn/Text", "PRIVACY");
    FormViews::Label(*this, "TermsBtn/Text", "TERMS");
    FormViews::Label(*this, "ScoreBtn/Text", "RATE");
    FormViews::Label(*this, "ShareBtn/Text", "SHARE");
    // Rating goes through the native side, which only a phone has; nothing
    // here can share. A button that can never answer is not shown.
    const bool rate = CanRate();
    SetActive("ScoreBtn", rate);
    SetActive("ShareBtn", false);
    FitPanelToButtons(rate);
}

// The panel's last row holds RATE and SHARE. With SHARE hidden RATE stands in
// the middle; with both hidden PRIVACY and TERMS take the last row's place and
// the panel ends under them, so no empty band is left at its foot. Done once
// however often the view is attached.
void SettingUI::FitPanelToButtons(bool rate) {
    auto rectOf = [this](const char* name) -> engine::AnchoredRect* {
        engine::Transform* child = FindAChild(name);
        return child ? child->GetGameObject()->GetAnchoredRect() : nullptr;
    };
    engine::AnchoredRect* score = rectOf("ScoreBtn");
    if (!score) return;
    score->anchoredPosition.x = 0;
    if (rate) return;
    engine::AnchoredRect* panel = rectOf("Panel");
    engine::AnchoredRect* privacy = rectOf("PrivacyBtn");
    engine::AnchoredRect* terms = rectOf("TermsBtn");
    if (!panel || !privacy || !terms) return;
    const float rowStep = privacy->anchoredPosition.y - score->anchoredPosition.y;
    if (rowStep <= 0) return;  // already fitted
    panel->sizeDelta.y -= rowStep;
    privacy->anchoredPosition.y -= rowStep;
    terms->anchoredPosition.y -= rowStep;
}

bool SettingUI::CanRate() {
    AdsManager* ads = AdsManager::instance.Get();
    return ads && ads->IsMobile();
}

void SettingUI::OpenPage(const std::string& address) {
    // The browser writes why to the log; the player is told in the game.
    if (!engine::Browser::OpenUrl(address)) Toast::Show(PAGE_NOT_OPENED);
}

void SettingUI::Refresh() {
    RefreshMusicSwitch();
    RefreshNotifySwitch();
    RefreshSoundSwitch();
}

void SettingUI::RefreshSoundSwitch() {
    ShowSwitch("Sound/SwitchBtn/OnImage", "Sound/SwitchBtn/OffImage", SaveModel::SoundSwith());
}

void SettingUI::RefreshMusicSwitch() {
    ShowSwitch("Music/SwitchBtn/OnImage", "Music/SwitchBtn/OffImage", SaveModel::MusicSwith());
}

void SettingUI::RefreshNotifySwitch() {
    ShowSwitch("Notify/SwitchBtn/OnImage", "Notify/SwitchBtn/OffImage", SaveModel::NotifySwitch());
}

void SettingUI::ShowSwitch(const char* onPath, const char* offPath, bool on) {
    if (!root) return;
    SetActive(onPath, on);
    SetActive(offPath, !on);
}

void SettingUI::OnClickSoundBtn() {
    SaveModel::SoundSwith(!SaveModel::SoundSwith());
    RefreshSoundSwitch();
}

void SettingUI::OnClickMusicBtn() {
    const bool on = !SaveModel::MusicSwith();
    SaveModel::MusicSwith(on);
    AudioManager::Instance()->SetMusicOn(on);
    RefreshMusicSwitch();
}

void SettingUI::OnClickNotifyBtn() {
    SaveModel::NotifySwitch(!SaveModel::NotifySwitch());
    RefreshNotifySwitch();
}

void SettingUI::OnClickPrivacyBtn() {
    OpenPage(PrivacyUrl());
}

void SettingUI::OnClickTermsBtn() {
    OpenPage(TermsUrl());
}

void SettingUI::OnClickScoreBtn() {
    if (AdsManager* ads = AdsManager::instance.Get()) ads->Appraise();
}

void SettingUI::OnClickShareBtn() {}
