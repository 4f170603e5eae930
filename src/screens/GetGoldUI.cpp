#include "screens/GetGoldUI.h"

#include <string>

#include "engine/Tween.h"
#include "services/ViewUtils.h"

std::shared_ptr<GetGoldUI> GetGoldUI::Create(int gold) {
    auto form = std::make_shared<GetGoldUI>();
    form->Init(gold);
    return form;
}

void GetGoldUI::Init(int value) {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    CreateAndAttachRoot(FORM_NAME);
    gold = value;
    Attach();
}

void GetGoldUI::Attach() {
    engine::Transform* view = root.Get();
    if (!view) return;
    if (engine::Transform* rays = FindAChild("Bg"))
        engine::DORotate(rays, {0, 0, 360}, SPIN_SECONDS, engine::RotateMode::FAST_BEYOND_360)
            .SetEase(engine::Ease::LINEAR)
            .SetLoops(-1);
    ViewUtils::SetText(view, "Value", "x" + std::to_string(gold));
    std::weak_ptr<UIBase> weak = shared_from_this();
    ViewUtils::AddButtonClick(view, "", [weak] {
        if (auto self = weak.lock()) self->Close();
    });
}
