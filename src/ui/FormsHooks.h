#pragma once

#include <functional>

namespace ui {

// The calls the forms manager makes up the layers. The composition root fills
// them (InstallHooks in app/GameHooks.cpp).
struct FormsHooks {
    // Opens the lobby form (its Create); unset, the manager logs a warning.
    std::function<void()> lobbyOpener;
};

inline FormsHooks hooks;

}  // namespace ui
