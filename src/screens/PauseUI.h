#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UIBase.h"

// The pause pop-up over a running level: continue, back to the lobby, restart,
// and the sound and music switches. The three reporting buttons close the form
// first and then hand the game screen their action word.
class PauseUI : public UIBase {
    PL_FORM(PauseUI)

  public:
    using CallBack = std::function<void(const std::string& param)>;

    // The game screen's answer to the player's choice.
    CallBack callBack;

    // Opens the pause form; the game screen has stopped its clock already.
    static std::shared_ptr<PauseUI> Create(CallBack cb);
    void Init(CallBack cb);

    void Redisplay() override;
    void Attach();
    void Refresh();
    void RefreshSoundSwitch();
    void RefreshMusicSwitch();

    void OnClickContinueBtn();
    void OnClickHomeBtn();
    void OnClickReStartBtn();
    void OnClickSoundBtn();
    void OnClickMusicBtn();

  private:
    // Closes the form, then hands the word to the game screen.
    void Report(const std::string& word);
    // Shows exactly one of the switch's two images.
    void ShowSwitch(const char* onPath, const char* offPath, bool on);
};
