#include "screens/GalleryUI.h"

#include "engine/Log.h"

std::shared_ptr<GalleryUI> GalleryUI::Create() {
    engine::Log::Warning("GalleryUI is not built yet");
    return nullptr;
}
