#pragma once

#include "engine/GameObject.h"

// The controller of the lobby scene "Hall": its creation starts the
// application once per run, and every start of the scene asks the native side
// for the banner.
class HallController : public engine::Component {
    PL_COMPONENT(HallController)

  protected:
    void Awake() override;
    void Start() override;
};

// Builds the lobby scene: its controller and the native bridge object. The
// forms manager's canvas, camera and event system outlive scenes and come with
// the forms manager.
void BuildHallScene();
