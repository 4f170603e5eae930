/*
 * Shows an amount of gold gained over endlessly turning rays until the player taps the pop-up.
 */
#include "screens/GetGoldUI.h"

#include <string>

#include "engine/Tween.h"
#include "screens/FormViews.h"

std::shared_ptr<GetGoldUI> GetGoldUI::Create(int gold) {
    auto form = std::make_shared<GetGoldUI>();
    form->Init(gold);
    return form;
}

void GetGoldUI::Init(int value) {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    CreateAndAttachRoot(FORM_NAME);
    // Stored before Attach, which prints it.
    gold = value;
    Attach();
}

void GetGoldUI::Attach() {
    engine::Transform* view = root.Get();
    if (!view) return;
    // A full turn ends at the angle where it began, and linear easing keeps the speed even, so the
    // repeats join without a visible stop.
    if (engine::Transform* rays = FindAChild("Bg"))
        engine::RotateTo(rays, {0, 0, 360}, SPIN_SECONDS, engine::RotateMode::FAST_BEYOND_360)
            .SetEase(engine::Ease::LINEAR)
            .SetLoops(-1);
    FormViews::Label(*this, "Value", "x" + std::to_string(gold));
    FormViews::Bind(*this, "", FormViews::Call(*this, &GetGoldUI::Close));
}
