#pragma once

#include <memory>

#include "ui/UIBase.h"

// The gold shop: a rewarded video pays the configured "adGold" (with the gold
// pop-up) and closes the shop.
class GoldNotEnoughUI : public UIBase {
    PL_FORM(GoldNotEnoughUI)

  public:
    int gold = 0;

    static std::shared_ptr<GoldNotEnoughUI> Create();
    void Init();
    void Attach();
    void OnClickADBtn();
};
