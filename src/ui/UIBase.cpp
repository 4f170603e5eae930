/*
 * Gives a form its life cycle and short cuts for working on its view. Show, Hide, Redisplay and
 * Destroy switch the view and keep the shared mask in step with it, while opening, stacking and
 * closing go through FormHost. The view is held through root and can vanish before the form object
 * does, so it is fetched afresh and tested for null before use. Calls that hand the form itself to
 * the host use shared_from_this, so a shared_ptr must own the form by then.
 */
#include "ui/UIBase.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/PlatformHelper.h"
#include "ui/FormHost.h"
#include "ui/UIMaskMgr.h"

namespace {
// Counts up from 1, giving each form its own _hashCode. The counter is a plain int without a lock,
// so forms must be built on one thread.
int g_nextHashCode = 1;
}

UIBase::UIBase() : _hashCode(g_nextHashCode++) {}

void UIBase::Show() {
    engine::Transform* view = root.Get();
    if (!view) return;
    view->GetGameObject()->SetActive(true);
    if (_currentUIType.UIForms_Type == UIFormsType::PopUp)
        UIMaskMgr::GetInstance()->SetMaskWindow(view->GetGameObject(),
                                                _currentUIType.UIForms_LucencyType);
    else if (_currentUIType.UIForms_Type == UIFormsType::Fixed)
        UIMaskMgr::GetInstance()->ShowFixedMask(view->GetGameObject(),
                                                _currentUIType.UIForms_LucencyType);
}

void UIBase::Hide() {
    engine::Transform* view = root.Get();
    if (!view) return;
    view->GetGameObject()->SetActive(false);
    if (_currentUIType.UIForms_Type == UIFormsType::PopUp)
        UIMaskMgr::GetInstance()->CancelMaskWindow();
    else if (_currentUIType.UIForms_Type == UIFormsType::Fixed)
        UIMaskMgr::GetInstance()->HideFixedMask();
}

// Runs the callback, then shows the linked pop-ups, then handles this form, so its own mask
// request comes last. Only a pop-up has its view switched on again here; a normal form gets just
// the first two steps, which run even without a view.
void UIBase::Redisplay() {
    if (_redisplayAction) _redisplayAction();
    // The copy keeps the loop valid if a shown form changes the links, and its handles keep the
    // forms alive.
    auto linked = LinkedPopUpUIForm;
    for (auto& form : linked)
        if (form) form->Show();
    engine::Transform* view = root.Get();
    if (!view) return;
    if (_currentUIType.UIForms_Type == UIFormsType::PopUp) {
        view->GetGameObject()->SetActive(true);
        UIMaskMgr::GetInstance()->SetMaskWindow(view->GetGameObject(),
                                                _currentUIType.UIForms_LucencyType);
    } else if (_currentUIType.UIForms_Type == UIFormsType::Fixed) {
        UIMaskMgr::GetInstance()->ShowFixedMask(view->GetGameObject(),
                                                _currentUIType.UIForms_LucencyType);
    }
}

void UIBase::OnDestroyRoot() {
    if (_onDestroyAction) _onDestroyAction();
}

void UIBase::Destroy() {
    if (_destroyAction) _destroyAction();
    // A form whose view is already gone (closed before) holds no mask: the
    // mask now lies under another pop-up and stays.
    engine::Transform* view = root.Get();
    // Read before the view goes to engine::Destroy: afterwards it could already be marked as
    // pending, and the pop-up would not release its mask.
    const bool hadView = view && !view->GetGameObject()->IsPendingDestroy();
    if (view) engine::Destroy(view->GetGameObject());
    switch (_currentUIType.UIForms_Type) {
        case UIFormsType::Normal:
            FormHost::Current()->CloseBindedUiForms(shared_from_this());
            break;
        case UIFormsType::Fixed:
            UIMaskMgr::GetInstance()->HideFixedMask();
            break;
        case UIFormsType::PopUp:
            if (hadView) UIMaskMgr::GetInstance()->CancelMaskWindow();
            break;
        default:
            break;
    }
}

void UIBase::FadOutClose(std::function<void()> closeAction) {
    FormHost::Current()->FadOutClose(std::move(closeAction));
}

// The host gets the first say. When it answers false, the form is destroyed directly, so its view
// goes even if the host could not close it.
void UIBase::Close() {
    if (!FormHost::Current()->CloseOrReturnUIForms(uiName)) {
        engine::Log::Info("UI Manager can not close:" + uiName);
        Destroy();
    }
}

// The name is set before the form is handed over, since Close later asks the host by that name.
// The answer is true whatever ShowUIForm returns, so it does not tell whether the form was shown.
bool UIBase::CreateAndAttachRoot(const std::string& rootName) {
    uiName = rootName;
    FormHost::Current()->ShowUIForm(shared_from_this());
    return true;
}

void UIBase::AddToUIStack(const std::string& rootName) {
    uiName = rootName;
    FormHost::Current()->AddNormalUIToStack(shared_from_this());
}

