#pragma once

// Forgets every form, the forms manager, the mask manager, every scene object,
// the template index and the asset cache: the forms framework as at start.

#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "core/iResourceManager.h"
#include "engine/World.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"

namespace formstest {

inline void ResetFormsFramework() {
    UIManager::_DicALLUIForms.Clear();
    UIManager::_StaNormalUIForms.clear();
    UIManager::_StaPopUpForms.clear();
    UIManager::_Instance.Reset();
    UIMaskMgr::_Instance.Reset();
    MessageCenter::RemoveAllMsgListener();
    engine::World::Reset();
    IndexManager::Destory();
    iResourceManager::UnLoad();
}

}  // namespace formstest
