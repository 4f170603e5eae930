#pragma once

#include <memory>

#include "ui/UIBase.h"

// Not built yet: opening it logs a warning and answers null.
class NoviceGuideUI : public UIBase {
    PL_FORM(NoviceGuideUI)

  public:
    static std::shared_ptr<NoviceGuideUI> Create();
};
