/*
 * Shows a text that is taken down by a timer or by a CLOSE message. Create sends that message for
 * the hint already up, then Init builds the view and Attach sets the label, listens and starts the
 * timer. Both ways out meet in CloseOnce, and OnDestroyRoot ends the listening and the timer.
 */
#include "screens/HintUI.h"

#include "screens/FormViews.h"
#include "services/TaskRunner.h"

std::shared_ptr<HintUI> HintUI::Create(const std::string& content) {
    // Goes out before the new form listens; sent after Init, it would reach this hint too.
    MessageCenter::SendMessage(MyMessageType::HINT_UI, MyMessage::CLOSE);
    auto form = std::make_shared<HintUI>();
    form->Init(content);
    return form;
}

void HintUI::Init(const std::string& text) {
    CurrentUIType().UIForms_Type = UIFormsType::Front;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::Simple;
    CreateAndAttachRoot(FORM_NAME);
    content = text;
    Attach();
}

void HintUI::Attach() {
    FormViews::Label(*this, "Content", content);
    ReceiveMsg(MyMessageType::HINT_UI, Listener());
    std::weak_ptr<UIBase> weak = weak_from_this();
    closeTask = TaskRunner::Instance()->WaitForSeconds(SHOW_TIME, [weak] {
        if (auto self = weak.lock()) static_cast<HintUI&>(*self).CloseOnce();
    });
}

DelMessageDelivery HintUI::Listener() {
    std::weak_ptr<UIBase> weak = weak_from_this();
    return DelMessageDelivery(this, "HintUI.OnMessage", [weak](const KeyValuesUpdate& kv) {
        if (auto self = weak.lock()) static_cast<HintUI&>(*self).OnMessage(kv);
    });
}

void HintUI::OnMessage(const KeyValuesUpdate& kv) {
    if (kv.Key() == MyMessage::CLOSE) CloseOnce();
}

void HintUI::CloseOnce() {
    if (_closing) return;
    _closing = true;
    Close();
}

void HintUI::OnDestroyRoot() {
    UIBase::OnDestroyRoot();
    RemoveMsgListener(MyMessageType::HINT_UI, Listener());
    if (TaskRunner* runner = TaskRunner::instance.Get()) runner->Stop(closeTask);
}
