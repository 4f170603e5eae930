#pragma once

// Answers the board's win and lose hooks and the record's gold-shop hook with
// the end-of-level forms. Called once by the start-up.
void InstallEndOfLevelForms();
