#pragma once

#include <memory>

#include "ui/UIBase.h"

// The pop-up after a cleared board: it pays the level's gold at once, offers a
// rewarded video that pays the same again, and every few wins opens the lucky
// reward above itself. Both ways out start the next level.
class WinUI : public UIBase {
    PL_FORM(WinUI)

  public:
    int starValue = 0;
    int timeValue = 0;
    int level = 0;
    int starAddGoldValue = 0;
    int timeAddGoldValue = 0;
    int totalAddGoldValue = 0;

    // The level's score and the seconds the player used on it.
    static std::shared_ptr<WinUI> Create(int star, int time);
    void Init(int star, int time);
    void Attach();
    void ShowLuckyRewards();

    void OnClickReStartBtn();
    void OnClickAdBtn();
    void OnClickEvaluateBtn() {}
    void OnClickNoAdBtn() {}
    void OnClickShareBtn() {}
};
