// The forms manager: opening a form by its show mode and building its view.
#include <algorithm>

#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/SortingGroup.h"
#include "services/BehaviourDelegate.h"
#include "ui/UIManager.h"

namespace {
// Cuts the "&&" suffix that ShowUIForm adds when a name is taken: "Shop&&42" gives "Shop", and a
// name without "&&" comes back whole. Copies of a form thus load the same template.
std::string TemplateName(const std::string& uiName) {
    auto cut = uiName.find("&&");
    return cut == std::string::npos ? uiName : uiName.substr(0, cut);
}
}  // namespace

// Removes the form's old view, does the clearing its type asks for, settles the name it is
// registered under, then hands it to the opener for its show mode. The result is true on every
// path, a null form included, so it does not tell whether a view was built.
bool UIManager::ShowUIForm(FormPtr form) {
    if (!form) return true;
    UIType& type = form->CurrentUIType();
    if (engine::Transform* old = form->root.Get()) engine::Destroy(old->GetGameObject());
    if (type.IsClearPopUp) ClearPopUpStack();
    if (type.IsClearAllOtherView) ClearAllShowForms();
    // A pop-up that rebuilds its view while it is still on the pop-up stack keeps
    // its one registration and its one stack entry: it takes back the name it is
    // registered under and its rebuilt view takes the old view's place, so that
    // closing it later closes it once. (One that the clearing above took off the
    // stack opens as a new pop-up.)
    bool rebuildingPopUp =
        type.UIForms_ShowMode == UIFormsShowMode::PopUp && OnPopUpStack(form.get());
    if (rebuildingPopUp) {
        std::string registered = _DicALLUIForms.NameOf(form.get());
        if (!registered.empty()) form->uiName = registered;
    }
    // A taken name is dealt with before the openers run, since they register the form under
    // uiName. A second pop-up or simple form gets a name of its own: with "Tips" taken and a hash
    // of 42 it becomes "Tips&&42".
    if (!rebuildingPopUp && _DicALLUIForms.Contains(form->uiName)) {
        switch (type.UIForms_ShowMode) {
            case UIFormsShowMode::Normal:
                ExitUIFormsCache(form->uiName);
                break;
            case UIFormsShowMode::PopUp:
            case UIFormsShowMode::Simple:
                form->uiName = form->uiName + "&&" + std::to_string(form->HashCode());
                break;
            default:
                break;
        }
    }
    switch (type.UIForms_ShowMode) {
        case UIFormsShowMode::Normal:
            // This clearing comes before the new form is stacked, so it works on the stack and
            // registry as they stood until now.
            DestroyAllUINormalRoots();
            ClearFixedUIFrom();
            EnterUIFormsCache(form);
            break;
        case UIFormsShowMode::ReverseChange:
            break;
        case UIFormsShowMode::HideOther:
            EnterUIFormToCacheHideOther(form);
            break;
        case UIFormsShowMode::PopUp:
            PushPopUpForms(form);
            break;
        case UIFormsShowMode::Mixed:
            EnterUIFormToCacheMix(form);
            break;
        case UIFormsShowMode::NoviceGuide:
            ShowNoviceGuideView(form);
            break;
        case UIFormsShowMode::Simple:
            ShowSimpleView(form);
            break;
    }
    return true;
}

// The order matters: a lobby view drops all message listeners first, so those added while the form
// is built or shown survive. The form is stacked only once shown, and the top pop-up is hidden
// last.
void UIManager::EnterUIFormsCache(FormPtr form) {
    if (form->CurrentUIType().IsLobbyView) ClearNormalCache();
    RemoveFromStack(form);
    AttachUIRoot(form);
    RemoveFadeOutBlackImage();
    form->Show();
    AddNormalUIToStack(form);
    ManagePopupForms(form);
}

