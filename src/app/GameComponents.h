#pragma once

// Registers the game's own component kinds (services, forms framework, board)
// under their names, so that view templates and lookups by kind name find
// them. Safe to call more than once.
void RegisterGameComponents();
