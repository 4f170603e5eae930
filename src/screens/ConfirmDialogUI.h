#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UIBase.h"

// A two-button question: confirming answers true, the other button false. The
// dialog closes before the answer is handed on.
class ConfirmDialogUI : public UIBase {
    PL_FORM(ConfirmDialogUI)

  public:
    std::function<void(bool)> callBack;  // may be empty

    static std::shared_ptr<ConfirmDialogUI> Create();
    void Init();

    // Each answers the dialog itself, so the calls chain after Create().
    std::shared_ptr<ConfirmDialogUI> SetCallBack(std::function<void(bool)> callBack);
    std::shared_ptr<ConfirmDialogUI> SetContent(const std::string& msg);
    std::shared_ptr<ConfirmDialogUI> SetTitle(const std::string& msg);

    void onClickBtnClose();
    void onClickBtnConfirm();

  private:
    void Answer(bool confirmed);
    std::shared_ptr<ConfirmDialogUI> Self();
};