// The view is attached before the form is pushed, because ResetUISortingOrder takes the stack size
// as a new pop-up's position, and at that moment it counts just the pop-ups below. A rebuilt one
// is found at its own index instead.
void UIManager::PushPopUpForms(FormPtr form) {
    bool rebuilding = OnPopUpStack(form.get());
    AttachUIRoot(form);
    if (rebuilding) {
        form->Show();
    } else {
        if (!_DicALLUIForms.Add(form->uiName, form)) return;
        // This must precede the push: HideShowingPopView looks at the back of the stack and would
        // otherwise find the new form there.
        HideShowingPopView();
        _StaPopUpForms.push_back(form);
        form->Show();
    }
    const UIType& type = form->CurrentUIType();
    FormPtr current = GetCurrentNormalView();
    if (type.IsHideNormalView && current) current->Hide();
    // Binding and linking belong to the first opening, so a rebuild does not repeat them.
    if (!rebuilding) {
        if (type.NeedBind && current) current->BindUIForm(form);
        if (!type.LinkUIName.empty() && current) current->LinkUIForm(form);
    }
    if (type.PopUpNeedAnime)
        if (engine::Transform* view = form->root.Get())
            engine::PunchScale(view, {0.1f, 0.1f, 0.1f}, 0.3f, 8, 1);
}

// The others are hidden before the form is registered, so a form new to the registry is not among
// those hidden.
void UIManager::EnterUIFormToCacheHideOther(FormPtr form) {
    AttachUIRoot(form);
    for (auto& other : _DicALLUIForms.Forms()) other->Hide();
    if (!_DicALLUIForms.Add(form->uiName, form)) return;
    _StaNormalUIForms.push_back(form);
}

void UIManager::EnterUIFormToCacheMix(FormPtr form) {
    AttachUIRoot(form);
    form->Show();
    // Another form holding this name is closed before the new one takes it over. The same form
    // opened again must not close itself, so it only gives up its entry and is added anew.
    if (FormPtr old = _DicALLUIForms.Get(form->uiName)) {
        if (old != form) old->Close();
        _DicALLUIForms.Remove(form->uiName);
    }
    _DicALLUIForms.Add(form->uiName, form);
}

// Looks at the top pop-up only, and a pop-up hidden here stays on the stack.
void UIManager::ShowNoviceGuideView(FormPtr form) {
    if (!_StaPopUpForms.empty()) {
        FormPtr top = _StaPopUpForms.back();
        if (top->IsShowing() && top->CurrentUIType().IsNeedHideWhenGuiding) top->Hide();
    }
    AttachNoviceRoot(form);
}

// Registration comes first, so no view is built when it fails.
void UIManager::AttachNoviceRoot(FormPtr form) {
    if (!_DicALLUIForms.Add(form->uiName, form)) return;
    AttachUIRoot(form);
}

// Whatever held the name leaves the registry first, so that the name leads to this form.
void UIManager::ShowSimpleView(FormPtr form) {
    _DicALLUIForms.Remove(form->uiName);
    _DicALLUIForms.Add(form->uiName, form);
    AttachUIRoot(form);
}

