// Opening a level straight from the command line, without the lobby.
#include "board/GameAutomation.h"
#include "board/GameUI.h"
#include "core/GameComponents.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Tween.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "ui/UIAutomation.h"
#include "ui/UIComponents.h"
#include "ui/UIManager.h"

void GameUI::StartAtLevel(int level) {
    RegisterUIComponents();
    RegisterGameComponents();
    engine::RegisterAudioComponents();
    engine::Tweens::Install();
    // Headless runs stay silent; the sounds are still recorded.
    if (!engine::Application::Options().headless && !engine::Audio::IsOpen()) engine::Audio::Init();
    InstallUIAutomation();
    InstallGameAutomation();
    Save& player = SaveModel::GetPlayer();
    player.level = level;
    SaveModel::ForceStorageSave();
    UIManager::GetInstance();
    AudioManager::Instance();
    Create();
}
