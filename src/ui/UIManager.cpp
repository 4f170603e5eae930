// The forms manager: creation of the UI root, the registry, queries and the
// per-frame update. Opening rules are in UIManagerOpen.cpp, closing rules in
// UIManagerClose.cpp, the input block and waiting panel in UIManagerOverlay.cpp.
#include "ui/UIManager.h"

#include <algorithm>

#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "services/PlatformHelper.h"
#include "ui/FormsHooks.h"
#include "ui/SysDefine.h"
#include "ui/WaitingPanel.h"

// ---------------------------------------------------------------- registry

bool UIFormRegistry::Contains(const std::string& name) const {
    // A linear scan over a vector, which keeps the registration order that Names and Forms return.
    for (auto& e : entries)
        if (e.first == name) return true;
    return false;
}

// The returned pointer shares ownership, so a caller can remove the entry and still use the form.
std::shared_ptr<UIBase> UIFormRegistry::Get(const std::string& name) const {
    for (auto& e : entries)
        if (e.first == name) return e.second;
    return nullptr;
}

// On a clash the first form keeps the name and the new one is not stored, so callers need to look
// at the result.
bool UIFormRegistry::Add(const std::string& name, std::shared_ptr<UIBase> form) {
    if (Contains(name)) {
        engine::Log::Error("A form is already registered under: " + name);
        return false;
    }
    entries.emplace_back(name, std::move(form));
    return true;
}

// A missing name is just false, without a log line, because closing paths can remove the same name
// twice: ExitUIFormsCache does so before DestroyUIForm does it again.
bool UIFormRegistry::Remove(const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.first == name; });
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
}

// Matches by address, not by the form's own uiName.
std::string UIFormRegistry::NameOf(const UIBase* form) const {
    for (auto& e : entries)
        if (e.second.get() == form) return e.first;
    return "";
}

std::vector<std::string> UIFormRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e.first);
    return names;
}

// Returns a copy that also holds the forms, so a loop over it survives forms being closed and
// unregistered on the way.
std::vector<std::shared_ptr<UIBase>> UIFormRegistry::Forms() const {
    std::vector<std::shared_ptr<UIBase>> forms;
    for (auto& e : entries) forms.push_back(e.second);
    return forms;
}

// ---------------------------------------------------------------- creation

UIManager* UIManager::GetInstance() {
    if (UIManager* m = _Instance.Get()) return m;
    engine::GameObject* go = engine::GameObject::Create("_UIManager");
    UIManager* manager = go->AddComponent<UIManager>();
    // Awake fills an empty _Instance too; setting it here covers the case where Awake has not run
    // by this point.
    _Instance = engine::Ref<UIManager>(manager);
    engine::KeepAcrossScenes(go);
    return manager;
}

// Forms depend only on the FormHost interface; asking for the host creates the manager if there is
// none yet.
FormHost* FormHost::Current() {
    return UIManager::GetInstance();
}

void UIManager::Awake() {
    // Recorded before the root is built, so a GetInstance call made during the build finds this
    // manager and does not create a second one.
    if (!_Instance) _Instance = engine::Ref<UIManager>(this);
    InitRootCanvasLoading();
}

