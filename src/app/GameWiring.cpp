#include "app/GameWiring.h"

#include "app/GameComponents.h"
#include "app/GameManager.h"
#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "progress/SaveAutomation.h"
#include "screens/EndOfLevelInstall.h"
#include "screens/LobbyInstall.h"
#include "screens/PauseAndGuideInstall.h"
#include "screens/WinUI.h"
#include "services/AudioAutomation.h"
#include "services/NativeAutomation.h"
#include "services/Toast.h"
#include "ui/UIAutomation.h"
#include "ui/UIManager.h"

void WireGame() {
    RegisterGameComponents();
    // Snapshot members in the order the snapshot lists them.
    InstallUIAutomation();
    InstallSaveAutomation();
    InstallAudioAutomation();
    InstallGameAutomation();
    InstallNativeAutomation();
    InstallToastAutomation();
    // The lobby form is the forms manager's lobby.
    InstallLobbyForms();
    // The board counts its won levels on the game manager; the win form reads
    // and resets the count for the lucky draw.
    GameUI::countWonLevel = [] { GameManager::Instance()->gameNum += 1; };
    WinUI::gameNum = []() -> int& { return GameManager::Instance()->gameNum; };
    // The pop-ups that the board and the record open.
    InstallPauseAndGuideForms();
    InstallEndOfLevelForms();
}
