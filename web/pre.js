// Runs inside the game's module before main(): the preference store's folder
// lives in IndexedDB.
//  - Before the game starts, the folder is read from IndexedDB (the start
//    waits for it).
//  - After every write of the store the game calls Module.pairlinkPersist(),
//    which copies the folder to IndexedDB in one transaction; a write that
//    comes while a copy is under way is copied once that one ends. A closed
//    tab thus keeps the last complete copy.
//  - Hiding or closing the tab copies it once more.
// Module.pairlinkFlushed() answers a promise of the moment everything written
// so far is in IndexedDB (the browser tests wait for it).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('pairlink-store');
  FS.syncfs(true, function (error) {
    if (error) console.warn('The saved game could not be read from IndexedDB: ' + error);
    Module.pairlinkStoreReady = true;
    removeRunDependency('pairlink-store');
  });
});

(function () {
  var busy = false;
  var again = false;
  var waiting = [];
  Module.pairlinkPersistCount = 0;
  function finish() {
    var done = waiting;
    waiting = [];
    done.forEach(function (resolve) { resolve(); });
  }
  Module.pairlinkPersist = function () {
    if (!Module.pairlinkStoreReady) return;
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) console.warn('The game could not be saved to IndexedDB: ' + error);
      else Module.pairlinkPersistCount++;
      if (again) {
        again = false;
        Module.pairlinkPersist();
        return;
      }
      finish();
    });
  };
  Module.pairlinkFlushed = function () {
    return new Promise(function (resolve) {
      if (!busy) return resolve();
      waiting.push(resolve);
    });
  };
  if (typeof document !== 'undefined') {
    // A quiet page runs fewer frames (engine/WebPlatform); any input brings
    // the next animation frame back to the game.
    var wake = function () {
      if (runtimeInitialized && Module._PairLinkWebWake) Module._PairLinkWebWake();
    };
    ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown', 'keyup', 'wheel',
     'resize'].forEach(function (type) {
      window.addEventListener(type, wake, { capture: true, passive: true });
    });
    document.addEventListener('visibilitychange', function () {
      wake();
      if (document.visibilityState === 'hidden') Module.pairlinkPersist();
    });
    window.addEventListener('pagehide', function () { Module.pairlinkPersist(); });
  }
})();