// The order matters: the canvas comes first because the camera is attached to it, then the layer
// nodes are found under it, and last come the steps that read those nodes.
void UIManager::InitRootCanvasLoading() {
    // The canvas: the scene's own, or one built from the template.
    engine::GameObject* canvasObject = engine::GameObject::FindWithTag(SysDefine::SYS_TAG_CANVAS);
    if (!canvasObject) {
        auto tmpl = iResourceManager::Load<engine::ViewTemplate>(SysDefine::SYS_PATH_CANVAS);
        if (tmpl) canvasObject = tmpl->Instantiate();
    }
    if (canvasObject) {
        uiCanvas = canvasObject->GetComponent<engine::Canvas>();
        engine::KeepAcrossScenes(canvasObject);
    } else {
        engine::Log::Error(std::string("The UI canvas could not be built: ") +
                           SysDefine::SYS_PATH_CANVAS);
    }
    // The UI camera.
    engine::GameObject* cameraObject = engine::GameObject::FindWithTag(SysDefine::SYS_TAG_UICAMERA);
    if (!cameraObject) {
        auto tmpl = iResourceManager::Load<engine::ViewTemplate>(SysDefine::SYS_PATH_UICAMERA);
        if (tmpl) cameraObject = tmpl->Instantiate();
    }
    if (cameraObject) {
        engine::Camera* camera = cameraObject->GetComponent<engine::Camera>();
        // A tagged object without a camera gets one, so the canvas is not handed a null camera
        // here.
        if (!camera) camera = cameraObject->AddComponent<engine::Camera>();
        camera->depth = 100;
        uiCamera = camera;
        if (engine::Canvas* canvas = uiCanvas.Get()) canvas->worldCamera = camera;
        engine::KeepAcrossScenes(cameraObject);
    }
    // The canvas is looked up again by its tag, so a canvas built from the template must carry
    // that tag; otherwise the layer nodes below stay unset.
    engine::GameObject* tagged = engine::GameObject::FindWithTag(SysDefine::SYS_TAG_CANVAS);
    _CanvasTransform = tagged ? tagged->GetTransform() : nullptr;
    if (engine::Transform* canvas = _CanvasTransform.Get()) {
        auto node = [&](const char* name) { return PlatformHelper::FindTheChild(canvas, name); };
        _CanTransformNormal = node(SysDefine::SYS_CANVAS_NORMAL_NODE_NAME);
        _CanTransformFixed = node(SysDefine::SYS_CANVAS_FIXED_NODE_NAME);
        _CanTransformPopUp = node(SysDefine::SYS_CANVAS_POPUP_NODE_NAME);
        _CanTransformWaiting = node(SysDefine::SYS_CANVAS_WAITING_NODE_NAME);
        _CanTransformFront = node(SysDefine::SYS_CANVAS_FRONT_NODE_NAME);
        _CanTransformMiddle = node(SysDefine::SYS_CANVAS_MIDDLE_NODE_NAME);
        _CanTransformNovice = node(SysDefine::SYS_CANVAS_NOVICE_NODE_NAME);
        _CanTransformBlock = node(SysDefine::SYS_CANVAS_BLOCK_NODE_NAME);
    }
    // Both this call and InitWaitingPanel read the layer nodes, so they must follow the lookups
    // above.
    SetBaseNodeOrderDic();
    InitWaitingPanel();
    SetBlockActive();
}

void UIManager::SetBaseNodeOrderDic() {
    baseNodeOrderDic.clear();
    // A new form type has to be added to this list, or its base order reads as 0.
    for (UIFormsType type :
         {UIFormsType::Normal, UIFormsType::PopUp, UIFormsType::Fixed, UIFormsType::Waiting,
          UIFormsType::Front, UIFormsType::Middle, UIFormsType::NoviceGuide}) {
        engine::Transform* node = LayerNode(type);
        // LayerNode gives null for Waiting, so the node is taken directly to read its order.
        if (type == UIFormsType::Waiting) node = _CanTransformWaiting.Get();
        auto* canvas = node ? node->GetGameObject()->GetComponent<engine::Canvas>() : nullptr;
        // A layer without a node or a canvas counts as 0. If the PopUp layer's canvas has order
        // 200, 200 is stored and GetBaseNodeSortingOrder(PopUp) returns it.
        baseNodeOrderDic[type] = canvas ? canvas->sortingOrder : 0;
    }
}

void UIManager::InitWaitingPanel() {
    // A panel that still exists is kept, so repeated calls do not build a second one.
    if (_waitingPanel) return;
    auto tmpl = iResourceManager::Load<engine::ViewTemplate>(SysDefine::SYS_PATH_WAITING_PANEL);
    engine::GameObject* panel = tmpl ? tmpl->Instantiate() : nullptr;
    if (!panel) return;
    _waitingPanel = panel->GetComponent<WaitingPanel>();
    // Without a waiting node the panel stays where it was instantiated.
    if (engine::Transform* waiting = _CanTransformWaiting.Get())
        panel->GetTransform()->SetParent(waiting, false);
}

engine::Transform* UIManager::LayerNode(UIFormsType type) const {
    switch (type) {
        case UIFormsType::Normal:
            return _CanTransformNormal.Get();
        case UIFormsType::Fixed:
            return _CanTransformFixed.Get();
        case UIFormsType::Middle:
            return _CanTransformMiddle.Get();
        case UIFormsType::PopUp:
            return _CanTransformPopUp.Get();
        case UIFormsType::NoviceGuide:
            return _CanTransformNovice.Get();
        case UIFormsType::Front:
            return _CanTransformFront.Get();
        case UIFormsType::Waiting:
            return nullptr;
    }
    return nullptr;
}

