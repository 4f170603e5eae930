// Opening a level straight from the command line, without the lobby.
#include "board/GameUI.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "ui/UIManager.h"

void GameUI::StartAtLevel(int level) {
    if (level > 0) {
        Save& player = SaveModel::GetPlayer();
        player.level = level;
        SaveModel::ForceStorageSave();
    }
    UIManager::GetInstance();
    AudioManager::Instance()->PlayBGM("Sound/bg");
    Create();
}
