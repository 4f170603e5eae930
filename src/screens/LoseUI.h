#pragma once

#include <memory>

#include "ui/UIBase.h"

// The pop-up after a level ran out and the revive was declined or missed: a
// retry of the same level, or a rewarded video worth addGoldValue and then the
// retry. It builds its view anew on every redisplay.
class LoseUI : public UIBase {
    PL_FORM(LoseUI)

  public:
    int addGoldValue = 120;

    static std::shared_ptr<LoseUI> Create();
    void Init();
    void Redisplay() override;
    void Attach();
    void Refresh() {}

    void OnClickReStartBtn();
    void OnClickAdBtn();
    void OnClickEvaluateBtn() {}
    void OnClickNoAdBtn() {}
    void OnClickShareBtn() {}
};
