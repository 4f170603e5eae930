#include "screens/RebornUI.h"

#include "board/GameModel.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "services/AdsManager.h"
#include "services/TextTimer.h"
#include "services/ViewUtils.h"

std::shared_ptr<RebornUI> RebornUI::Create(CallBack cb) {
    auto form = std::make_shared<RebornUI>();
    form->Init(std::move(cb));
    return form;
}

void RebornUI::Init(CallBack cb) {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    callBack = std::move(cb);
    Redisplay();
}

void RebornUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    Attach();
}

void RebornUI::Attach() {
    engine::Transform* view = root.Get();
    if (!view) return;
    ViewUtils::SetText(view, "TitleText", "复活");
    ViewUtils::SetText(view, "HintText", "时间到了!");
    ViewUtils::SetText(view, "CloseBtn/Text", "不用了");
    ViewUtils::SetText(view, "AdRebornBtn/Text", "免费复活");

    std::weak_ptr<RebornUI> weak = WeakSelf();
    auto call = [weak](void (RebornUI::*handler)()) {
        return [weak, handler] {
            if (auto self = weak.lock()) ((*self).*handler)();
        };
    };
    ViewUtils::AddButtonClick(view, "AdRebornBtn", call(&RebornUI::OnClickAdBtn));
    ViewUtils::AddButtonClick(view, "CloseBtn", call(&RebornUI::OnClickCloseBtn));

    heart = engine::Ref<engine::Image>(FindAChild<engine::Image>("Heart/Image"));

    TextTimer* timer = view->GetGameObject()->AddComponent<TextTimer>();
    textTimer = engine::Ref<TextTimer>(timer);
    timer->startTimingBySeconds(totalTime);
    timer->setCallback(call(&RebornUI::OnClickCloseBtn));
    timer->setUpdataCallback(call(&RebornUI::RefteshHeart));
    startTiming = true;
}

void RebornUI::RefteshHeart() {
    engine::Image* image = heart.Get();
    const TextTimer* timer = textTimer.Get();
    if (!image || !timer) return;
    image->fillAmount = timer->getTime() / 10000 / static_cast<float>(totalTime);
}

void RebornUI::OnClickAdBtn() {
    AdsManager* ads = AdsManager::instance.Get();
    if (!ads) {
        engine::Log::Warning("No rewarded video without the native bridge; the revive waits");
        return;
    }
    std::weak_ptr<RebornUI> weak = WeakSelf();
    ads->ShowVideo([weak] {
        if (auto self = weak.lock()) self->OnVideoWatched();
    });
}

void RebornUI::OnClickCloseBtn() {
    Answer(GameModel::BACK_GAME_FAIL);
}

void RebornUI::OnVideoWatched() {
    if (_answered || !ViewAlive()) return;
    Answer(GameModel::BACK_GAME_ADDTIME);
}

void RebornUI::Answer(const std::string& word) {
    if (_answered) return;
    _answered = true;
    CallBack report = callBack;
    Close();
    if (report) report(word);
}

bool RebornUI::ViewAlive() const {
    engine::Transform* view = root.Get();
    return view && !view->GetGameObject()->IsPendingDestroy();
}

std::weak_ptr<RebornUI> RebornUI::WeakSelf() {
    return std::static_pointer_cast<RebornUI>(shared_from_this());
}
