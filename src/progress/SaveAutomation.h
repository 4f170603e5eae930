#pragma once

// Adds the player record to the automation driver: the snapshot member
// "player", the record in memory with its fields in declaration order (null
// before the record is read or made).
void InstallSaveAutomation();
