/*
 * Asks a two-button question and hands the choice to one callback. Create builds the view and
 * binds both buttons, the chained setters then fill in the texts and the callback, and either
 * button ends in Answer.
 */
#include "screens/ConfirmDialogUI.h"

#include "screens/FormViews.h"

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::Create() {
    auto form = std::make_shared<ConfirmDialogUI>();
    form->Init();
    return form;
}

void ConfirmDialogUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    CreateAndAttachRoot(FORM_NAME);
    if (!root) return;
    FormViews::Bind(*this, "BtnClose", FormViews::Call(*this, &ConfirmDialogUI::onClickBtnClose));
    FormViews::Bind(*this, "BtnConfirm",
                    FormViews::Call(*this, &ConfirmDialogUI::onClickBtnConfirm));
}

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::Self() {
    return std::static_pointer_cast<ConfirmDialogUI>(shared_from_this());
}

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::SetCallBack(std::function<void(bool)> cb) {
    callBack = std::move(cb);
    return Self();
}

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::SetContent(const std::string& msg) {
    // Without an attached view the text is dropped, yet the chain goes on.
    if (root) FormViews::Label(*this, "TextContent", msg);
    return Self();
}

std::shared_ptr<ConfirmDialogUI> ConfirmDialogUI::SetTitle(const std::string& msg) {
    if (root) FormViews::Label(*this, "TextTitle", msg);
    return Self();
}

void ConfirmDialogUI::onClickBtnClose() {
    Answer(false);
}

void ConfirmDialogUI::onClickBtnConfirm() {
    Answer(true);
}

void ConfirmDialogUI::Answer(bool confirmed) {
    // Copied to a local before Close, so the call below relies neither on the member nor on the
    // form outliving its own closing. An empty callback only closes the dialog.
    std::function<void(bool)> answer = callBack;
    Close();
    if (answer) answer(confirmed);
}
