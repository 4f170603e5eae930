#pragma once

// In the browser, the page may be the game's native side: a JavaScript object
// window.pairlinkNative whose methods are the native bridge's requests by
// name (docs/native-bridge.md, docs/web.md). With one, it becomes the host;
// without one (and on the desktop) the desktop stand-in serves.
void InstallWebHost();