// Builds the view from the template indexed under the bare name, ties its destruction to the form,
// puts it under its layer and sets its drawing order. Registering, stacking and showing the form
// are left to the openers.
void UIManager::AttachUIRoot(FormPtr form) {
    CloseLastNormalUI(form);
    std::string templateName = TemplateName(form->uiName);
    std::string path = IndexManager::Instance()->getTemplatePath(templateName);
    engine::GameObject* view = nullptr;
    if (!path.empty()) {
        auto tmpl = iResourceManager::Load<engine::ViewTemplate>(path);
        if (tmpl) view = tmpl->Instantiate();
    }
    // An empty path, a failed load and a failed instantiation all end here. With the root emptied,
    // steps that test root.Get(), such as the pop-up animation, are skipped.
    if (!view) {
        form->root.Reset();
        engine::Log::Error(form->uiName + " root 为空. strUIFormPath: " + path);
        return;
    }
    form->root = view->GetTransform();
    view->SetActive(true);
    auto* relay = view->AddComponent<BehaviourDelegate>();
    relay->uIBase = form;
    // The callback holds the form weakly: it does not keep the form alive, and it does nothing if
    // the view outlasts the form.
    std::weak_ptr<UIBase> weak = form;
    relay->RegisterOnDestory([weak] {
        if (auto f = weak.lock()) f->OnDestroyRoot();
    });
    view->tag = "_TagView";
    UIFormsType type = form->CurrentUIType().UIForms_Type;
    if (_CanvasTransform && type != UIFormsType::Waiting) {
        if (engine::Transform* node = LayerNode(type)) view->GetTransform()->SetParent(node, false);
        if (type == UIFormsType::PopUp) {
            engine::Vector3 p = view->GetTransform()->GetLocalPosition();
            view->GetTransform()->SetLocalPosition({p.x, p.y, -200});
        }
    }
    ResetUISortingOrder(form);
}

// Needs form->root to be set already. A canvas the view brought along keeps its own
// overrideSorting; only one added here has it switched on.
void UIManager::ResetUISortingOrder(FormPtr form) {
    engine::Transform* view = form->root.Get();
    if (!view) return;
    engine::GameObject* go = view->GetGameObject();
    auto* canvas = go->GetComponent<engine::Canvas>();
    if (!canvas) {
        canvas = go->AddComponent<engine::Canvas>();
        canvas->overrideSorting = true;
        if (!go->GetComponent<engine::GraphicRaycaster>())
            go->AddComponent<engine::GraphicRaycaster>();
    }
    const UIType& type = form->CurrentUIType();
    int base = GetBaseNodeSortingOrder(type.UIForms_Type);
    // A rebuilt pop-up keeps its place: it counts the pop-ups below it.
    int n = static_cast<int>(_StaPopUpForms.size());
    for (int i = 0; i < static_cast<int>(_StaPopUpForms.size()); ++i)
        if (_StaPopUpForms[static_cast<size_t>(i)] == form) n = i;
    if (type.UIForms_Type == UIFormsType::PopUp) {
        // Pop-ups lie five orders apart, and the extra 1 leaves room for the mask, which UIMaskMgr
        // puts one order below its view. With n = 2 the view gets base + 11 and the mask base +
        // 10, both above the previous pop-up at base + 6.
        canvas->sortingOrder = base + 5 * n + 1;
        engine::Vector3 top;
        // A canvas at the top of the tree is placed by its scaler at the window's
        // centre in pixels, which is no offset inside the layer: it counts as 0.
        if (engine::Canvas* rootCanvas = uiCanvas.Get()) {
            engine::Transform* ancestor = rootCanvas->GetTransform()->Root();
            if (ancestor != rootCanvas->GetTransform()) top = ancestor->GetLocalPosition();
        }
        view->SetLocalPosition({top.x, top.y, viewZGap * static_cast<float>(n) - 100});
    } else {
        canvas->sortingOrder = base;
    }
    // Runs after the canvas order is final, because the groups copy it.
    for (auto* group : go->GetComponentsInChildren<engine::SortingGroup>(true))
        group->sortingOrder = canvas->sortingOrder;
}

// The test is on the layer, not the show mode, so a form on another layer is neither registered
// nor stacked here.
void UIManager::AddNormalUIToStack(FormPtr form) {
    if (form->CurrentUIType().UIForms_Type != UIFormsType::Normal) return;
    if (_DicALLUIForms.Contains(form->uiName)) {
        RemoveFromStack(form);
        _DicALLUIForms.Remove(form->uiName);
    }
    _DicALLUIForms.Add(form->uiName, form);
    _StaNormalUIForms.push_back(form);
}

// Compares names, not pointers, and looks at the top entry only; an entry of the same name deeper
// down stays.
void UIManager::RemoveFromStack(FormPtr form) {
    if (!_StaNormalUIForms.empty() && _StaNormalUIForms.back()->uiName == form->uiName)
        _StaNormalUIForms.pop_back();
}

