#pragma once

#include <functional>

namespace screens {

// The seams of the forms of this layer that the composition root may fill
// (InstallHooks in app/GameHooks.cpp).
struct ScreenHooks {
    // The size of each step of the loading bar; unset, a uniform draw in
    // [0, 0.05]. The start-up measure and the tests replace it.
    std::function<float()> drawStep;
};

inline ScreenHooks hooks;

}  // namespace screens
