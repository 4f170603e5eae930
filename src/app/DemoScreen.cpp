/*
 * Builds the demo's object tree from the top down (event system, canvas, template instance) and
 * then attaches click listeners to the buttons it finds by path. The listeners capture Ref handles
 * rather than raw pointers and ask them again at each click, so a handle that answers null makes
 * the click do nothing. A button the template lacks only loses its own wiring; the rest of the
 * screen still works.
 */
#include "app/DemoScreen.h"

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/EventSystem.h"

using namespace engine;

namespace {
// Null stands both for a path that leads nowhere and for an object without a Button, so callers
// need one test.
Button* FindButton(GameObject* root, const char* path) {
    Transform* t = root->GetTransform()->Find(path);
    return t ? t->GetGameObject()->GetComponent<Button>() : nullptr;
}
}  // namespace

GameObject* BuildDemoScreen() {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    GameObject* canvas = GameObject::Create("Canvas", true);
    canvas->GetAnchoredRect()->sizeDelta = {1080, 1920};
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<GraphicRaycaster>();

    auto view = Assets::Load<ViewTemplate>("Prefabs/Demo/Demo");
    if (!view) {
        Log::Error("Demo view template not found: Prefabs/Demo/Demo");
        return nullptr;
    }
    GameObject* root = view->Instantiate(canvas->GetTransform());
    if (!root) return nullptr;

    // What a template cannot say: the toggle flips its animator, the mask
    // button shows the mask and the mask's own button hides it again.
    Ref<GameObject> self(root);
    if (Button* toggle = FindButton(root, "Toggle"))
        if (auto* animator = toggle->GetComponent<Animator>()) {
            Ref<Animator> ref(animator);
            // State alternates between two values: 1 - 0 gives 1, and the next click's 1 - 1 gives
            // 0 again.
            toggle->onClick.AddListener([ref] {
                if (Animator* a = ref.Get()) a->SetInteger("State", 1 - a->GetInteger("State"));
            });
        }
    auto setMask = [self](bool shown) {
        if (GameObject* r = self.Get())
            if (Transform* mask = r->GetTransform()->Find("Mask"))
                mask->GetGameObject()->SetActive(shown);
    };
    if (Button* show = FindButton(root, "MaskButton"))
        show->onClick.AddListener([setMask] { setMask(true); });
    if (Button* hide = FindButton(root, "Mask/CloseMask"))
        hide->onClick.AddListener([setMask] { setMask(false); });
    // Every button ticks; the template's own source plays the music.
    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    Ref<AudioSource> sfxRef(sfx);
    // The clip is tested at each click, so without it the buttons still work, silently.
    auto click = Assets::Load<AudioClip>("Sound/click");
    for (Button* button : root->GetComponentsInChildren<Button>(true))
        button->onClick.AddListener([sfxRef, click] {
            if (AudioSource* s = sfxRef.Get(); s && click) s->PlayOneShot(click, 1.0f);
        });
    return root;
}
