/*
 * Hands the component classes included here to the engine's registry as template arguments, one
 * call per class. A further component kind is added with its include and one more Register line in
 * RegisterGameComponents, which has to be called explicitly.
 */
#include "core/GameComponents.h"

#include "board/Item.h"
#include "board/LineItem.h"
#include "board/Star.h"
#include "engine/GameObject.h"
#include "services/AllSceneTaskRunner.h"
#include "services/BehaviourDelegate.h"
#include "services/PlatformHelper.h"
#include "services/TaskRunner.h"
#include "services/TextTimer.h"

void RegisterGameComponents() {
    engine::ComponentRegistry::Register<TextTimer>();
    engine::ComponentRegistry::Register<TaskRunner>();
    engine::ComponentRegistry::Register<AllSceneTaskRunner>();
    engine::ComponentRegistry::Register<PlatformHelper>();
    engine::ComponentRegistry::Register<BehaviourDelegate>();
    engine::ComponentRegistry::Register<Item>();
    engine::ComponentRegistry::Register<LineItem>();
    engine::ComponentRegistry::Register<Star>();
}
