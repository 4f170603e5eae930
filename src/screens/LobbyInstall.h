#pragma once

// Makes the lobby form the one the forms manager opens as the lobby (at
// start-up, on the way home from a level, and when the last screen closes).
// Called once at start-up.
void InstallLobbyForms();
