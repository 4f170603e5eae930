#pragma once

namespace engine {

// Registers every component kind of the engine under its name, so that view
// templates and lookups by kind name find them. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine
