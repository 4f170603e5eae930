#pragma once

#include <memory>

#include "ui/UIBase.h"

// Not built yet: opening it logs a warning and answers null.
class IntroductionUI : public UIBase {
    PL_FORM(IntroductionUI)

  public:
    static std::shared_ptr<IntroductionUI> Create();
};