void UIManager::CloseLastNormalUI(FormPtr form) {
    if (form->CurrentUIType().UIForms_ShowMode != UIFormsShowMode::Normal || !lastNormalUiBase)
        return;
    // The field is emptied before Destroy, so a nested call finds no last form and cannot destroy
    // it twice.
    FormPtr last = lastNormalUiBase;
    lastNormalUiBase.reset();
    if (_DicALLUIForms.Contains(last->uiName)) _DicALLUIForms.Remove(last->uiName);
    last->Destroy();
}

// Respects NoHidePopUp, unlike ManagePopupForms, which hides the top pop-up whatever its flag
// says.
void UIManager::HideShowingPopView() {
    if (_StaPopUpForms.empty()) return;
    FormPtr top = _StaPopUpForms.back();
    if (top->IsShowing() && !top->CurrentUIType().NoHidePopUp) top->Hide();
}

void UIManager::ManagePopupForms(FormPtr) {
    if (_StaPopUpForms.empty()) return;
    FormPtr top = _StaPopUpForms.back();
    if (top->IsShowing()) top->Hide();
}

void UIManager::RemoveFadeOutBlackImage() {
    if (engine::Transform* overlay = fadeOutBlackImage.Get())
        engine::Destroy(overlay->GetGameObject());
    fadeOutBlackImage.Reset();
}

void UIManager::DestroyAllUINormalRoots() {
    // Walks a copy, so the loop stays valid if Hide or Destroy changes the stack. Lobby views are
    // only hidden and keep their views.
    auto stack = _StaNormalUIForms;
    for (auto& form : stack) {
        if (form->CurrentUIType().IsLobbyView)
            form->Hide();
        else
            form->Destroy();
    }
}

void UIManager::ClearFixedUIFrom() {
    // Collected first, so that nothing is removed during the walk; the list also keeps each form
    // alive between its removal and its Destroy.
    std::vector<FormPtr> fixed;
    for (auto& form : _DicALLUIForms.Forms())
        if (form->CurrentUIType().UIForms_Type == UIFormsType::Fixed) fixed.push_back(form);
    for (auto& form : fixed) {
        _DicALLUIForms.Remove(form->uiName);
        form->Destroy();
    }
}

// Drops entries without destroying the forms; in ShowUIForm, DestroyAllUINormalRoots has already
// dealt with them. The listener removal is global, not limited to these forms.
void UIManager::ClearNormalCache() {
    for (auto& form : _StaNormalUIForms) _DicALLUIForms.Remove(form->uiName);
    _StaNormalUIForms.clear();
    MessageCenter::RemoveAllMsgListener();
}

void UIManager::ClearPopUpStack() {
    while (!_StaPopUpForms.empty()) {
        FormPtr top = _StaPopUpForms.back();
        // Popped before Destroy, so the form is already off the stack when its closing code runs.
        // A pop-up pushed by that code would be closed by this loop too.
        _StaPopUpForms.pop_back();
        top->Destroy();
    }
}

void UIManager::ClearAllShowForms() {
    auto names = _DicALLUIForms.Names();
    // Goes through a snapshot of the names backwards and looks each one up again, since destroying
    // one form may have removed another.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (FormPtr form = _DicALLUIForms.Get(*it)) form->Destroy();
}

void UIManager::ForcePopupView(FormPtr form) {
    form->CurrentUIType().IsForcedPop = true;
    if (engine::Transform* view = form->root.Get()) view->SetAsLastSibling();
    // The old entry is erased before the push, so the form stands on the stack once, at the top.
    auto it = std::find(_StaPopUpForms.begin(), _StaPopUpForms.end(), form);
    if (it != _StaPopUpForms.end()) _StaPopUpForms.erase(it);
    _StaPopUpForms.push_back(form);
    form->Redisplay();
}
