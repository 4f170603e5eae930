#pragma once

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "ui/UIType.h"

// The modal masks: one shared mask under the topmost pop-up and one under fixed
// forms, coloured by the form's lucency; raising the pop-up mask also raises the
// UI camera's depth.
class UIMaskMgr : public engine::Component {
    PL_COMPONENT(UIMaskMgr)
  public:
    static inline engine::Ref<UIMaskMgr> _Instance;
    static UIMaskMgr* GetInstance();

    engine::Ref<engine::GameObject> _GoCanvasRoot;
    engine::Ref<engine::Transform> _CanTransformUIScripts;
    engine::Ref<engine::GameObject> _GoTopPlane;
    engine::Ref<engine::GameObject> _GoPopLayerMask;
    engine::Ref<engine::GameObject> _GoFixedLayerMask;
    engine::Ref<engine::Camera> _UICamear;
    float _OriginalUICameraDepth = 0;

    void SetMaskWindow(engine::GameObject* goDisplayPlane,
                       UIFormsLucencyType UILucencyType = UIFormsLucencyType::Lucency);
    void CancelMaskWindow();
    void ShowFixedMask(engine::GameObject* goDisplayPlane,
                       UIFormsLucencyType UILucencyType = UIFormsLucencyType::Impenetrable);
    void HideFixedMask();

    // The colour of an active mask of this lucency; false for one that stays inactive.
    static bool MaskColor(UIFormsLucencyType type, engine::Color& color);

  protected:
    void Awake() override;

  private:
    void ApplyLucency(engine::GameObject* mask, UIFormsLucencyType type);
};
