/*
 * Points the player at one object of the screen below. Init stores the target, callback and tip
 * before Attach uses them; Attach then lifts a copy of the target onto the guide, hides the target
 * and places the tip box and the hand around the copy. Destroying the root undoes this: the target
 * shows again and the callback runs.
 */
#include "screens/GuideUI.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "screens/FormViews.h"
#include "services/TextTimer.h"

namespace {

// Below lo gives lo, else above hi gives hi.
float Clamp(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

// A null transform or one without a rectangle counts as zero-sized.
engine::Vector2 SizeOf(const engine::Transform* transform) {
    auto* rect = dynamic_cast<const engine::AnchoredRect*>(transform);
    return rect ? rect->GetSize() : engine::Vector2{};
}

}  // namespace

std::shared_ptr<GuideUI> GuideUI::Create(engine::GameObject* oriObj, std::function<void()> callback,
                                         const std::string& tip) {
    auto form = std::make_shared<GuideUI>();
    form->Init(oriObj, std::move(callback), tip);
    return form;
}

void GuideUI::Init(engine::GameObject* target, std::function<void()> onClose,
                   const std::string& text) {
    CurrentUIType().UIForms_Type = UIFormsType::NoviceGuide;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::NoviceGuide;
    CreateAndAttachRoot(FORM_NAME);
    oriObj = engine::Ref<engine::GameObject>(target);
    callback = std::move(onClose);
    tip = text;
    Attach();
}

void GuideUI::Attach() {
    engine::Transform* view = root.Get();
    if (!view) return;
    FormViews::Label(*this, "GuideTipLabel", tip);

    engine::GameObject* original = oriObj.Get();
    if (original) {
        engine::Transform* from = original->GetTransform();
        engine::GameObject* lifted = engine::Instantiate(original, view, false);
        copy = engine::Ref<engine::GameObject>(lifted);
        engine::Transform* placed = lifted->GetTransform();
        placed->SetSiblingIndex(1);
        // The copy has a different parent, so its place is taken over through SetPosition rather
        // than as a local offset.
        placed->SetPosition(from->GetPosition());
        placed->SetLocalScale(from->GetLocalScale());
        QuietCopy(lifted);

        // Hidden only after the copy has been made and placed from it; OnDestroyRoot shows it
        // again.
        original->SetActive(false);

        PlaceTip(placed->GetLocalPosition());
    } else {
        // The guide still opens with its tip and can be closed, but no hand is placed.
        engine::Log::Warning("The guide has no object to point at: " + tip);
    }

    AddBtnListener("Button", FormViews::Call(*this, &GuideUI::Close), false);

    if (engine::GameObject* lifted = copy.Get())
        PlaceHand(lifted->GetTransform()->GetLocalPosition());
}

void GuideUI::PlaceTip(engine::Vector3 target) {
    engine::Transform* box = FindAChild("GuideTip");
    if (!box) return;
    const engine::Vector2 r = SizeOf(root.Get());
    const engine::Vector2 t = SizeOf(box);
    // Keeps the box inside the root: with a root 720 wide and a box 400 wide the limit is 160, so
    // a target at x = 300 puts the box at 160. Vertically only the top is limited, as the box is
    // raised above the target.
    const float xLimit = (r.x - t.x) / 2;
    const float yLimit = (r.y - t.y) / 2;
    const float z = box->GetLocalPosition().z;
    box->SetLocalPosition(
        {Clamp(target.x, -xLimit, xLimit), std::min(target.y + TIP_RAISE, yLimit), z});
}

void GuideUI::PlaceHand(engine::Vector3 target) {
    engine::Transform* hand = FindAChild("Hand");
    engine::GameObject* lifted = copy.Get();
    if (!hand || !lifted) return;
    // The fingertip (the top of the hand) touches the lower part of the object.
    engine::Transform* placed = lifted->GetTransform();
    // For an object 100 high at scale 1 and y = 0 this is 30, so the hand rests at -30 and bobs
    // down to -54 and back.
    const float below = SizeOf(placed).y * placed->GetLocalScale().y * 0.3f;
    const float y = target.y - below;
    hand->SetLocalPosition({target.x, y, hand->GetLocalPosition().z});
    // An earlier movement of the hand would compete with the new one.
    engine::Tweens::Kill(hand);
    engine::LocalMoveYTo(hand, y - HAND_BOB, HAND_BOB_TIME)
        .SetEase(engine::Ease::IN_OUT_SINE)
        .SetLoops(-1, engine::LoopType::YOYO);
}

void GuideUI::QuietCopy(engine::GameObject* lifted) {
    for (TextTimer* timer : lifted->GetComponentsInChildren<TextTimer>(true)) {
        timer->setCallback(nullptr);
        timer->setUpdataCallback(nullptr);
    }
}

void GuideUI::OnDestroyRoot() {
    UIBase::OnDestroyRoot();
    // Shown before the callback runs, so the callback finds the object visible. An object
    // destroyed meanwhile is skipped, and the callback still runs.
    if (engine::GameObject* original = oriObj.Get()) original->SetActive(true);
    if (callback) callback();
}
