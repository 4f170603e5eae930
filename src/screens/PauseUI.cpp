/*
 * Runs the pause menu. Init stores the game screen's callback and builds the view; Redisplay
 * attaches labels and buttons and then sets the switches from the save record. Continue, home and
 * restart end in Report with a word from GameModel, while the sound and music buttons store the
 * new setting and redraw their switch, leaving the form open.
 */
#include "screens/PauseUI.h"

#include "board/GameModel.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "services/AudioManager.h"

std::shared_ptr<PauseUI> PauseUI::Create(CallBack cb) {
    auto form = std::make_shared<PauseUI>();
    form->Init(std::move(cb));
    return form;
}

void PauseUI::Init(CallBack cb) {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    callBack = std::move(cb);
    Redisplay();
}

void PauseUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
    // A new view starts with the template's images, so the switches are set after each build.
    RefreshMusicSwitch();
    RefreshSoundSwitch();
}

void PauseUI::Attach() {
    if (!root) return;
    FormViews::Label(*this, "TitleText", "暂停");
    FormViews::Label(*this, "Sound/Text", "音效");
    FormViews::Label(*this, "Music/Text", "音乐");
    FormViews::Bind(*this, "ContinueBtn", FormViews::Call(*this, &PauseUI::OnClickContinueBtn));
    FormViews::Bind(*this, "HomeBtn", FormViews::Call(*this, &PauseUI::OnClickHomeBtn));
    FormViews::Bind(*this, "ReStarBtn", FormViews::Call(*this, &PauseUI::OnClickReStartBtn));
    FormViews::Bind(*this, "Sound/SwitchBtn", FormViews::Call(*this, &PauseUI::OnClickSoundBtn));
    FormViews::Bind(*this, "Music/SwitchBtn", FormViews::Call(*this, &PauseUI::OnClickMusicBtn));
}

void PauseUI::Refresh() {
    RefreshMusicSwitch();
    RefreshSoundSwitch();
}

void PauseUI::RefreshSoundSwitch() {
    ShowSwitch("Sound/SwitchBtn/OnImage", "Sound/SwitchBtn/OffImage", SaveModel::SoundSwith());
}

void PauseUI::RefreshMusicSwitch() {
    ShowSwitch("Music/SwitchBtn/OnImage", "Music/SwitchBtn/OffImage", SaveModel::MusicSwith());
}

void PauseUI::ShowSwitch(const char* onPath, const char* offPath, bool on) {
    if (!root) return;
    SetActive(onPath, on);
    SetActive(offPath, !on);
}

void PauseUI::OnClickContinueBtn() {
    Report(GameModel::BACK_GAME_CONTIUE);
}

void PauseUI::OnClickHomeBtn() {
    Report(GameModel::BACK_GAME_CLOSE);
}

void PauseUI::OnClickReStartBtn() {
    Report(GameModel::BACK_GAME_RESTART);
}

void PauseUI::OnClickSoundBtn() {
    SaveModel::SoundSwith(!SaveModel::SoundSwith());
    RefreshSoundSwitch();
}

void PauseUI::OnClickMusicBtn() {
    // Kept in a variable because the getter gives the new value once it is stored; negating it
    // again for AudioManager would pass the old one.
    const bool on = !SaveModel::MusicSwith();
    SaveModel::MusicSwith(on);
    AudioManager::Instance()->SetMusicOn(on);
    RefreshMusicSwitch();
}

void PauseUI::Report(const std::string& word) {
    // Copied before Close, which may release the form and this member with it; after that only the
    // local is used. An empty callback is skipped.
    CallBack report = callBack;
    Close();
    if (report) report(word);
}
