// The screen's view: labels, buttons, the message handler, the score and gold
// displays, the bomb guide and the clean-up when the view goes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Log.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "progress/ProgressHooks.h"
#include "progress/SaveModel.h"
#include "services/TaskRunner.h"
#include "services/TextTimer.h"
#include "services/ViewUtils.h"
#include "ui/UIManager.h"

namespace {

const engine::Color WHITE{1, 1, 1, 1};
const engine::Color RED{1, 0, 0, 1};

void Colour(const engine::Ref<engine::Text>& text, bool affordable) {
    if (engine::Text* label = text.Get()) label->color = affordable ? WHITE : RED;
}

void ShowText(const engine::Ref<engine::Text>& text, const std::string& content) {
    if (engine::Text* label = text.Get()) label->text = content;
}

}  // namespace

void GameUI::Attach() {
    ReceiveMsg(MyMessageType::GAME_UI, DelMessageDelivery(this, &GameUI::OnMessage));

    scoreText = FindAChild<engine::Text>("TopArea/Star/Text");
    levelText = FindAChild<engine::Text>("TopArea/Level/Text");
    goldText = FindAChild<engine::Text>("TopArea/Gold/Text");
    timeText = FindAChild<engine::Text>("TopArea/Time/Text");
    resetText = FindAChild<engine::Text>("ResetBtn/Text");
    changeImageText = FindAChild<engine::Text>("ImageBtn/Text");
    hintText = FindAChild<engine::Text>("HintBtn/Text");
    viewMask = FindAChild<engine::Image>("ViewMask");

    textTimer = nullptr;
    if (engine::Text* label = timeText.Get())
        textTimer = label->GetGameObject()->AddComponent<TextTimer>();

    std::weak_ptr<GameUI> weak = WeakSelf();
    auto call = [weak](void (GameUI::*method)()) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    engine::Transform* view = root.Get();
    ViewUtils::AddButtonClick(view, "PauseBtn", call(&GameUI::OnClickPause));
    ViewUtils::AddButtonClick(view, "ResetBtn", call(&GameUI::OnClickReset));
    ViewUtils::AddButtonClick(view, "ImageBtn", call(&GameUI::OnClickImage));
    ViewUtils::AddButtonClick(view, "Gold", call(&GameUI::OnClickGoldDebug));
    ViewUtils::AddButtonClick(view, "Level", [] {});
    ViewUtils::AddButtonClick(view, "HintBtn", [weak] {
        if (auto self = weak.lock()) self->OnClickHint(true);
    });

    ShowText(resetText, std::to_string(resetPrice));
    ShowText(changeImageText, std::to_string(changeImagePrice));
    ShowText(hintText, std::to_string(hintPrice));
    Colour(resetText, SaveModel::CheckGold(resetPrice, false));
    Colour(changeImageText, SaveModel::CheckGold(changeImagePrice, false));
    Colour(hintText, SaveModel::CheckGold(hintPrice, false));
}

void GameUI::OnMessage(const KeyValuesUpdate& kv) {
    // A view on its way out (a new attempt replaced it this frame) takes no more messages.
    if (!ViewAlive()) return;
    if (kv.Key() == MyMessage::TIME_OUT) GameOver();
    if (kv.Key() == MyMessage::REFRESH_RES) RefreshGold(kv.IntValue().value_or(-1));
    if (kv.Key() == MyMessage::REFRESH_STAR) {
        // Only the stars this attempt launched score here, and the win form
        // opens once.
        if (addStarCount >= needAddStarCount) return;
        addStarCount += 1;
        AddScore(1, false);
        if (addStarCount >= needAddStarCount && win && !_winOpened) {
            _winOpened = true;
            if (board::hooks.openWinUI) board::hooks.openWinUI(_score, useTime);
        }
    }
}

void GameUI::AddScore(int score, bool /*showAni*/) {
    // Summed wide: the score stops at the top of int rather than wrapping.
    _score = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(_score) + score, INT_MIN, INT_MAX));
    if (currentLevel) currentLevel->star = _score;
    ShowText(scoreText, std::to_string(_score));
    SaveModel::ForceStorageSave();
}

void GameUI::ClearScore() {
    _score = 0;
    ShowText(scoreText, "0");
}

void GameUI::RefreshGold(int addGold) {
    Colour(resetText, SaveModel::CheckGold(resetPrice, false));
    Colour(changeImageText, SaveModel::CheckGold(changeImagePrice, false));
    Colour(hintText, SaveModel::CheckGold(hintPrice, false));
    if (addGold <= 0) {
        ShowText(goldText, std::to_string(SaveModel::GetPlayer().gold));
        return;
    }
    const float add = static_cast<float>(addGold);
    const float goldInterval = addGold > GOLD_ANI_MAX_NUM ? add / GOLD_ANI_MAX_NUM : 1.0f;
    const float interval = GOLD_ANI_TIME / (add - goldInterval);
    // A new count replaces one still running.
    if (TaskRunner* runner = TaskRunner::instance.Get()) runner->Stop(goldAniCoro);
    StartGoldAni(add, interval, goldInterval);
}

void GameUI::StartGoldAni(float addGold, float interval, float goldInterval) {
    const float rest = addGold - goldInterval;
    // What is still to come; a step that overshoots by a rounding error shows the full amount.
    const double pending = rest > 0 ? rest : 0.0;
    const double shown = std::nearbyint(static_cast<double>(SaveModel::GetPlayer().gold) - pending);
    ShowText(goldText, std::to_string(static_cast<long long>(shown)));
    if (rest <= 0) return;
    std::weak_ptr<GameUI> weak = WeakSelf();
    goldAniCoro =
        TaskRunner::Instance()->WaitForSeconds(interval, [weak, rest, interval, goldInterval] {
            if (auto self = weak.lock()) self->StartGoldAni(rest, interval, goldInterval);
        });
}

void GameUI::OnClickPause() {
    StartTiming(false);
    // A paused game stays paused until "contiue": the bomb waits too.
    _paused = true;
    PauseBomb(true);
    if (board::hooks.openPauseUI) {
        std::weak_ptr<GameUI> weak = WeakSelf();
        board::hooks.openPauseUI([weak](const std::string& param) {
            if (auto self = weak.lock()) self->BackToGame(param);
        });
    }
}

void GameUI::BackToMainUI() {
    if (TaskRunner* runner = TaskRunner::instance.Get()) runner->Stop(hintTask);
    UIManager::GetInstance()->ShowLobbyView();
}

void GameUI::Guide() {
    Item* bomb = bombItem.Get();
    Save& player = SaveModel::GetPlayer();
    if (!bomb || player.bobmGuide) return;
    if (board::hooks.openGuideUI)
        board::hooks.openGuideUI(
            bomb->GetGameObject(), [] {}, BOMB_GUIDE_TEXT);
    player.bobmGuide = true;
    SaveModel::ForceStorageSave();
}

void GameUI::OnClickGoldDebug() {
    if (progress::hooks.openGoldNotEnoughUI) progress::hooks.openGoldNotEnoughUI();
}

void GameUI::OnDestroyRoot() {
    UIBase::OnDestroyRoot();
    // A rebuilt view replaces the old one before the old one is gone: the
    // tasks then belong to the new view and keep running.
    if (!ViewAlive()) {
        if (TaskRunner* runner = TaskRunner::instance.Get()) {
            runner->Stop(hintTask);
            runner->Stop(goldAniCoro);
        }
    }
    RemoveMsgListener(MyMessageType::GAME_UI, DelMessageDelivery(this, &GameUI::OnMessage));
}
