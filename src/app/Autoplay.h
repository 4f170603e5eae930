#pragma once

#include <cstdint>
#include <string>

#include "engine/Json.h"

class GameUI;

// Plays the whole game by itself, frame by frame, through the ordinary input
// path: it looks at what the screen shows and taps what a player would tap.
//
//   loading bar      waits
//   lobby            "MainUI/PlayBtn"
//   tutorial         the marked tile of each step, then "NoviceGuide/OKBtn"
//   game screen      the Bot (Bot.h) plays the board
//   bomb guide       "GuideUI/Button"
//   revive form      "RebornUI/AdRebornBtn" (the video revives), or "RebornUI/CloseBtn"
//                    when it reports
//   win form         "WinUI/ReStartBtn" (continue to the next level)
//   lose form        "LoseUI/ReStartBtn" (retry)
//   gold pop-up      "GetGoldUI" (a tap anywhere closes it)
//   lucky draw       "SurpriseRewardUI/Gift1"
//   gold shop        "GoldNotEnoughUI/CloseBtn"; the pause form continues,
//                    any other pop-up is closed by its "CloseBtn"
//
// Pop-ups and guides come first, the topmost of them; buttons are found by
// their paths as the automation driver's "tap" finds them and pressed at
// their centre pixel. Nothing is tapped while the input block is up, the
// waiting panel or a stand-in video shows, and a form is given `delay`
// seconds on screen (at most one: the revive offer runs out) before its
// button is pressed.
//
// Report mode plays one level: at the first win form, lose form or the last
// frame of --frames it prints one JSON line to standard output and ends the
// run (see ReportLine).
class Autoplay {
  public:
    struct Settings {
        double delay = 0;     // seconds between two actions
        bool report = false;  // play one level, report it and quit
        int frames = -1;      // report mode: the frame on which the run ends anyway (-1: none)
    };

    // Adds the driver to the late-update slot of every frame (once; a second
    // call replaces the settings) and starts counting the board's reshuffles.
    static void Install(const Settings& settings);
    // Takes the driver out again and forgets its state (tests).
    static void Remove();
    // One frame of the driver (what the loop system runs).
    static void Frame();

    // The report of a level as one JSON object:
    // {"level","won","lost","secondsUsed","timeLimit","size","rows","cols","moveType",
    //  "haveBomb","bombDefused","reshuffles","frames"}. secondsUsed is the time limit
    // less the seconds left on the level clock (two decimals); bombDefused is
    // null without a bomb, true once the bomb tile was linked away before its
    // countdown ended, else false. Without a game screen the level is the
    // player's and the board's members are empty.
    static engine::Json Report(const GameUI* game, bool won, bool lost, int reshuffles,
                               std::int64_t frames);
    // Board reshuffles counted since Install.
    static int Reshuffles();
    // The report has been printed.
    static bool Reported();
};
