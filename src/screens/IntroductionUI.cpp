#include "screens/IntroductionUI.h"

#include "engine/Log.h"

std::shared_ptr<IntroductionUI> IntroductionUI::Create() {
    engine::Log::Warning("IntroductionUI is not built yet");
    return nullptr;
}