int UIManager::GetBaseNodeSortingOrder(UIFormsType type) const {
    auto it = baseNodeOrderDic.find(type);
    return it == baseNodeOrderDic.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- per frame

void UIManager::Update() {
    // Pop-ups get no update either while the normal stack is empty.
    if (_StaNormalUIForms.empty()) return;
    // A copy of the pointer keeps the form alive if its own Update closes it.
    FormPtr top = _StaNormalUIForms.back();
    if (top->IsShowing()) top->Update();
    // Checked after the normal form's Update, which may have opened or closed pop-ups. Only the
    // top pop-up is updated; those beneath it get no frame time.
    if (!_StaPopUpForms.empty()) {
        FormPtr pop = _StaPopUpForms.back();
        if (pop->IsShowing()) pop->Update();
    }
}

// ---------------------------------------------------------------- queries

UIManager::FormPtr UIManager::GetCurrentNormalView() const {
    return _StaNormalUIForms.empty() ? nullptr : _StaNormalUIForms.back();
}

// Only takes the form off the stack: it stays registered and its view is untouched, so the caller
// decides what happens to it.
UIManager::FormPtr UIManager::PopFromNormalUIFroms() {
    if (_StaNormalUIForms.empty()) return nullptr;
    FormPtr top = _StaNormalUIForms.back();
    _StaNormalUIForms.pop_back();
    return top;
}

// The lobby is opened through a hook, so the manager needs no knowledge of the lobby's class.
void UIManager::ShowLobbyView() {
    if (ui::hooks.lobbyOpener)
        ui::hooks.lobbyOpener();
    else
        engine::Log::Warning("No lobby form is known to the forms manager");
}

UIManager::FormPtr UIManager::GetLobbyView() const {
    return _DicALLUIForms.Get(LobbyUIName);
}

void UIManager::SetTransToNormalNode(engine::Transform* trans) {
    if (trans && _CanTransformNormal) trans->SetParent(_CanTransformNormal.Get(), false);
}

void UIManager::AddToFrontNode(engine::Transform* trans) {
    if (trans && _CanTransformFront) trans->SetParent(_CanTransformFront.Get(), false);
}

void UIManager::ResetUiCamera() {
    if (engine::Camera* camera = uiCamera.Get()) {
        // The camera ends up active even if it was inactive before the call.
        camera->GetGameObject()->SetActive(false);
        camera->GetGameObject()->SetActive(true);
    }
}

// Takes down the UI root and the manager's object without calling Destroy on the forms.
void UIManager::Destroy() {
    if (engine::Camera* camera = uiCamera.Get()) engine::Destroy(camera->GetGameObject());
    if (engine::Transform* canvas = _CanvasTransform.Get())
        engine::Destroy(canvas->GetGameObject());
    engine::Destroy(GetGameObject());
}

namespace {
// What the queries answer while there is no manager: nothing is open.
const UIFormRegistry noForms;
// Both empty values have static storage because the queries return references, which would dangle
// if they named locals.
const std::vector<UIManager::FormPtr> noStack;
}  // namespace

// Goes through Peek, so a query never creates the manager. The reference is to the live registry:
// loop over Names() or Forms() when the loop body may close forms.
const UIFormRegistry& UIManager::Registry() {
    const UIManager* m = Peek();
    return m ? m->_DicALLUIForms : noForms;
}

const std::vector<UIManager::FormPtr>& UIManager::NormalStack() {
    const UIManager* m = Peek();
    return m ? m->_StaNormalUIForms : noStack;
}

const std::vector<UIManager::FormPtr>& UIManager::PopUpStack() {
    const UIManager* m = Peek();
    return m ? m->_StaPopUpForms : noStack;
}

bool UIManager::OnPopUpStack(const UIBase* form) {
    for (auto& f : PopUpStack())
        if (f.get() == form) return true;
    return false;
}

// The result follows registration order, not stacking order.
std::vector<UIManager::FormPtr> UIManager::GetCurrentShowingUIForms() const {
    std::vector<FormPtr> result;
    for (auto& form : _DicALLUIForms.Forms())
        if (form->IsShowing()) result.push_back(form);
    return result;
}

// Looks at the top pop-up alone and asks whether its view exists, not whether it is visible;
// HasShowingPopupView checks visibility over the whole stack.
bool UIManager::IsShowingPopView() const {
    return !_StaPopUpForms.empty() && _StaPopUpForms.back()->root;
}

// A substring match: "Shop" also finds a form named "ShopDetail", and an empty name matches as
// soon as one pop-up is stacked. Visibility is not considered.
bool UIManager::IsShowingPopView(const std::string& name) const {
    for (auto& form : _StaPopUpForms)
        if (form->uiName.find(name) != std::string::npos) return true;
    return false;
}

bool UIManager::HasShowingPopupView() const {
    for (auto& form : _StaPopUpForms)
        if (form->IsShowing()) return true;
    return false;
}

// Identifies the lobby by name and requires its view to exist, whereas IsCurrentViewLeagueView
// reads the type flag and ignores the view. The two can therefore differ for a lobby whose view is
// gone.
bool UIManager::IsInLeagueView() const {
    FormPtr current = GetCurrentNormalView();
    return current && current->root && current->uiName == LobbyUIName;
}

bool UIManager::IsCurrentViewLeagueView() const {
    FormPtr current = GetCurrentNormalView();
    return current && current->CurrentUIType().IsLobbyView;
}
