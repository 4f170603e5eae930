/*
 * Builds a short message on an overlay canvas of its own and removes it again after a fixed
 * stretch of game time. Show assembles the objects, stamps the start time and registers the new
 * toast as the current one; Update then works out the fade from that stamp and destroys the object
 * at the end. The automation snapshot reads the same current reference through ShowingText.
 */
#include "services/Toast.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/Automation.h"
#include "engine/Time.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/OverlayCanvas.h"

namespace {

constexpr int UI_LAYER = 5;
// The dark pill of the top bar's counters, and the labels' light text.
constexpr const char* PILL_SPRITE = "Images/ui_counter";
constexpr engine::Color PILL_TINT{1, 1, 1, 0.92f};
constexpr engine::Vector2 PILL_SIZE{900, 120};
constexpr float PILL_Y = -640;  // from the centre of the 1080 x 1920 reference screen
constexpr int FONT_SIZE = 44;

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name, true);
    go->layer = UI_LAYER;
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    return go;
}

}  // namespace

Toast* Toast::Show(const std::string& text) {
    if (Toast* showing = current.Get()) {
        // Marked finished as well as destroyed, so that its Update does nothing more should it
        // still run before the object is gone.
        showing->_finished = true;
        engine::Destroy(showing->GetGameObject());
    }
    engine::GameObject* root = CreateOverlayCanvas(OBJECT_NAME, CAMERA_DEPTH, SORTING_ORDER);
    // No raycaster: the toast never keeps a press from what lies below.
    auto* fade = root->AddComponent<engine::CanvasGroup>();
    fade->blocksRaycasts = false;
    fade->interactable = false;

    engine::GameObject* pill = Child(root, "Pill");
    pill->GetAnchoredRect()->sizeDelta = PILL_SIZE;
    pill->GetAnchoredRect()->anchoredPosition = {0, PILL_Y};
    auto* image = pill->AddComponent<engine::Image>();
    image->sprite = engine::Assets::Load<engine::Sprite>(PILL_SPRITE);
    image->type = engine::Image::ImageType::SLICED;
    image->color = PILL_TINT;
    image->raycastTarget = false;

    engine::GameObject* labelObject = Child(pill, "Text");
    // 60 units narrower than the pill, 840 by 120, so the text keeps clear of the pill's ends.
    labelObject->GetAnchoredRect()->sizeDelta = {PILL_SIZE.x - 60, PILL_SIZE.y};
    auto* label = labelObject->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = FONT_SIZE;
    label->color = engine::Color::White();
    label->raycastTarget = false;

    auto* toast = root->AddComponent<Toast>();
    toast->text = text;
    toast->startTime = engine::Time::GameTime();
    toast->group = engine::Ref<engine::CanvasGroup>(fade);
    // Replaces the reference to an earlier toast, whose OnDestroy then no longer matches and
    // leaves this one registered.
    current = engine::Ref<Toast>(toast);
    return toast;
}

std::string Toast::ShowingText() {
    Toast* toast = current.Get();
    // A finished toast counts as not showing even while the reference still finds it.
    return toast && !toast->_finished ? toast->text : "";
}

void Toast::Update() {
    if (_finished) return;
    const double shown = engine::Time::GameTime() - startTime;
    if (shown < SECONDS) {
        // Full opacity holds until the last 0.3 s, where the clamp stops cutting: at 1.85 s shown,
        // 0.15 s are left and alpha is 0.15 / 0.3 = 0.5.
        const double left = SECONDS - shown;
        if (engine::CanvasGroup* fade = group.Get())
            fade->alpha = static_cast<float>(std::clamp(left / FADE_SECONDS, 0.0, 1.0));
        return;
    }
    _finished = true;
    engine::Destroy(GetGameObject());
}

void Toast::OnDestroy() {
    // Only the registered toast clears the reference; one that has been replaced must not wipe out
    // its successor.
    if (current.Get() == this) current.Reset();
}

void InstallToastAutomation() {
    engine::Automation::AddStateMember("toast", [] {
        std::string text = Toast::ShowingText();
        // An empty text is reported as null too, so a toast shown with "" looks the same as no
        // toast.
        return text.empty() ? engine::Json(nullptr) : engine::Json(text);
    });
}
