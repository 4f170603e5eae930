#pragma once

// The tests' way into the forms manager's own state: the registry and the
// stacks for changing them behind the rules' back, the nodes and overlays the
// rules place, the helper steps of the rules, and forgetting the manager.

#include <vector>

#include "engine/GameObject.h"
#include "ui/UIManager.h"

class UIManagerTestPeer {
  public:
    static UIFormRegistry& Registry(UIManager& m) { return m._DicALLUIForms; }
    static std::vector<UIManager::FormPtr>& NormalStack(UIManager& m) {
        return m._StaNormalUIForms;
    }
    static std::vector<UIManager::FormPtr>& PopUpStack(UIManager& m) { return m._StaPopUpForms; }

    static engine::Transform* CanvasTransform(const UIManager& m) {
        return m._CanvasTransform.Get();
    }
    static engine::Transform* BlockNode(const UIManager& m) { return m._CanTransformBlock.Get(); }
    static engine::Transform* FadeOutBlackImage(const UIManager& m) {
        return m.fadeOutBlackImage.Get();
    }
    static const UIManager::FormPtr& LastNormalUiBase(const UIManager& m) {
        return m.lastNormalUiBase;
    }

    static void ClearPopUpStack(UIManager& m) { m.ClearPopUpStack(); }

    // No manager any more: its registry and stacks let go of every form, and
    // the next GetInstance builds a new one (its objects are left to the
    // world's reset).
    static void Forget() {
        if (UIManager* m = UIManager::Peek()) {
            m->_DicALLUIForms.Clear();
            m->_StaNormalUIForms.clear();
            m->_StaPopUpForms.clear();
            m->lastNormalUiBase.reset();
        }
        UIManager::_Instance.Reset();
    }
};
