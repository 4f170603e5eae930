#include "app/GameManager.h"

#include "core/Config.h"
#include "progress/SaveModel.h"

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
