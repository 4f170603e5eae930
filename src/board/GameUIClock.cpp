// The level clock with its resume point, the end of a level (time-out or an
// empty board) and the answers of the pause and revive forms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Log.h"
#include "progress/ProgressHooks.h"
#include "progress/SaveModel.h"
#include "services/TaskRunner.h"
#include "services/TextTimer.h"

namespace {
constexpr int REVIVE_SECONDS = 120;
constexpr float TIMER_UNITS_PER_SECOND = 10000;  // getTime() counts 10000 per second

int WholeSecondsLeft(const TextTimer* timer) {
    return timer ? static_cast<int>(std::floor(timer->getTime() / TIMER_UNITS_PER_SECOND)) : 0;
}
}  // namespace

void GameUI::InitTime() {
    int seconds = config.time;
    if (currentLevel && currentLevel->level == SaveModel::GetPlayer().level &&
        currentLevel->levelRemainTime > 0) {
        seconds = currentLevel->levelRemainTime;
        // A level never has more on its clock than its time limit or a revive
        // gives; more than that can only be damage.
        const int most = std::max(config.time, REVIVE_SECONDS);
        if (seconds > most) {
            engine::Log::Warning("The stored level clock " + std::to_string(seconds) +
                                 " s is out of range; the level resumes with " +
                                 std::to_string(most) + " s");
            seconds = most;
            currentLevel->levelRemainTime = most;
        }
    }
    IsTiming = false;
    TextTimer* timer = textTimer.Get();
    if (!timer) return;
    timer->setTimeBySeconds(seconds);
    std::weak_ptr<GameUI> weak = WeakSelf();
    // A clock of a screen whose view is on its way out reaches neither the
    // record (the next attempt's level) nor the revive form.
    timer->setCallback([weak] {
        if (auto self = weak.lock(); self && self->ViewAlive()) self->GameOver();
    });
    timer->setUpdataCallback([weak] {
        auto self = weak.lock();
        if (!self || !self->currentLevel || !self->ViewAlive()) return;
        const int left = WholeSecondsLeft(self->textTimer.Get());
        // The stored resume point is never more than about two seconds behind.
        if (std::abs(static_cast<long long>(left) - self->currentLevel->levelRemainTime) >= 2) {
            self->currentLevel->levelRemainTime = left;
            SaveModel::ForceStorageSave();
        }
    });
}

void GameUI::StartTiming(bool isTiming) {
    if (isTiming == IsTiming) return;
    IsTiming = isTiming;
    TextTimer* timer = textTimer.Get();
    if (!timer) return;
    if (isTiming)
        timer->startTiming();
    else
        timer->stopTiming();
}

void GameUI::GameOver() {
    // A second loss while the first is still open (the bomb goes off behind
    // the revive form) changes nothing.
    if (_levelOver) return;
    _levelOver = true;
    if (TaskRunner* runner = TaskRunner::instance.Get()) runner->Stop(hintTask);
    DropCurrentLevel();
    StartTiming(false);
    if (board::hooks.openRebornUI) {
        std::weak_ptr<GameUI> weak = WeakSelf();
        board::hooks.openRebornUI([weak](const std::string& param) {
            if (auto self = weak.lock()) self->BackToGame(param);
        });
    }
}

void GameUI::GameFinish() {
    _levelOver = true;
    win = true;
    if (TaskRunner* runner = TaskRunner::instance.Get()) runner->Stop(hintTask);
    DropCurrentLevel();
    StartTiming(false);
    const TextTimer* timer = textTimer.Get();
    const int left = timer ? static_cast<int>(timer->getTime()) / 10000 : 0;
    useTime = config.time - left;
    progress::gameNum += 1;
    SaveModel::LevelUp();
}

void GameUI::PauseBomb(bool paused) {
    Item* bomb = bombItem.Get();
    if (!bomb || !bomb->isBomb || !bomb->hasItem) return;
    TextTimer* timer = bomb->textTimer.Get();
    if (!timer) return;
    if (paused)
        timer->stopTiming();
    else
        timer->startTiming();
}

void GameUI::BackToGame(const std::string& param) {
    if (param == GameModel::BACK_GAME_CLOSE) {
        _paused = false;  // a level set up again later starts unpaused
        BackToMainUI();
    } else if (param == GameModel::BACK_GAME_CONTIUE) {
        _paused = false;
        StartTiming(true);
        if (!_levelOver) PauseBomb(false);
    } else if (param == GameModel::BACK_GAME_RESTART) {
        if (currentLevel) currentLevel->level = -1;
        SaveModel::ForceStorageSave();
        Create();
    } else if (param == GameModel::BACK_GAME_FAIL) {
        if (board::hooks.openLoseUI) board::hooks.openLoseUI();
    } else if (param == GameModel::BACK_GAME_ADDTIME) {
        TextTimer* timer = textTimer.Get();
        // Revived behind the pause form (it opened first): the fresh clock
        // waits for "contiue" like the rest of the level.
        if (timer) {
            if (_paused)
                timer->setTimeBySeconds(REVIVE_SECONDS);
            else
                timer->startTimingBySeconds(REVIVE_SECONDS);
        }
        IsTiming = !_paused;
        _levelOver = false;
        Save& player = SaveModel::GetPlayer();
        currentLevel = &player.currentLevel;
        _droppedLevel.reset();
        currentLevel->levelRemainTime = WholeSecondsLeft(timer);
        currentLevel->level = player.level;
        currentLevel->star = _score;
        SaveModel::ResetItemList(ToStoredBoard(itemList));
    }
}
