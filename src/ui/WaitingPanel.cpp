/*
 * Keeps a waiting overlay up for as long as requests are outstanding. Show and the hide methods
 * only adjust a count and some state; Update acts on it each frame, switching the panel off at
 * zero, revealing delayed parts when their time comes, and refreshing the text and spinner.
 */
#include "ui/WaitingPanel.h"

#include <algorithm>

#include "core/Config.h"
#include "engine/Time.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/PlatformHelper.h"

namespace {
void Activate(engine::GameObject* go, bool active) {
    if (go && go->ActiveSelf() != active) go->SetActive(active);
}
}  // namespace

// Show may have run Init already, when it is called before Start.
void WaitingPanel::Start() {
    if (!_inited) Init();
}

void WaitingPanel::Init() {
    engine::GameObject* self = GetGameObject();
    engine::Transform* mask = PlatformHelper::FindTheChild(self, "ImageMask");
    loadingImg = PlatformHelper::FindTheChild(self, "ImageLoading");
    engine::Transform* label = PlatformHelper::FindTheChild(self, "TextContent");
    loadingImgGroup = PlatformHelper::FindTheChild(self, "ImageLoadingGroup");
    waitingBg = mask ? mask->GetGameObject()->GetComponent<engine::Image>() : nullptr;
    contentLabel = label ? label->GetGameObject()->GetComponent<engine::Text>() : nullptr;
    // Switches the parts on, so Init must come before Show hides some of them for the delay.
    for (engine::Transform* t : {mask, loadingImg.Get(), label, loadingImgGroup.Get()})
        if (t) t->GetGameObject()->SetActive(true);
    _inited = true;
}

void WaitingPanel::Show(const std::string& content, bool showLogoBg, bool needDelayShow) {
    if (!_inited) Init();
    reference += 1;
    GetGameObject()->SetActive(true);
    if (engine::Transform* logo = GetTransform()->Find("ImageLogo"))
        logo->GetGameObject()->SetActive(showLogoBg);
    float delay = Config::Instance()->displayWaitingPanelDelay;
    // Only the first outstanding request starts the delay; a later one neither restarts it nor
    // hides parts already visible.
    if (delay > 0 && reference == 1 && needDelayShow) {
        if (engine::Image* bg = waitingBg.Get()) bg->GetGameObject()->SetActive(false);
        if (engine::Transform* group = loadingImgGroup.Get())
            group->GetGameObject()->SetActive(false);
        // Single precision, truncated, as the delay has always been computed.
        showTime = engine::Time::WallTicks() +
                   static_cast<int64_t>(delay * static_cast<float>(engine::TICKS_PER_SECOND));
    }
    contentText = content;
}

// Gives back one request and never goes below zero, so a surplus call cannot cancel a later Show.
void WaitingPanel::Hide() {
    reference = std::max(reference - 1, 0);
}

void WaitingPanel::TrueHide() {
    reference = 0;
}

void WaitingPanel::SetConent(const std::string& content) {
    contentText = content;
}

void WaitingPanel::Update() {
    if (reference <= 0) {
        // Resetting showTime drops a delay still pending, so it cannot carry over to the next
        // request.
        reference = 0;
        Activate(GetGameObject(), false);
        showTime = -1;
        contentText = "";
    } else if (showTime > 0 && showTime < engine::Time::WallTicks()) {
        if (engine::Image* bg = waitingBg.Get()) Activate(bg->GetGameObject(), true);
        if (engine::Transform* group = loadingImgGroup.Get())
            Activate(group->GetGameObject(), true);
        if (engine::Text* label = contentLabel.Get()) Activate(label->GetGameObject(), true);
    }
    if (engine::Text* label = contentLabel.Get()) label->text = contentText;
    // The indicator's beads chase round in twelve steps a second.
    if (engine::Transform* indicator = loadingImg.Get()) {
        // The remainder keeps the angle within one turn: at 2.5 seconds step is 30, 30 % 12 is 6,
        // and the spinner stands at -180 degrees.
        const auto step =
            static_cast<long long>(engine::Time::GameTime() * SPINNER_STEPS_PER_SECOND);
        indicator->SetLocalEulerAngles(
            {0, 0, -SPINNER_STEP_DEGREES * static_cast<float>(step % SPINNER_STEPS)});
    }
}
