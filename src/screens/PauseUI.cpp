#include "screens/PauseUI.h"

#include "board/GameModel.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "services/ViewUtils.h"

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
    RefreshMusicSwitch();
    RefreshSoundSwitch();
}

void PauseUI::Attach() {
    engine::Transform* view = root.Get();
    if (!view) return;
    ViewUtils::SetText(view, "TitleText", "暂停");
    ViewUtils::SetText(view, "Sound/Text", "音效");
    ViewUtils::SetText(view, "Music/Text", "音乐");

    std::weak_ptr<PauseUI> weak = WeakSelf();
    auto call = [weak](void (PauseUI::*handler)()) {
        return [weak, handler] {
            if (auto self = weak.lock()) ((*self).*handler)();
        };
    };
    ViewUtils::AddButtonClick(view, "ContinueBtn", call(&PauseUI::OnClickContinueBtn));
    ViewUtils::AddButtonClick(view, "HomeBtn", call(&PauseUI::OnClickHomeBtn));
    ViewUtils::AddButtonClick(view, "ReStarBtn", call(&PauseUI::OnClickReStartBtn));
    ViewUtils::AddButtonClick(view, "Sound/SwitchBtn", call(&PauseUI::OnClickSoundBtn));
    ViewUtils::AddButtonClick(view, "Music/SwitchBtn", call(&PauseUI::OnClickMusicBtn));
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
    engine::Transform* view = root.Get();
    if (!view) return;
    ViewUtils::SetActive(view, onPath, on);
    ViewUtils::SetActive(view, offPath, !on);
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
    const bool on = !SaveModel::MusicSwith();
    SaveModel::MusicSwith(on);
    AudioManager::Instance()->SetMusicOn(on);
    RefreshMusicSwitch();
}

void PauseUI::Report(const std::string& word) {
    CallBack report = callBack;
    Close();
    if (report) report(word);
}

std::weak_ptr<PauseUI> PauseUI::WeakSelf() {
    return std::static_pointer_cast<PauseUI>(shared_from_this());
}
