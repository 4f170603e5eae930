#include "engine/Components.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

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
    RegisterRenderComponents();
    RegisterInputComponents();
    RegisterAudioComponents();
}

}  // namespace engine
