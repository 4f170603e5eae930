/*
 * Makes the input components known to the component registry, so that templates can create them by
 * name.
 */
#include "engine/GameObject.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/EventSystem.h"

namespace engine {

void RegisterInputComponents() {
    ComponentRegistry::Register<EventSystem>();
    ComponentRegistry::Register<GraphicRaycaster>();
    ComponentRegistry::Register<Animator>();
}

}  // namespace engine
