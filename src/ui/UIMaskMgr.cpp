/*
 * Places a dimming mask directly behind a form and takes it away again. Awake looks up the canvas,
 * the two mask nodes and the UI camera by tag and name, and the other methods work on those
 * references, skipping any that are empty. Both masks get their colour through ApplyLucency. The
 * pop-up mask also follows its view's sorting order and depth and raises the camera, which
 * CancelMaskWindow puts back; the fixed mask relies on sibling order alone.
 */
#include "ui/UIMaskMgr.h"

#include "engine/Log.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "services/PlatformHelper.h"
#include "ui/SysDefine.h"

// Creates the manager on first use, and again if the reference has become empty.
UIMaskMgr* UIMaskMgr::GetInstance() {
    if (UIMaskMgr* m = _Instance.Get()) return m;
    engine::GameObject* go = engine::GameObject::Create("_UIMaskMgr");
    UIMaskMgr* mgr = go->AddComponent<UIMaskMgr>();
    _Instance = engine::Ref<UIMaskMgr>(mgr);
    return mgr;
}

void UIMaskMgr::Awake() {
    // Lets a manager that was not made by GetInstance become the shared one, without replacing one
    // already set.
    if (!_Instance) _Instance = engine::Ref<UIMaskMgr>(this);
    engine::GameObject* canvas = engine::GameObject::FindWithTag(SysDefine::SYS_TAG_CANVAS);
    _GoCanvasRoot = canvas;
    if (canvas) {
        _CanTransformUIScripts =
            PlatformHelper::FindTheChild(canvas, SysDefine::SYS_CANVAS_UISCRIPTS_NODE_NAME);
        if (engine::Transform* scripts = _CanTransformUIScripts.Get())
            PlatformHelper::AddChildToParent(scripts, GetTransform());
        _GoTopPlane = canvas;
        if (engine::Transform* t =
                PlatformHelper::FindTheChild(canvas, SysDefine::SYS_CANVAS_POPLAYERMASK_NODE_NAME))
            _GoPopLayerMask = t->GetGameObject();
        if (engine::Transform* t = PlatformHelper::FindTheChild(
                canvas, SysDefine::SYS_CANVAS_FIXEDLAYERMASK_NODE_NAME))
            _GoFixedLayerMask = t->GetGameObject();
    }
    engine::GameObject* cameraObject = engine::GameObject::FindWithTag(SysDefine::SYS_TAG_UICAMERA);
    engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    // Without a camera the masks still work: _UICamear stays empty and the depth changes are
    // skipped.
    if (!camera) {
        engine::Log::Warning("UIMaskMgr/Start()/_UICamera is Null ,please Check!");
        return;
    }
    _UICamear = camera;
    _OriginalUICameraDepth = camera->depth;
}

// One constant serves red, green and blue, so each mask is a shade of grey with its own alpha. For
// Penetrate the result is false and color is left untouched.
bool UIMaskMgr::MaskColor(UIFormsLucencyType type, engine::Color& color) {
    switch (type) {
        case UIFormsLucencyType::Lucency:
            color = {
                SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB, SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB,
                SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB, SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB_A};
            return true;
        case UIFormsLucencyType::Translucence:
            color = {SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB,
                     SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB,
                     SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB,
                     SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB_A};
            return true;
        case UIFormsLucencyType::Impenetrable:
            color = {SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB,
                     SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB,
                     SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB,
                     SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A};
            return true;
        case UIFormsLucencyType::OpaqueBlack:
            color = {SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB,
                     SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB,
                     SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB,
                     SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB_A};
            return true;
        case UIFormsLucencyType::Penetrate:
            break;
    }
    return false;
}

// A lucency without a colour switches the mask off, so passing Penetrate also clears a mask left
// by an earlier form.
void UIMaskMgr::ApplyLucency(engine::GameObject* mask, UIFormsLucencyType type) {
    if (!mask) return;
    engine::Color color;
    if (!MaskColor(type, color)) {
        if (mask->ActiveSelf()) mask->SetActive(false);
        return;
    }
    mask->SetActive(true);
    if (auto* image = mask->GetComponent<engine::Image>()) image->color = color;
}

// Each call raises the camera's depth by one more increment, so two calls in a row add two.
void UIMaskMgr::SetMaskWindow(engine::GameObject* goDisplayPlane,
                              UIFormsLucencyType UILucencyType) {
    if (engine::GameObject* top = _GoTopPlane.Get()) top->GetTransform()->SetAsLastSibling();
    engine::GameObject* mask = _GoPopLayerMask.Get();
    ApplyLucency(mask, UILucencyType);
    if (mask && goDisplayPlane) {
        auto* maskCanvas = mask->GetComponent<engine::Canvas>();
        auto* viewCanvas = goDisplayPlane->GetComponent<engine::Canvas>();
        // The mask goes one order below the view and 100 further along z: a view at order 11 and z
        // -100 puts it at order 10 and z 0. The view's order and position must therefore be final
        // before this call.
        if (maskCanvas && viewCanvas) maskCanvas->sortingOrder = viewCanvas->sortingOrder - 1;
        engine::Vector3 p = mask->GetTransform()->GetLocalPosition();
        p.z = goDisplayPlane->GetTransform()->GetLocalPosition().z + 100;
        mask->GetTransform()->SetLocalPosition(p);
    }
    if (goDisplayPlane) goDisplayPlane->GetTransform()->SetAsLastSibling();
    if (engine::Camera* camera = _UICamear.Get())
        camera->depth += SysDefine::SYS_UICAMERA_DEPTH_INCREMENT;
}

// Restores the depth saved in Awake, which undoes the increments of all earlier SetMaskWindow
// calls at once.
void UIMaskMgr::CancelMaskWindow() {
    if (engine::GameObject* mask = _GoPopLayerMask.Get())
        if (mask->ActiveSelf()) mask->SetActive(false);
    if (engine::Camera* camera = _UICamear.Get()) camera->depth = _OriginalUICameraDepth;
}

void UIMaskMgr::ShowFixedMask(engine::GameObject* goDisplayPlane,
                              UIFormsLucencyType UILucencyType) {
    engine::GameObject* mask = _GoFixedLayerMask.Get();
    ApplyLucency(mask, UILucencyType);
    // The mask is moved to the end first and the form after it; the other way round, the mask
    // would come after a form under the same parent.
    if (mask) mask->GetTransform()->SetAsLastSibling();
    if (goDisplayPlane) goDisplayPlane->GetTransform()->SetAsLastSibling();
}

void UIMaskMgr::HideFixedMask() {
    if (engine::GameObject* mask = _GoFixedLayerMask.Get()) mask->SetActive(false);
}
