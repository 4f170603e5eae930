#include "app/GameWiring.h"

#include "app/GameComponents.h"
#include "app/GameManager.h"
#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "progress/SaveAutomation.h"
#include "ui/UIAutomation.h"

void WireGame() {
    RegisterGameComponents();
    // Snapshot members in the order the snapshot lists them.
    InstallUIAutomation();
    InstallSaveAutomation();
    InstallGameAutomation();
    // The board counts its won levels on the game manager.
    GameUI::countWonLevel = [] { GameManager::Instance()->gameNum += 1; };
    // No native side is attached yet: no request has been made.
    engine::Automation::AddStateMember("native", [] { return engine::Json::array(); });
}
