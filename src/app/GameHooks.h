#pragma once

// The calls that go up a layer, all set here: each layer that must reach a
// higher one declares one struct of hooks (progress::ProgressHooks,
// ui::FormsHooks, board::BoardHooks, screens::ScreenHooks) and calls a hook
// only when it is set; only the composition root fills them.

// Fills every layer's hooks with the game's forms. Safe to call more than once.
void InstallHooks();

// Every hook unset and the count of won levels at 0, as before InstallHooks:
// each layer then runs on its own. The tests start and end with it.
void ResetHooks();
