// The forms manager: closing by show mode, returning, the fading close and the
// bulk clearing operations.
#include <algorithm>

#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "services/ViewUtils.h"
#include "ui/UIManager.h"

namespace {
// Erases the first equal item and keeps the order of the rest. For form pointers, equal means the
// same object.
template <class List, class Item>
bool RemoveFirst(List& list, const Item& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

// True means the name was registered, not that something was closed: ReverseChange does nothing,
// and HideOther stops when fewer than two normal forms are stacked.
bool UIManager::CloseOrReturnUIForms(const std::string& uiNameStr) {
    FormPtr form = _DicALLUIForms.Get(uiNameStr);
    if (!form) {
        engine::Log::Warning("没有找到此UI界面 name:" + uiNameStr);
        return false;
    }
    switch (form->CurrentUIType().UIForms_ShowMode) {
        case UIFormsShowMode::Normal:
            ExitUIFormsCache(uiNameStr);
            break;
        case UIFormsShowMode::ReverseChange:
            break;
        case UIFormsShowMode::HideOther:
            // Takes no name because it acts on the top of the normal stack, whichever form was
            // asked for.
            ExitUIFormsFromCacheAndShowOther();
            break;
        case UIFormsShowMode::PopUp:
            PopPopUpForms(form);
            break;
        case UIFormsShowMode::Mixed:
            ExitMixUIFormsCache(uiNameStr);
            break;
        case UIFormsShowMode::NoviceGuide:
            CloseGuide(form);
            break;
        case UIFormsShowMode::Simple:
            CloseSimple(form);
            break;
    }
    return true;
}

// Does nothing while the normal stack is empty, even if the name is registered.
void UIManager::ExitUIFormsCache(const std::string& uiName) {
    if (_StaNormalUIForms.empty()) return;
    auto it = std::find_if(_StaNormalUIForms.begin(), _StaNormalUIForms.end(),
                           [&](const FormPtr& f) { return f->uiName == uiName; });
    if (it != _StaNormalUIForms.end()) _StaNormalUIForms.erase(it);
    // Looked up apart from the stack, since a form can be registered without being stacked. The
    // local pointer keeps it alive once the registry lets go.
    if (FormPtr registered = _DicALLUIForms.Get(uiName)) {
        _DicALLUIForms.Remove(uiName);
        DestroyUIForm(registered);
    }
}

// Works on the registry alone; the normal stack is not touched.
void UIManager::ExitMixUIFormsCache(const std::string& uiName) {
    FormPtr form = _DicALLUIForms.Get(uiName);
    if (!form) {
        engine::Log::Error("没有找到此UI界面 name:" + uiName);
        return;
    }
    _DicALLUIForms.Remove(uiName);
    DestroyUIForm(form);
}

void UIManager::ExitUIFormsFromCacheAndShowOther() {
    // There must be a form to return to. With A, B, C stacked, C is popped and destroyed and B is
    // brought back.
    if (_StaNormalUIForms.size() < 2) return;
    FormPtr top = _StaNormalUIForms.back();
    _StaNormalUIForms.pop_back();
    DestroyUIForm(top);
    FormPtr next = _StaNormalUIForms.back();
    // A covered form may have lost its view; then it goes through the full opening path again,
    // otherwise a Redisplay is enough.
    if (!next->root)
        ShowUIForm(next);
    else
        next->Redisplay();
}

// Unregisters first, so code run by Destroy no longer finds the form by name. The stacks are left
// alone, so callers take the form off them themselves.
void UIManager::DestroyUIForm(FormPtr form) {
    _DicALLUIForms.Remove(form->uiName);
    form->Destroy();
}

void UIManager::CloseGuide(FormPtr form) {
    DestroyUIForm(form);
}
void UIManager::CloseSimple(FormPtr form) {
    DestroyUIForm(form);
}

void UIManager::PopPopUpForms(FormPtr form) {
    if (_StaPopUpForms.empty()) return;
    FormPtr closed = form;
    // A form that is not on the pop-up stack causes the top pop-up to be closed in its place.
    if (!RemoveFirst(_StaPopUpForms, form)) {
        closed = _StaPopUpForms.back();
        _StaPopUpForms.pop_back();
    }
    _DicALLUIForms.Remove(closed->uiName);
    closed->Destroy();
    if (!_StaPopUpForms.empty())
        RedisplayPopupForms();
    else if (closed->CurrentUIType().IsRefreshCurrentNormalViewWhenIsLastPopClosed)
        RefreshCurrentView();
    // Read only now, because the Destroy and redisplay calls above may have changed the normal
    // stack.
    FormPtr current = GetCurrentNormalView();
    if (!current) return;
    // Finds the lowest remaining pop-up that hides the normal view; hiders above it are not
    // examined.
    FormPtr hider;
    for (auto& p : _StaPopUpForms)
        if (p->CurrentUIType().IsHideNormalView) {
            hider = p;
            break;
        }
    // A hider linked to another view does not count: if it is linked to "Shop" while "Bag" is
    // current, "Bag" may be shown. An empty link applies to every view.
    bool noHiderApplies = !hider || (!hider->CurrentUIType().LinkUIName.empty() &&
                                     hider->CurrentUIType().LinkUIName != current->uiName);
    // The normal view returns when no pop-up is left, or when the closed one was hiding it and no
    // remaining hider applies.
    if (_StaPopUpForms.empty() || (closed->CurrentUIType().IsHideNormalView && noHiderApplies))
        current->Show();
}

bool UIManager::RedisplayPopupForms() {
    FormPtr current = GetCurrentNormalView();
    auto stack = _StaPopUpForms;
    // Searches from the top down and redisplays just the first pop-up that qualifies. If the top
    // one is skipped, the one beneath it is moved to the front.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        FormPtr p = *it;
        const UIType& type = p->CurrentUIType();
        // Over the lobby every pop-up passes this test, whatever its own flag says.
        bool overAll = type.IsOverAllPop || IsCurrentViewLeagueView();
        // With no normal view, a pop-up that names a link is skipped.
        bool linkOk = type.LinkUIName.empty() || (current && type.LinkUIName == current->uiName);
        if (!overAll || !linkOk) continue;
        if (engine::Transform* view = p->root.Get()) view->SetAsLastSibling();
        p->Redisplay();
        return true;
    }
    return false;
}

void UIManager::RefreshCurrentView() {
    if (FormPtr current = GetCurrentNormalView()) current->Redisplay();
}

void UIManager::ReDispalyUIForm(const std::string& uiName) {
    if (FormPtr form = _DicALLUIForms.Get(uiName)) form->Redisplay();
}

void UIManager::CloseBindedUiForms(FormPtr form) {
    // Loops over a copy because Destroy may change the form's own list.
    auto bound = form->BindedPopUpUIForm;
    for (auto& p : bound) {
        if (!p) continue;
        p->Destroy();
        RemoveFirst(_StaPopUpForms, p);
        _DicALLUIForms.Remove(p->uiName);
    }
    form->BindedPopUpUIForm.clear();
}

void UIManager::BackAView() {
    size_t n = _StaNormalUIForms.size();
    FormPtr popped = PopFromNormalUIFroms();
    // The count was taken before the pop, so this covers both an empty stack and a last form being
    // closed; either way the lobby is opened.
    if (n <= 1) {
        if (popped) popped->Destroy();
        ShowLobbyView();
        return;
    }
    // The popped form is not destroyed here but remembered, and CloseLastNormalUI is called only
    // when the lobby is what reappears.
    lastNormalUiBase = popped;
    // Cannot be null: at least two forms were stacked and one was popped.
    FormPtr current = GetCurrentNormalView();
    current->Redisplay();
    if (current->CurrentUIType().IsLobbyView) {
        CloseLastNormalUI(current);
        RemoveFadeOutBlackImage();
    }
}

// Forms passed on the way are redisplayed as well, since each step is a full BackAView.
void UIManager::BackAViewToTop() {
    while (_StaNormalUIForms.size() >= 2) BackAView();
}

void UIManager::FadOutClose(std::function<void()> closeAction) {
    // A request made during a running fade is dropped together with its closeAction.
    if (closeFadeSequence.IsPlaying()) return;
    engine::GameObject* overlay = ViewUtils::CreateFromTemplate("BackImage");
    // Without the overlay the action runs at once, so closing does not depend on the template.
    if (!overlay) {
        if (closeAction) closeAction();
        return;
    }
    fadeOutBlackImage = overlay->GetTransform();
    AddToFrontNode(overlay->GetTransform());
    closeFadeSequence = engine::Tweens::NewSequence();
    // If the overlay has no image, a pause of the same length (0.15) keeps the action's timing
    // unchanged.
    if (auto* image = overlay->GetComponent<engine::Image>())
        closeFadeSequence.Append(engine::ColorTo(image, {0, 0, 0, 0.7f}, CloseAnimaDurration));
    else
        closeFadeSequence.AppendInterval(CloseAnimaDurration);
    closeFadeSequence.AppendCallback([action = std::move(closeAction)] {
        if (action) action();
    });
}

void UIManager::ClearPopUIByTypeName(const std::type_info& type) {
    std::vector<FormPtr> matching;
    for (auto& p : _StaPopUpForms) {
        const UIBase& form = *p;  // typeid of a plain reference: nothing to evaluate twice
        // Compares the exact dynamic type, so classes derived from the given one do not match,
        // unlike in TryGetAView. Matches are collected first because erasing inside this loop
        // would invalidate its iterators.
        if (typeid(form) == type) matching.push_back(p);
    }
    for (auto& p : matching) {
        RemoveFirst(_StaPopUpForms, p);
        _DicALLUIForms.Remove(p->uiName);
        p->Destroy();
    }
}

void UIManager::ClearPopUI() {
    // A copy, since each form is taken off the real stack before its Destroy runs.
    auto stack = _StaPopUpForms;
    for (auto& p : stack) {
        RemoveFirst(_StaPopUpForms, p);
        _DicALLUIForms.Remove(p->uiName);
        p->Destroy();
    }
    // Also drops entries that were pushed while the forms were being destroyed.
    _StaPopUpForms.clear();
}

void UIManager::DestroyAndClearNormalUI() {
    auto stack = _StaNormalUIForms;
    for (auto& form : stack) {
        if (form->CurrentUIType().IsLobbyView) continue;
        form->Destroy();
        form->CloseAndClearLinkedUI();
        _DicALLUIForms.Remove(form->uiName);
    }
    // Counts down so that an erase does not shift entries still to be visited. With three forms,
    // indexes 2 and 1 are checked; index 0 stays whatever its type.
    for (size_t i = _StaNormalUIForms.size(); i-- > 1;)
        if (!_StaNormalUIForms[i]->CurrentUIType().IsLobbyView)
            _StaNormalUIForms.erase(_StaNormalUIForms.begin() + static_cast<long>(i));
}

void UIManager::DestroyAllUIForm() {
    FormPtr lobby;
    auto names = _DicALLUIForms.Names();
    for (auto& name : names) {
        // Looked up again for each name, because destroying one form may already have unregistered
        // another.
        FormPtr form = _DicALLUIForms.Get(name);
        if (!form) continue;
        if (name == LobbyUIName)
            lobby = form;
        else
            form->Destroy();
    }
    _StaNormalUIForms.clear();
    _StaPopUpForms.clear();
    _DicALLUIForms.Clear();
    // The lobby is put back after the clearing, as the sole registered form and the sole entry of
    // the normal stack.
    if (lobby) {
        _DicALLUIForms.Add(LobbyUIName, lobby);
        _StaNormalUIForms.push_back(lobby);
    }
}

// Releases the references without calling Destroy on the forms, and removes message listeners for
// the whole program, not just those of forms.
void UIManager::ClearAllCache() {
    _DicALLUIForms.Clear();
    _StaNormalUIForms.clear();
    _StaPopUpForms.clear();
    MessageCenter::RemoveAllMsgListener();
}

// Only the current form is closed; the others dropped from the stack get no Destroy call and keep
// their registry entries.
void UIManager::ClearNormalStackExceptLobby() {
    if (FormPtr current = GetCurrentNormalView()) current->Close();
    for (size_t i = _StaNormalUIForms.size(); i-- > 1;)
        if (!_StaNormalUIForms[i]->CurrentUIType().IsLobbyView)
            _StaNormalUIForms.erase(_StaNormalUIForms.begin() + static_cast<long>(i));
}
