#pragma once

#include <memory>

class GameUI;

// The game screen that is open (registered with a view that is not on its
// way out), or null.
std::shared_ptr<GameUI> FindOpenGameUI();

// Adds the board to the automation driver: the snapshot member "game" and the
// command "tapCell".
void InstallGameAutomation();
