#pragma once

#include <memory>

#include "ui/UIBase.h"

// The help pop-up of the lobby: how tiles link, what the board buttons cost,
// the clock, the bomb and the slide rules; one button closes it.
class IntroductionUI : public UIBase {
    PL_FORM(IntroductionUI)

  public:
    static std::shared_ptr<IntroductionUI> Create();
    // The layer and show mode, without building the view.
    void Init();

    void Redisplay() override;
    void Attach();
    void Refresh() {}

  private:
    // The numbers of the page come from the game itself: the board buttons'
    // prices and the bomb's seconds.
    void ShowNumbers();
};
