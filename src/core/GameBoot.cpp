/*
 * Runs the two loading steps in order, the configuration before the player record, and stops if
 * the first one fails.
 */
#include "core/GameBoot.h"

#include "core/Config.h"
#include "progress/SaveModel.h"

bool GameBoot::LoadCoreData(std::string& error) {
    Config* config = Config::Instance();
    if (!config->Init()) {
        error = config->LastError();
        return false;
    }
    // A message left by an earlier attempt does not outlive a successful one.
    error.clear();
    SaveModel::DeSerialize();
    return true;
}
