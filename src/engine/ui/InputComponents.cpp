/*
 * Registers the event system, the graphic raycaster and the animator with the component registry
 * by type.
 */
#include "engine/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void RegisterInputComponents() {
    ComponentRegistry::Register<EventSystem>();
    ComponentRegistry::Register<GraphicRaycaster>();
    ComponentRegistry::Register<Animator>();
}

}  // namespace engine
