#include "services/native/DesktopVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Time.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "services/AudioManager.h"
#include "services/OverlayCanvas.h"
#include "services/native/NativeCallbacks.h"

namespace {

constexpr int UI_LAYER = 5;
// A video fills the screen: an opaque backdrop in the shadow colour of the
// game's dark overlays, and the "video" itself a shade darker.
constexpr engine::Color DIM{0x3A / 255.0f, 0x24 / 255.0f, 0x14 / 255.0f, 1.0f};
constexpr engine::Color SCREEN{0x1E / 255.0f, 0x12 / 255.0f, 0x0A / 255.0f, 1.0f};
// Game time is summed frame by frame; this absorbs the rounding of that sum.
constexpr double TIME_SLACK = 1e-6;

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name, true);
    go->layer = UI_LAYER;
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    return go;
}

void Stretch(engine::AnchoredRect* rect) {
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    rect->anchoredPosition = {0, 0};
}

engine::Text* Label(engine::GameObject* parent, const char* name, const std::string& text,
                    int fontSize, float y) {
    engine::GameObject* go = Child(parent, name);
    engine::AnchoredRect* rect = go->GetAnchoredRect();
    rect->sizeDelta = {900, static_cast<float>(fontSize) * 2};
    rect->anchoredPosition = {0, y};
    auto* label = go->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    label->color = engine::Color::White();
    return label;
}

}  // namespace

DesktopVideoOverlay* DesktopVideoOverlay::Play(float seconds) {
    if (DesktopVideoOverlay* playing = current.Get()) return playing;

    // A video that started in one scene finishes in the next.
    engine::GameObject* root = CreateOverlayCanvas(OBJECT_NAME, CAMERA_DEPTH, SORTING_ORDER);
    root->AddComponent<engine::GraphicRaycaster>();

    // The dim catches every press, so nothing below can be tapped meanwhile.
    engine::GameObject* dim = Child(root, "Dim");
    Stretch(dim->GetAnchoredRect());
    dim->AddComponent<engine::Image>()->color = DIM;

    engine::GameObject* screen = Child(root, "Screen");
    screen->GetAnchoredRect()->sizeDelta = {960, 540};
    screen->AddComponent<engine::Image>()->color = SCREEN;
    Label(screen, "Title", TITLE, 56, 110);
    engine::Text* countdown = Label(screen, "Countdown", "", 120, -70);

    auto* overlay = root->AddComponent<DesktopVideoOverlay>();
    overlay->duration = seconds;
    overlay->startTime = engine::Time::GameTime();
    overlay->countdownLabel = engine::Ref<engine::Text>(countdown);
    overlay->RefreshLabel();
    current = engine::Ref<DesktopVideoOverlay>(overlay);
    // A video has its own sound: the game's music holds until it ends.
    if (AudioManager* audio = AudioManager::Peek()) audio->PauseMusic();
    return overlay;
}

float DesktopVideoOverlay::SecondsLeft() const {
    double left = static_cast<double>(duration) - (engine::Time::GameTime() - startTime);
    return static_cast<float>(std::max(left, 0.0));
}

void DesktopVideoOverlay::RefreshLabel() {
    engine::Text* label = countdownLabel.Get();
    if (!label) return;
    int whole = static_cast<int>(std::ceil(SecondsLeft() - TIME_SLACK));
    label->text = std::to_string(std::max(whole, 1));
}

void DesktopVideoOverlay::Update() {
    if (_finished) return;
    if (SecondsLeft() > TIME_SLACK) {
        RefreshLabel();
        return;
    }
    _finished = true;
    engine::Destroy(GetGameObject());
    NativeCallbacks::Post(NativeCallbacks::ON_JAVA_BACK);
}

void DesktopVideoOverlay::OnDestroy() {
    if (current.Get() == this || !current) current.Reset();
    if (AudioManager* audio = AudioManager::Peek()) audio->ResumeMusic();
}
