/*
 * Registers a callback that turns the player record into JSON without creating one when none
 * exists.
 */
#include "progress/SaveAutomation.h"

#include "engine/Automation.h"
#include "engine/Json.h"
#include "progress/SaveModel.h"

void InstallSaveAutomation() {
    engine::Automation::AddStateMember("player", [] {
        return SaveModel::player ? engine::ToJson(*SaveModel::player) : engine::Json(nullptr);
    });
}
