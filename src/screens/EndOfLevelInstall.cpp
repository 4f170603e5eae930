/*
 * Points the static hooks of the board and the record at functions that create the matching form,
 * replacing what each hook held.
 */
#include "screens/EndOfLevelInstall.h"

#include "board/GameUI.h"
#include "progress/SaveModel.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/LoseUI.h"
#include "screens/WinUI.h"

void InstallEndOfLevelForms() {
    GameUI::openWinUI = [](int score, int useTime) { WinUI::Create(score, useTime); };
    GameUI::openLoseUI = [] { LoseUI::Create(); };
    SaveModel::openGoldNotEnoughUI = [] { GoldNotEnoughUI::Create(); };
}
