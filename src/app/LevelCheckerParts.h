#pragma once

// What the units of the level check share among themselves (LevelChecker.h
// is what the rest of the program sees).

#include <string>
#include <vector>

#include "app/LevelChecker.h"

namespace levelcheck {

// The check was interrupted (Ctrl-C): every child still running is killed and
// no new one starts.
bool Interrupted();
void ClearInterrupted();
// The signal handler that interrupts the check.
void Interrupt(int signal);

// The lines of a text, trimmed, the empty ones left out.
std::vector<std::string> NonEmptyLines(const std::string& text);
// "8x5": a level's tile rows and columns.
std::string BoardText(const CheckedLevel& level);

}  // namespace levelcheck
