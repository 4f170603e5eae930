// The page around the game: sizes the canvas, hands the game its command
// line (window size and safe area), shows the loading progress, maps the
// browser's back gesture to the back key and gives the page's JavaScript the
// automation driver (window.pairlink).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var ratio = window.devicePixelRatio || 1;

  // CSS env(safe-area-inset-*) read through a probe, in drawn pixels.
  function safeArea() {
    var style = getComputedStyle(document.getElementById('safe-probe'));
    var sides = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'];
    return sides.map(function (side) {
      return Math.round((parseFloat(style[side]) || 0) * ratio);
    });
  }

  var width = Math.max(16, Math.round(window.innerWidth));
  var height = Math.max(16, Math.round(window.innerHeight));
  var args = ['--size', width + 'x' + height];
  var insets = safeArea();
  if (insets.some(function (v) { return v > 0; })) args.push('--safe-area', insets.join(','));

  function logLine(text) {
    if (/^\[error\]/.test(text)) console.error(text);
    else if (/^\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: logLine,
    printErr: logLine,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
    },
    onRuntimeInitialized: function () {
      loading.hidden = true;
      canvas.focus();
    },
    // The back key ended the game, as it ends a desktop run.
    pairlinkEnded: function () {
      document.getElementById('ended').hidden = false;
    }
  };
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  // The back gesture: one history entry of our own, whose leaving presses
  // the back key (Escape) and is put back.
  function pressBack() {
    ['keydown', 'keyup'].forEach(function (type) {
      var event = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true });
      Object.defineProperty(event, 'keyCode', { get: function () { return 27; } });
      Object.defineProperty(event, 'which', { get: function () { return 27; } });
      window.dispatchEvent(event);
    });
  }
  history.pushState({ pairlink: true }, '');
  window.addEventListener('popstate', function () {
    pressBack();
    history.pushState({ pairlink: true }, '');
  });

  // Offline after the first load: a service worker keeps the build.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('No offline copy: ' + error);
    });
  }

  // The automation driver (docs/automation.md), for tests and tools on the
  // page: pairlink.command({cmd: 'state'}) answers the reply object.
  window.pairlink = {
    ready: function () {
      return !!(window.Module && Module.calledRun && Module._PairLinkWebCommand);
    },
    command: function (command) {
      var text = typeof command === 'string' ? command : JSON.stringify(command);
      var bytes = Module.lengthBytesUTF8(text) + 1;
      var input = Module._malloc(bytes);
      Module.stringToUTF8(text, input, bytes);
      var output = Module._PairLinkWebCommand(input);
      Module._free(input);
      var reply = Module.UTF8ToString(output);
      Module._free(output);
      return JSON.parse(reply);
    },
    // The native side's reports, for a page that plugs in window.pairlinkNative
    // (docs/native-bridge.md): the rewarded video was watched; a message.
    onJavaBack: function () {
      Module._pairlink_host_on_java_back();
    },
    onJavaMassage: function (text) {
      Module.ccall('pairlink_host_on_java_massage', null, ['string'], [String(text)]);
    },
    // An object's rectangle in CSS pixels of the page (the driver answers
    // drawn pixels of the canvas).
    locate: function (path) {
      var reply = window.pairlink.command({ cmd: 'locate', path: path });
      if (!reply.ok) return reply;
      var box = canvas.getBoundingClientRect();
      var sx = box.width / canvas.width, sy = box.height / canvas.height;
      return {
        ok: true, active: reply.active,
        x: box.left + reply.x * sx, y: box.top + reply.y * sy,
        width: reply.width * sx, height: reply.height * sy
      };
    }
  };
})();
