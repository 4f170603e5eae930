#pragma once

namespace engine {

// What the page around the browser build reaches of the engine, and what the
// engine opens in it (docs/web.md):
//  - the automation driver: the exported PairLinkWebCommand takes one JSON
//    command and answers one JSON reply (docs/automation.md);
//  - pages of the asset tree (privacy, terms) open in a new tab, served
//    beside the game.
// On the desktop Install does nothing.
class WebPage {
  public:
    // Called once the engine is set up.
    static void Install();
};

}  // namespace engine
