#pragma once

#include <string>

#include "ui/UIBase.h"

// A notice form: when it goes, the next queued action of its view type runs.
class UINoticeBase : public UIBase {
    PL_FORM(UINoticeBase)
  public:
    std::string uiPopType;
    bool needPopNext = true;
    void Destroy() override;
};
