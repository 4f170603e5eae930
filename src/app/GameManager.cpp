#include "app/GameManager.h"

#include "core/Config.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"

bool GameManager::LoadCoreData(std::string& error) {
    Config* config = Config::Instance();
    if (!config->Init()) {
        error = config->LastError();
        return false;
    }
    error.clear();
    SaveModel::DeSerialize();
    return true;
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
