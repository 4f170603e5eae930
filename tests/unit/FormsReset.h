#pragma once

// Forgets every form, the forms manager, the mask manager, every scene object,
// the template index and the asset cache: the forms framework as at start.

#include "UIManagerTestPeer.h"
#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "core/iResourceManager.h"
#include "engine/World.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"

namespace formstest {

inline void ResetFormsFramework() {
    UIManagerTestPeer::Forget();
    UIMaskMgr::_Instance.Reset();
    MessageCenter::RemoveAllMsgListener();
    engine::World::Reset();
    IndexManager::Destory();
    iResourceManager::UnLoad();
}

}  // namespace formstest
