/*
 * Carries the application from its checks to a running lobby, then watches input every frame. The
 * two static checks need no instance and report through an error string, so start-up can stop
 * before a screen is built. Init does the work once per instance and relies on the static
 * configurationLoaded flag to know whether the documents are already in.
 */
#include "app/GameManager.h"

#include <vector>

#include "core/Config.h"
#include "core/IndexManager.h"
#include "core/iResourceManager.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "progress/SaveModel.h"
#include "screens/LoadingScene.h"
#include "services/AudioManager.h"
#include "ui/SysDefine.h"
#include "ui/UIManager.h"

bool GameManager::LoadConfiguration(std::string& error) {
    Config* config = Config::Instance();
    // The documents first, then the pictures their galleries name.
    configurationLoaded = config->Init() && config->CheckGalleryPictures();
    // The && above stops at the first step that fails, so the message belongs to that step;
    // success clears any older text.
    error = configurationLoaded ? "" : config->LastError();
    return configurationLoaded;
}

bool GameManager::CheckFirstScreenViews(std::string& error) {
    struct View {
        std::string what, path;
    };
    std::vector<View> views = {{"the loading scene", LOADING_VIEW_PATH},
                               {"the forms' canvas", SysDefine::SYS_PATH_CANVAS},
                               {"the forms' camera", SysDefine::SYS_PATH_UICAMERA},
                               {"the waiting panel", SysDefine::SYS_PATH_WAITING_PANEL}};
    // These four have no fixed path: the index is asked for it, and an empty answer means
    // unlisted. That is tested before loading, so the message tells an unlisted view from an
    // unreadable one.
    for (const char* name : {"MainUI", "GameUI", "GameItem", "StarItem"})
        views.push_back({name, IndexManager::Instance()->getTemplatePath(name)});
    for (const View& view : views) {
        if (view.path.empty()) {
            error = "View template " + view.what + " is not listed in " +
                    IndexManager::TEMPLATE_INDEX_PATH + "; the first screens need it";
            return false;
        }
        if (!iResourceManager::Load<engine::ViewTemplate>(view.path)) {
            error = "View template " + view.path + " (" + view.what +
                    ") is missing or unreadable; the first screens need it";
            return false;
        }
    }
    return true;
}

void GameManager::Init() {
    if (init) return;
    // Set before the work below, so a call that arrives while the lobby is opening returns at
    // once.
    init = true;
    // A new record is stored as it is made and again once repaired: one write.
    engine::Prefs::Batch oneWrite;
    if (!configurationLoaded) Config::Instance()->Init();
    SaveModel::DeSerialize();
    UIManager::GetInstance()->ShowLobbyView();
    AudioManager::Instance()->PlayBGM("Sound/bg");
}

void GameManager::Start() {
    engine::KeepAcrossScenes(GetGameObject());
}

void GameManager::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        engine::EventSystem* events = engine::EventSystem::Current();
        // Without an event system or a selected object the press makes no sound.
        engine::GameObject* selected = events ? events->currentSelectedObject.Get() : nullptr;
        if (selected && selected->GetComponent<engine::Button>())
            AudioManager::Instance()->PlaySingle("Sound/click");
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) engine::Input::Quit();
}
