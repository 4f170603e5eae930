#include "engine/render/RenderComponents.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/SortingGroup.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry::Register<CanvasScaler>();
    ComponentRegistry::Register<SortingGroup>();
}

}  // namespace engine
