#pragma once

// The composition root's one-time wiring: registers every component kind of
// the game, adds each layer's automation parts (snapshot members and commands)
// and installs the hooks through which lower layers reach higher ones. Safe to
// call more than once.
void WireGame();
