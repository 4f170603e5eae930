#pragma once

#include <functional>
#include <memory>
#include <string>

class UIBase;

// What a form asks of the forms manager: show it, put it on the normal stack,
// close it or its bound pop-ups, go back a view, fade the screen out. The
// manager (ui/UIManager.h) implements it; a form knows only this, so the form
// base lies below the manager that keeps the forms.
class FormHost {
  public:
    // The forms manager, made on first use (defined with it, in UIManager.cpp).
    static FormHost* Current();

    virtual bool ShowUIForm(std::shared_ptr<UIBase> form) = 0;
    virtual void AddNormalUIToStack(std::shared_ptr<UIBase> form) = 0;
    virtual bool CloseOrReturnUIForms(const std::string& uiNameStr) = 0;
    virtual void CloseBindedUiForms(std::shared_ptr<UIBase> form) = 0;
    virtual void BackAView() = 0;
    virtual void FadOutClose(std::function<void()> closeAction) = 0;

  protected:
    ~FormHost() = default;
};
