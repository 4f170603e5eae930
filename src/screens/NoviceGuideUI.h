#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/widgets/Animator.h"
#include "ui/UIBase.h"

// The first-play tutorial, a full screen of three small example boards: a
// straight link, a link with one turn and a link with two turns through the
// ring around the board. As on the board, a step's pair links when both of its
// marked tiles have been tapped (the pointing hand moves on to the second
// after the first), and the next step shows; after the third the confirm
// button starts the game. The tutorial counts as seen as soon as it is shown.
class NoviceGuideUI : public UIBase {
    PL_FORM(NoviceGuideUI)

  public:
    static constexpr const char* TEMPLATE_NAME = "NoviceGuide";
    static constexpr const char* STATE_PARAMETER = "State";
    // The view the template shows once every step has been tapped.
    static constexpr int FINISHED_STATE = 3;
    static constexpr float HAND_BOB = 28;  // how far the pointing hand moves
    static constexpr float HAND_BOB_TIME = 0.45f;
    static constexpr float LINE_BLINK_TIME = 0.6f;
    static constexpr float LINE_DIM_ALPHA = 0.35f;

    // Steps completed so far.
    int state = 0;
    // The state switch on the view's root; its "State" picks the step shown.
    engine::Ref<engine::Animator> ani;

    static std::shared_ptr<NoviceGuideUI> Create();
    // Shows the tutorial again on this form.
    void Init();

    void Redisplay() override;
    void Attach();
    void Refresh() {}

    // A marked tile of a step: `tile` is 0 or 1 of the step's pair. The
    // step completes (OnClickStepBtn) once both tiles have been tapped.
    void OnClickStepTile(int step, int tile);
    // The step on show is done: the next one shows.
    void OnClickStepBtn();
    void OnClickOKBtn();

  private:
    static constexpr int STEP_COUNT = 3;
    // The tiles of the step on show tapped so far.
    bool _tapped[2] = {false, false};
    // Where each step's hand rests in the template (beside the first tile).
    engine::Vector3 _handHome[STEP_COUNT] = {};

    // The pointing hand and the link line of the step on show move.
    void Animate();
};
