#pragma once

// Answers the game screen's pause, revive and guide hooks and the record's
// gold pop-up hook with the forms of this layer. Called once at start-up.
void InstallPauseAndGuideForms();
