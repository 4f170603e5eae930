/*
 * Fills a bar by random steps and then changes to the lobby scene. Configure notes the template's
 * paths, which become references once the tree exists; Awake starts the Loading routine and sets
 * the texts. Each turn of the routine adds a step, has OnProgress draw the sum, and waits.
 */
#include "screens/LoadingUI.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/ScreenHooks.h"
#include "services/ViewUtils.h"

namespace {

// A component of the object at a path from the template's root, once the whole
// tree exists.
template <class T>
void ReadReference(const engine::Json& fields, const char* key, engine::Ref<T>& out,
                   engine::TemplateContext& context) {
    std::string path;
    if (!engine::ReadString(fields, key, path)) return;
    // The lambda writes to out later, so the component that owns it must still exist when the
    // deferred work runs; path is copied because it is a local. An unresolved path leaves the
    // reference as it was.
    context.Defer([&out, path, &context] {
        engine::Transform* t = context.Resolve(path);
        if (!t) return;
        if constexpr (std::is_base_of_v<engine::Transform, T>)
            out = engine::Ref<T>(t);
        else
            out = engine::Ref<T>(t->GetGameObject()->GetComponent<T>());
    });
}

}  // namespace

void LoadingUI::Awake() {
    StartLoad();
    ChangeTip();
    ViewUtils::SetText(loadingLabel.Get(), "", "Loading");
}

void LoadingUI::StartLoad() {
    currentProgress = 0;
    targetProgress = 0;
    StartTask(Loading());
}

void LoadingUI::ChangeTip() {
    const int k = engine::Random::Range(0, static_cast<int>(TIPS.size()));
    if (engine::Text* label = tipsLabel.Get()) label->text = TIPS[k];
}

engine::Routine LoadingUI::Loading() {
    // With the default draw a step averages about 0.025 and a pause about 0.1 s, so the bar takes
    // some 40 steps, or about four seconds. The loop ends once the sum reaches 1, so OnProgress
    // asks for the scene once per run.
    while (currentProgress < 1) {
        currentProgress += DrawStep();
        const float pause = engine::Random::Range(0.0f, 0.2f);
        OnProgress(currentProgress);
        co_await engine::WaitSeconds{pause};
    }
}

void LoadingUI::OnProgress(float progress) {
    // A fill amount lies in 0..1: a last step past 1 still shows a full bar.
    if (engine::Image* bar = progressImg.Get()) bar->fillAmount = std::clamp(progress, 0.0f, 1.0f);
    // Rounded down and capped: 0.437 reads 43%, and a last sum of 1.03 reads 100%, not 103%.
    const int percent = std::min(static_cast<int>(std::floor(progress * 100)), 100);
    if (engine::Text* label = progressLabel.Get()) label->text = std::to_string(percent) + "%";
    if (progress >= 1) engine::World::LoadScene(LOBBY_SCENE);
}

float LoadingUI::DrawStep() {
    // The step's size: screens::hooks.drawStep when set.
    return screens::hooks.drawStep ? screens::hooks.drawStep() : engine::Random::Range(0.0f, 0.05f);
}

void LoadingUI::Configure(const engine::Json& fields, engine::TemplateContext& context) {
    engine::Component::Configure(fields, context);
    ReadReference(fields, "progressLabel", progressLabel, context);
    ReadReference(fields, "loadingLabel", loadingLabel, context);
    ReadReference(fields, "tipsLabel", tipsLabel, context);
    ReadReference(fields, "progressImg", progressImg, context);
}
