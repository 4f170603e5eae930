#pragma once

// Adds the sound player to the automation snapshot:
// "sounds": every effect that really started, by asset path, oldest first;
// "music": {"clip": the music channel's clip path or null, "playing", "muted"}.
// Before any audio player exists "sounds" still lists what earlier players
// started (nothing, at the start of a run) and "music" reads
// {"clip": null, "playing": false, "muted": false}.
void InstallAudioAutomation();
