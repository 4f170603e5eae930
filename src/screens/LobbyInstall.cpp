/*
 * Points UIManager::lobbyOpener at a lambda that creates a new MainUI per call.
 */
#include "screens/LobbyInstall.h"

#include "screens/MainUI.h"
#include "ui/UIManager.h"

void InstallLobbyForms() {
    UIManager::lobbyOpener = [] { MainUI::Create(); };
}
