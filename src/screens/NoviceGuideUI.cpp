#include "screens/NoviceGuideUI.h"

#include "engine/Log.h"

std::shared_ptr<NoviceGuideUI> NoviceGuideUI::Create() {
    engine::Log::Warning("NoviceGuideUI is not built yet");
    return nullptr;
}
