#pragma once

#include <functional>

namespace progress {

// The calls the player record makes up the layers: the pop-ups its gold rules
// open. The composition root fills them (InstallHooks in app/GameHooks.cpp);
// unset, nothing opens.
struct ProgressHooks {
    std::function<void(int value)> openGetGoldUI;
    std::function<void()> openGoldNotEnoughUI;
};

inline ProgressHooks hooks;

// Levels won since the last lucky reward was offered, counted in this run only
// and never stored: the game screen adds one on every win, the win form reads
// it and starts it again from 0. The game manager shows it as its `gameNum`.
inline int gameNum = 0;

}  // namespace progress
