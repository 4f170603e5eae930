/*
 * Puts the engine's component kinds into the registry, partly here and partly through the render,
 * input and audio registration functions.
 */
#include "engine/Components.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::RegisterAbstract<Component>();
    ComponentRegistry::RegisterAbstract<Transform>();
    ComponentRegistry::RegisterAbstract<AnchoredRect>();
    ComponentRegistry::RegisterAbstract<Graphic>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Camera>();
    // These three functions register the kinds of their own areas. A new kind needs an entry in
    // the list above or in one of them, or lookups by its name will not find it.
    RegisterRenderComponents();
    RegisterInputComponents();
    RegisterAudioComponents();
}

}  // namespace engine
