#include "app/GameWiring.h"

#include "app/GameComponents.h"
#include "board/GameAutomation.h"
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
    // No native side is attached yet: no request has been made.
    engine::Automation::AddStateMember("native", [] { return engine::Json::array(); });
}
