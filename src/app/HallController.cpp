#include "app/HallController.h"

#include "app/GameManager.h"
#include "services/native/AdsManager.h"

void HallController::Awake() {
    GameManager::Instance()->Init();
}

void HallController::Start() {
    if (AdsManager* ads = AdsManager::instance.Get()) ads->ShowBanner();
}

void BuildHallScene() {
    // The bridge object first, so that the controller's start finds it.
    engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    engine::GameObject::Create("HallController")->AddComponent<HallController>();
}
