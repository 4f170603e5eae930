/*
 * Offers a revive against a countdown. Attach binds the buttons and puts a TextTimer on the view,
 * which updates the heart through RefteshHeart and declines when it ends. Declining gives
 * BACK_GAME_FAIL, a watched video BACK_GAME_ADDTIME; both go through Answer, which accepts the
 * first one, closes the form and reports the word.
 */
#include "screens/RebornUI.h"

#include "board/GameModel.h"
#include "engine/Log.h"
#include "engine/widgets/Image.h"
#include "screens/FormViews.h"
#include "services/TextTimer.h"
#include "services/native/AdsManager.h"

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
    FormViews::Label(*this, "TitleText", "复活");
    FormViews::Label(*this, "HintText", "时间到了!");
    FormViews::Label(*this, "CloseBtn/Text", "不用了");
    FormViews::Label(*this, "AdRebornBtn/Text", "免费复活");

    FormViews::Bind(*this, "AdRebornBtn", FormViews::Call(*this, &RebornUI::OnClickAdBtn));
    FormViews::Bind(*this, "CloseBtn", FormViews::Call(*this, &RebornUI::OnClickCloseBtn));

    heart = engine::Ref<engine::Image>(FindAChild<engine::Image>("Heart/Image"));

    // Sits on the view's own object, so a rebuilt view gets a new timer and the countdown starts
    // from totalTime again.
    TextTimer* timer = view->GetGameObject()->AddComponent<TextTimer>();
    textTimer = engine::Ref<TextTimer>(timer);
    timer->startTimingBySeconds(totalTime);
    timer->setCallback(FormViews::Call(*this, &RebornUI::OnClickCloseBtn));
    timer->setUpdataCallback(FormViews::Call(*this, &RebornUI::RefteshHeart));
    startTiming = true;
}

void RebornUI::RefteshHeart() {
    engine::Image* image = heart.Get();
    const TextTimer* timer = textTimer.Get();
    if (!image || !timer) return;
    // The reading is divided by 10000 and then by totalTime: if totalTime were 10, a reading of
    // 50000 would fill half the heart.
    image->fillAmount = timer->getTime() / 10000 / static_cast<float>(totalTime);
}

void RebornUI::OnClickAdBtn() {
    AdsManager* ads = AdsManager::instance.Get();
    // Without an ads manager no answer is given, so the form stays open and the player can still
    // decline or let the time run out.
    if (!ads) {
        engine::Log::Warning("No rewarded video without the native bridge; the revive waits");
        return;
    }
    std::weak_ptr<UIBase> weak = weak_from_this();
    ads->ShowVideo([weak] {
        if (auto self = weak.lock()) static_cast<RebornUI&>(*self).OnVideoWatched();
    });
}

void RebornUI::OnClickCloseBtn() {
    Answer(GameModel::BACK_GAME_FAIL);
}

void RebornUI::OnVideoWatched() {
    // The video may end after the player declined, the time ran out or the view was marked for
    // destruction; its result is dropped then.
    if (_answered || !ViewAlive()) return;
    Answer(GameModel::BACK_GAME_ADDTIME);
}

void RebornUI::Answer(const std::string& word) {
    if (_answered) return;
    // Set before Close and the report, so that a call coming back in during either finds the
    // question already answered.
    _answered = true;
    CallBack report = callBack;
    Close();
    if (report) report(word);
}

bool RebornUI::ViewAlive() const {
    // The root can still be referenced while its object waits to be destroyed, so a non-null
    // pointer alone is not enough.
    engine::Transform* view = root.Get();
    return view && !view->GetGameObject()->IsPendingDestroy();
}
