#pragma once

namespace engine {

// Registers the drawing component kinds (CanvasScaler, SortingGroup) by name
// for view templates. Safe to call more than once.
void RegisterRenderComponents();

}  // namespace engine
