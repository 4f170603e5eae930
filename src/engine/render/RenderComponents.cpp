/*
 * Makes the canvas scaler and sorting group component types known to the registry, in one call.
 */
#include "engine/render/RenderComponents.h"

#include "engine/GameObject.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/SortingGroup.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry::Register<CanvasScaler>();
    ComponentRegistry::Register<SortingGroup>();
}

}  // namespace engine
