#include "app/GameHooks.h"

#include <functional>
#include <string>
#include <utility>

#include "app/StartupMeasure.h"
#include "board/BoardHooks.h"
#include "progress/ProgressHooks.h"
#include "screens/GetGoldUI.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/GuideUI.h"
#include "screens/LoseUI.h"
#include "screens/MainUI.h"
#include "screens/PauseUI.h"
#include "screens/RebornUI.h"
#include "screens/ScreenHooks.h"
#include "screens/WinUI.h"
#include "ui/FormsHooks.h"

void InstallHooks() {
    // The record's gold rules open the gold pop-up and the gold shop.
    progress::hooks.openGetGoldUI = [](int value) { GetGoldUI::Create(value); };
    progress::hooks.openGoldNotEnoughUI = [] { GoldNotEnoughUI::Create(); };
    // The lobby form is the forms manager's lobby (at start-up, on the way
    // home from a level, and when the last screen closes).
    ui::hooks.lobbyOpener = [] { MainUI::Create(); };
    // The pop-ups of the game screen.
    board::hooks.openPauseUI = [](board::BackToGameAction back) {
        PauseUI::Create(std::move(back));
    };
    board::hooks.openRebornUI = [](board::BackToGameAction back) {
        RebornUI::Create(std::move(back));
    };
    board::hooks.openWinUI = [](int score, int useTime) { WinUI::Create(score, useTime); };
    board::hooks.openLoseUI = [] { LoseUI::Create(); };
    board::hooks.openGuideUI = [](engine::GameObject* target, std::function<void()> callback,
                                  const std::string& text) {
        GuideUI::Create(target, std::move(callback), text);
    };
    // Measuring the start, the loading bar fills at its first step.
    if (MeasuringLobbyStart()) screens::hooks.drawStep = [] { return 1.0f; };
}

void ResetHooks() {
    progress::hooks = {};
    ui::hooks = {};
    board::hooks = {};
    screens::hooks = {};
    progress::gameNum = 0;
}
