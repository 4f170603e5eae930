/*
 * Connects hooks of GameUI and SaveModel to the forms that answer them, one lambda per hook, each
 * creating a new form when called. The callbacks are moved on into the Create calls.
 */
#include "screens/PauseAndGuideInstall.h"

#include <functional>
#include <string>
#include <utility>

#include "board/GameUI.h"
#include "progress/SaveModel.h"
#include "screens/GetGoldUI.h"
#include "screens/GuideUI.h"
#include "screens/PauseUI.h"
#include "screens/RebornUI.h"

void InstallPauseAndGuideForms() {
    GameUI::openPauseUI = [](GameUI::BackToGameAction back) { PauseUI::Create(std::move(back)); };
    GameUI::openRebornUI = [](GameUI::BackToGameAction back) { RebornUI::Create(std::move(back)); };
    GameUI::openGuideUI = [](engine::GameObject* target, std::function<void()> callback,
                             const std::string& text) {
        GuideUI::Create(target, std::move(callback), text);
    };
    SaveModel::openGetGoldUI = [](int value) { GetGoldUI::Create(value); };
}
