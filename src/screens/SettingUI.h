#pragma once

#include <memory>
#include <string>

#include "ui/UIBase.h"

// The settings pop-up over the lobby: the sound, music and notification
// switches, which read and write the player record directly, and the privacy
// and terms pages (a toast says so when a page cannot be opened). RATE asks
// the native side for a rating and shows only where there is one (a phone);
// SHARE can do nothing and is hidden.
class SettingUI : public UIBase {
    PL_FORM(SettingUI)

  public:
    // The pages the PRIVACY and TERMS buttons open, as the build sets them:
    // a web address, a path inside the asset tree or a file: URL.
    static std::string PrivacyUrl();
    static std::string TermsUrl();
    // The toast of a page that could not be opened.
    static constexpr const char* PAGE_NOT_OPENED = "无法打开网页";
    // A native side that can ask for a rating is there.
    static bool CanRate();

    static std::shared_ptr<SettingUI> Create();
    void Init();

    void Redisplay() override;
    void Attach();
    void Refresh();
    void RefreshSoundSwitch();
    void RefreshMusicSwitch();
    void RefreshNotifySwitch();

    void OnClickSoundBtn();
    void OnClickMusicBtn();
    void OnClickNotifyBtn();
    void OnClickPrivacyBtn();
    void OnClickTermsBtn();
    void OnClickScoreBtn();
    void OnClickShareBtn();

  private:
    // Shows exactly one of the switch's two images.
    void ShowSwitch(const char* onPath, const char* offPath, bool on);
    void OpenPage(const std::string& address);
    void FitPanelToButtons(bool rate);
};
