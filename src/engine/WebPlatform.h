#pragma once

#include <functional>
#include <string>

namespace engine {

// What the browser build (emscripten) does its own way; on the desktop every
// call is a no-op that answers false or "". The rest of the engine calls these
// instead of asking which platform it runs on.
//  - The loop: the browser calls one frame per display refresh (and none
//    while the tab is hidden); the game never blocks it. A page that stays
//    the same with no input is called less often until something happens.
//  - The preference store lives in IndexedDB: the page loads it into the
//    store's folder before the game starts, and every write of the store is
//    copied back at once (and again when the tab is hidden or closed).
//  - Fonts come from fixed places in the packed files, not from fontconfig.
// It includes nothing of the engine, so any unit may ask it; what the page
// itself reaches (the driver, the page opener) is engine/WebPage.
class WebPlatform {
  public:
    static bool InBrowser();
    // Hands frame() to the browser, called once per display frame until it
    // answers false. True when the browser runs it (this call then never
    // returns to its caller); false on the desktop, where the caller loops.
    static bool RunFrames(std::function<bool()> frame);
    // The frame under way (or the next one) has input or draws. After two
    // seconds of frames without either the frame runs twenty times a second
    // from a timer, until the next input or drawing.
    static void FrameActive();
    // Called after each write of the preference store folder.
    static void StoreWritten();
    // The packed font file for the text (emoji false) or the colour emoji;
    // "" on the desktop.
    static std::string PackedFontFile(bool emoji);
    // The folder the page keeps in IndexedDB; "" on the desktop.
    static std::string StoreFolder();
};

}  // namespace engine
