#include "app/GameManager.h"

#include "core/Config.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "ui/UIManager.h"

bool GameManager::LoadConfiguration(std::string& error) {
    Config* config = Config::Instance();
    configurationLoaded = config->Init();
    error = configurationLoaded ? "" : config->LastError();
    return configurationLoaded;
}

void GameManager::Init() {
    if (init) return;
    init = true;
    // A new record is stored as it is made and again once repaired: one write.
    engine::Prefs::Batch oneWrite;
    if (!configurationLoaded) Config::Instance()->Init();
    SaveModel::DeSerialize();
    UIManager::GetInstance()->ShowLobbyView();
    AudioManager::Instance()->PlayBGM("Sound/bg");
}

void GameManager::Start() {
    engine::DontDestroyOnLoad(GetGameObject());
}

void GameManager::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        engine::EventSystem* events = engine::EventSystem::Current();
        engine::GameObject* selected = events ? events->currentSelectedObject.Get() : nullptr;
        if (selected && selected->GetComponent<engine::Button>())
            AudioManager::Instance()->PlaySingle("Sound/click");
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) engine::Input::Quit();
}
