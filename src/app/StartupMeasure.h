#pragma once

// A setting for measuring start-up only (bench/bench_startup runs the game
// with it): the environment variable PAIRLINK_MEASURE_START.
//
//   frame  the first frame is drawn offscreen at the screen size, then the
//          run ends; in a window: once the first frame is presented;
//   lobby  the loading bar fills at its first step, and once the lobby shows
//          and takes input that frame is drawn (in a window: presented) and
//          the run ends.
//
// Right after the drawing (the present) one line goes to standard error:
// "startup: frame <ns> <frames>" or "startup: lobby <ns> <frames>": the
// monotonic clock (CLOCK_MONOTONIC) in nanoseconds and the frames run so far.
// Unset or any other value changes nothing.
void InstallStartupMeasure();

// True when the setting is "lobby": the hooks then make every loading step
// fill the bar at once (InstallHooks, app/GameHooks.cpp).
bool MeasuringLobbyStart();
