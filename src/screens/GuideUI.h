#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "ui/UIBase.h"

// A pointing guide on the guide layer: a copy of one object of the screen
// below is lifted onto the guide with a tip box next to it and a hand pointing
// at it, while the object itself is hidden. A tap anywhere closes the guide;
// the object then shows again and the callback runs.
class GuideUI : public UIBase {
    PL_FORM(GuideUI)

  public:
    static constexpr float TIP_RAISE = 200;  // the tip box sits this far above the object
    static constexpr float HAND_BOB = 24;    // how far the hand moves while it points
    static constexpr float HAND_BOB_TIME = 0.5f;

    engine::Ref<engine::GameObject> oriObj;  // owned by the screen below
    std::function<void()> callback;          // runs when the guide goes away; may be empty
    std::string tip;
    engine::Ref<engine::GameObject> copy;  // the lifted copy, second child of the root

    static std::shared_ptr<GuideUI> Create(engine::GameObject* oriObj,
                                           std::function<void()> callback, const std::string& tip);
    void Init(engine::GameObject* oriObj, std::function<void()> callback, const std::string& tip);
    void Attach();
    void OnDestroyRoot() override;

  private:
    // A copy that only shows: its countdowns keep counting but call nobody
    // (their callbacks belong to the original).
    static void QuietCopy(engine::GameObject* copy);
    void PlaceTip(engine::Vector3 target);
    void PlaceHand(engine::Vector3 target);
};
