/*
 * Adds the manager, mask and waiting panel classes to the engine's component registry, one
 * registration each.
 */
#include "ui/UIComponents.h"

#include "engine/GameObject.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"
#include "ui/WaitingPanel.h"

void RegisterUIComponents() {
    engine::ComponentRegistry::Register<UIManager>();
    engine::ComponentRegistry::Register<UIMaskMgr>();
    engine::ComponentRegistry::Register<WaitingPanel>();
}
