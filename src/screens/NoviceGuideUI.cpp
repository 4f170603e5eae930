#include "screens/NoviceGuideUI.h"

#include <string>

#include "board/GameUI.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"

namespace {

// The template's view for a state: "Step1" to "Step3", then "Finish".
std::string ViewName(int state) {
    if (state >= NoviceGuideUI::FINISHED_STATE) return "Finish";
    return "Step" + std::to_string(state + 1);
}

// The marked pair of each step; the hand first points at the first tile.
constexpr const char* STEP_PAIRS[][2] = {
    {"Step1/Item2", "Step1/Item3"}, {"Step2/Item1", "Step2/Item4"}, {"Step3/Item2", "Step3/Item3"}};

}  // namespace

std::shared_ptr<NoviceGuideUI> NoviceGuideUI::Create() {
    auto form = std::make_shared<NoviceGuideUI>();
    form->Redisplay();
    return form;
}

void NoviceGuideUI::Init() {
    Redisplay();
}

void NoviceGuideUI::Redisplay() {
    CreateAndAttachRoot(TEMPLATE_NAME);
    Attach();
    Animate();
}

void NoviceGuideUI::Attach() {
    if (root) {
        ani = engine::Ref<engine::Animator>(FindAChild<engine::Animator>(root.Get(), ""));
        // A view built again (back from the history) shows the step reached, not the first.
        if (engine::Animator* animator = ani.Get(); animator && state != 0)
            animator->SetInteger(STATE_PARAMETER, state);

        FormViews::Label(*this, "Title", "新手引导");
        FormViews::Label(*this, "ErrTipLabel", "连接处不允许有3个及以上的拐点。");
        FormViews::Label(*this, "TipLabel", "单击以匹配同一块。");

        std::weak_ptr<UIBase> weak = weak_from_this();
        for (int step = 0; step < STEP_COUNT; ++step) {
            for (int tile = 0; tile < 2; ++tile)
                FormViews::Bind(*this, STEP_PAIRS[step][tile], [weak, step, tile] {
                    if (auto self = weak.lock())
                        static_cast<NoviceGuideUI&>(*self).OnClickStepTile(step, tile);
                });
            if (engine::Transform* hand = root->Find(ViewName(step) + "/Hand"))
                _handHome[step] = hand->GetLocalPosition();
        }
        FormViews::Bind(*this, "OKBtn", FormViews::Call(*this, &NoviceGuideUI::OnClickOKBtn));
    }
    // A view built again starts the step on show with no tile tapped.
    _tapped[0] = _tapped[1] = false;

    // Seen from the moment it shows: leaving it any way still counts (and a
    // tutorial that could not be built does not stand between the player
    // and the game again).
    SaveModel::GetPlayer().guide = true;
    SaveModel::ForceStorageSave();
}

void NoviceGuideUI::OnClickStepTile(int step, int tile) {
    if (step != state || tile < 0 || tile > 1) return;
    _tapped[tile] = true;
    if (!_tapped[1 - tile]) {
        // One tile of the pair: the hand moves on to the other.
        engine::Transform* view = root.Get();
        engine::Transform* hand = view ? view->Find(ViewName(step) + "/Hand") : nullptr;
        engine::Transform* first = view ? view->Find(STEP_PAIRS[step][0]) : nullptr;
        engine::Transform* other = view ? view->Find(STEP_PAIRS[step][1 - tile]) : nullptr;
        if (hand && first && other) {
            engine::Tweens::Kill(hand);
            const engine::Vector3 from = first->GetLocalPosition();
            const engine::Vector3 to = other->GetLocalPosition();
            const engine::Vector3 home = _handHome[step];
            hand->SetLocalPosition({home.x + to.x - from.x, home.y + to.y - from.y, home.z});
            Animate();
        }
        return;
    }
    _tapped[0] = _tapped[1] = false;
    OnClickStepBtn();
}

void NoviceGuideUI::OnClickStepBtn() {
    state += 1;
    if (engine::Animator* animator = ani.Get()) animator->SetInteger(STATE_PARAMETER, state);
    Animate();
}

void NoviceGuideUI::OnClickOKBtn() {
    GameUI::Create();
}

void NoviceGuideUI::Animate() {
    engine::Transform* view = root.Get();
    if (!view) return;
    // The hand of the view on show taps its first tile (or the confirm
    // button); the link of the step pulses. The views left behind stand still.
    for (int i = 0; i <= FINISHED_STATE; ++i) {
        const std::string name = ViewName(i);
        engine::Transform* hand = view->Find(name + "/Hand");
        engine::Transform* line = view->Find(name + "/Line");
        auto* group = line ? line->GetGameObject()->GetComponent<engine::CanvasGroup>() : nullptr;
        if (hand) engine::Tweens::Kill(hand);
        if (group) {
            engine::Tweens::Kill(group);
            group->alpha = 1;
        }
        if (i != state) continue;
        if (hand) {
            engine::LocalMoveYTo(hand, hand->GetLocalPosition().y - HAND_BOB, HAND_BOB_TIME)
                .SetEase(engine::Ease::IN_OUT_SINE)
                .SetLoops(-1, engine::LoopType::YOYO);
        }
        if (group) {
            engine::FadeTo(group, LINE_DIM_ALPHA, LINE_BLINK_TIME)
                .SetEase(engine::Ease::IN_OUT_SINE)
                .SetLoops(-1, engine::LoopType::YOYO);
        }
    }
}