void UIBase::BackAView() {
    FormHost::Current()->BackAView();
}

void UIBase::BindUIForm(std::shared_ptr<UIBase> form) {
    BindedPopUpUIForm.push_back(std::move(form));
}

// Removes one entry at most: a form bound twice needs two calls. One that was not bound is
// ignored.
void UIBase::UnbindUIForm(const std::shared_ptr<UIBase>& form) {
    auto it = std::find(BindedPopUpUIForm.begin(), BindedPopUpUIForm.end(), form);
    if (it != BindedPopUpUIForm.end()) BindedPopUpUIForm.erase(it);
}

void UIBase::LinkUIForm(std::shared_ptr<UIBase> form) {
    LinkedPopUpUIForm.push_back(std::move(form));
}

void UIBase::CloseAndClearLinkedUI() {
    // Closing runs over a copy, since a closing form may change the list. The clear afterwards
    // also drops links added during the loop.
    auto linked = LinkedPopUpUIForm;
    for (auto& form : linked)
        if (form) form->Close();
    LinkedPopUpUIForm.clear();
}

void UIBase::SendMsg(int msgType, int msgName, std::any msgContent) {
    MessageCenter::SendMessage(msgType, KeyValuesUpdate(msgName, std::move(msgContent)));
}

void UIBase::SendMsg(int msgType, int msgName) {
    MessageCenter::SendMessage(msgType, KeyValuesUpdate(msgName));
}

void UIBase::ReceiveMsg(int messageType, DelMessageDelivery handler) {
    MessageCenter::AddMsgListener(messageType, std::move(handler));
}

void UIBase::RemoveMsgListener(int msgType, const DelMessageDelivery& handler) {
    MessageCenter::RemoveMsgListener(msgType, handler);
}

bool UIBase::IsShowing() const {
    engine::Transform* view = root.Get();
    // Tests the view's own switch only: it stays true under an inactive parent.
    return view && view->GetGameObject()->ActiveSelf();
}

void UIBase::SetRootActive(bool value) {
    if (engine::Transform* view = root.Get()) view->GetGameObject()->SetActive(value);
}

engine::Transform* UIBase::FindAChild(const engine::Transform* parent,
                                      std::string_view name) const {
    // A null parent counts as a missing node: it is logged and gives null without a search.
    engine::Transform* child = parent ? PlatformHelper::FindTheChild(parent, name) : nullptr;
    if (!child) engine::Log::Error("没有找到此节点: " + std::string(name));
    return child;
}

engine::Transform* UIBase::FindAChild(std::string_view name) const {
    return FindAChild(root.Get(), name);
}

void UIBase::WarnMissingComponent(std::string_view name, std::string_view kind) {
    engine::Log::Warning("没有找到此控件: " + std::string(name) + "<" + std::string(kind) + ">");
}

engine::Component* UIBase::FindAChildByType(std::string_view name,
                                            std::string_view componentType) const {
    engine::Transform* child = FindAChild(name);
    return child ? child->GetGameObject()->GetComponentByName(componentType) : nullptr;
}

engine::Button* UIBase::AddBtnListener(const engine::Transform* parent, std::string_view name,
                                       std::function<void()> call, bool clearFirst) {
    auto* button = FindAChild<engine::Button>(parent, name);
    if (!button) return nullptr;
    // Clearing comes before adding, or the new listener would go too. Without clearFirst earlier
    // ones stay, so one click can run several.
    if (clearFirst) button->onClick.RemoveAddedListeners();
    button->onClick.AddListener(std::move(call));
    return button;
}

engine::Button* UIBase::AddBtnListener(std::string_view name, std::function<void()> call,
                                       bool clearFirst) {
    return AddBtnListener(root.Get(), name, std::move(call), clearFirst);
}

engine::Image* UIBase::SetImage(const engine::Transform* parent, std::string_view name,
                                std::shared_ptr<engine::Sprite> sprite) {
    auto* image = FindAChild<engine::Image>(parent, name);
    if (image) image->sprite = std::move(sprite);
    return image;
}

engine::Image* UIBase::SetImage(std::string_view name, std::shared_ptr<engine::Sprite> sprite) {
    return SetImage(root.Get(), name, std::move(sprite));
}

engine::Text* UIBase::SetText(const engine::Transform* parent, std::string_view name,
                              const std::string& content) {
    auto* text = FindAChild<engine::Text>(parent, name);
    if (text) text->text = content;
    return text;
}

engine::Text* UIBase::SetText(std::string_view name, const std::string& content) {
    return SetText(root.Get(), name, content);
}

// Answers the object even when it has just been switched off; null means only that the child was
// not found.
engine::GameObject* UIBase::SetActive(const engine::Transform* parent, std::string_view name,
                                      bool active) {
    engine::Transform* child = FindAChild(parent, name);
    if (!child) return nullptr;
    child->GetGameObject()->SetActive(active);
    return child->GetGameObject();
}

engine::GameObject* UIBase::SetActive(std::string_view name, bool active) {
    return SetActive(root.Get(), name, active);
}
