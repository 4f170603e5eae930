/*
 * Enters the game's component kinds into the engine's registry, one templated call for each. The
 * calls run from the lower layers to the higher ones: services, forms, board, screens, then the
 * application's own.
 */
#include "app/GameComponents.h"

#include "app/GameManager.h"
#include "app/HallController.h"
#include "board/Item.h"
#include "board/LineItem.h"
#include "board/Star.h"
#include "engine/GameObject.h"
#include "screens/LoadingUI.h"
#include "screens/SceneManagerHelper.h"
#include "services/AllSceneTaskRunner.h"
#include "services/BehaviourDelegate.h"
#include "services/PlatformHelper.h"
#include "services/SafeAreaView.h"
#include "services/TaskRunner.h"
#include "services/TextTimer.h"
#include "services/native/AdsManager.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"
#include "ui/WaitingPanel.h"

// The kind is a template argument, so a new component needs its header included above as well as a
// line here. Call this before instantiating a template that names one of these kinds, since the
// lookup goes by what has been registered so far.
void RegisterGameComponents() {
    engine::ComponentRegistry::Register<TextTimer>();
    engine::ComponentRegistry::Register<TaskRunner>();
    engine::ComponentRegistry::Register<AllSceneTaskRunner>();
    engine::ComponentRegistry::Register<PlatformHelper>();
    engine::ComponentRegistry::Register<BehaviourDelegate>();
    engine::ComponentRegistry::Register<AdsManager>();
    engine::ComponentRegistry::Register<SafeAreaView>();
    engine::ComponentRegistry::Register<UIManager>();
    engine::ComponentRegistry::Register<UIMaskMgr>();
    engine::ComponentRegistry::Register<WaitingPanel>();
    engine::ComponentRegistry::Register<Item>();
    engine::ComponentRegistry::Register<LineItem>();
    engine::ComponentRegistry::Register<Star>();
    engine::ComponentRegistry::Register<LoadingUI>();
    engine::ComponentRegistry::Register<SceneManagerHelper>();
    engine::ComponentRegistry::Register<GameManager>();
    engine::ComponentRegistry::Register<HallController>();
}
