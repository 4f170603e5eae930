#pragma once

#include <memory>

#include "ui/UIBase.h"

// Not built yet: opening it logs a warning and answers null.
class GalleryUI : public UIBase {
    PL_FORM(GalleryUI)

  public:
    static std::shared_ptr<GalleryUI> Create();
};
