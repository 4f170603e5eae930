// The browser build in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core at a phone's viewport with touch. The game is served from
// build-web/ (PAIRLINK_WEB_DIR) by a small server of the test's own on
// 127.0.0.1. Presses are real touch events at the rectangles the automation
// driver's locate commands answer; the driver's state tells what happened.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(process.env.PAIRLINK_WEB_DIR || path.join(__dirname, '../../build-web'));
const CHROMIUM = process.env.PAIRLINK_CHROMIUM || '/usr/bin/chromium';
const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json'
};

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(ROOT, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(ROOT) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server, browser, page, base;
const problems = [];  // console errors and page errors, with the step they came in
let step = 'start';

async function openPage() {
  page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  page.on('console', (m) => { if (m.type() === 'error') problems.push(step + ': ' + m.text()); });
  page.on('pageerror', (e) => problems.push(step + ': ' + e.message));
  // A phone's browser keeps the sound locked until a gesture. The tests' own
  // calls into the page count as gestures, so the lock is made here: every
  // audio context starts suspended. Each start records the event it came in.
  await page.evaluateOnNewDocument(() => {
    window.audioResumes = [];
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      window.audioResumes.push(window.event ? window.event.type : '');
      return resume.apply(this, arguments);
    };
    const Original = AudioContext;
    window.AudioContext = function (options) {
      const context = new Original(options);
      context.suspend();
      return context;
    };
    window.AudioContext.prototype = Original.prototype;
  });
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pairlink && window.pairlink.ready(), { timeout: 120000 });
  // Counts the mouse presses that reach the page: a touch must bring none.
  await page.evaluate(() => {
    window.mousePresses = 0;
    window.addEventListener('mousedown', () => window.mousePresses++, true);
  });
}

const command = (c) => page.evaluate((c) => window.pairlink.command(c), c);
const state = () => command({ cmd: 'state' });

async function waitFor(what, check, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await state();
    if (check(last)) return last;
    await sleep(100);
  }
  assert.fail('waited ' + seconds + ' s for ' + what + '; forms: ' + JSON.stringify(last && last.forms));
}
const showing = (form) => (s) => s.forms && s.forms.showing.includes(form);

// A finger's tap at the centre of a rectangle answered by locate.
async function touch(rect, what) {
  assert.ok(rect.ok, 'locate ' + what + ': ' + JSON.stringify(rect));
  await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
}
const tapObject = async (p) => touch(await page.evaluate((p) => window.pairlink.locate(p), p), p);
async function tapCell(row, col) {
  const rect = await page.evaluate((row, col) => {
    const r = window.pairlink.command({ cmd: 'locateCell', row, col });
    if (!r.ok) return r;
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const sx = box.width / canvas.width, sy = box.height / canvas.height;
    return { ok: true, x: box.left + r.x * sx, y: box.top + r.y * sy, width: r.width * sx, height: r.height * sy };
  }, row, col);
  await touch(rect, 'cell ' + row + ',' + col);
}
const tiles = (s) => s.game.grid.flat().filter((t) => t >= 0).length;

test.before(async () => {
  assert.ok(fs.existsSync(path.join(ROOT, 'pairlink.wasm')), 'no web build in ' + ROOT);
  server = await serve();
  base = 'http://127.0.0.1:' + server.address().port + '/';
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'pairlink-web-')),
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']
  });
  await openPage();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

test('the first start reaches the lobby with a new record', async () => {
  step = 'first start';
  const s = await waitFor('the lobby', showing('MainUI'), 60);
  assert.strictEqual(s.scene, 'Hall');
  assert.strictEqual(s.player.level, 1);
  assert.strictEqual(s.player.guide, false);
  assert.ok('USER_SAVE' in s.prefs, 'no record stored');
  // The canvas fills the portrait viewport at the device's pixel density.
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight,
             scrollable: document.documentElement.scrollHeight > innerHeight };
  });
  assert.deepStrictEqual(size, { w: 1170, h: 2532, cw: 390, ch: 844, scrollable: false });
});

test('the sound starts with the first touch', async () => {
  step = 'audio';
  assert.strictEqual(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
  await page.touchscreen.tap(195, 700);  // an empty spot of the lobby
  await page.waitForFunction(() => window.audioResumes.includes('touchstart'), { timeout: 5000 });
  assert.strictEqual(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
});

test('a second finger is ignored while the first is down', async () => {
  step = 'two fingers';
  const button = await page.evaluate(() => window.pairlink.locate('MainUI/SetBtn'));
  const second = { x: button.x + button.width / 2, y: button.y + button.height / 2, id: 2 };
  const first = { x: 195, y: 700, id: 1 };
  const client = await page.target().createCDPSession();
  const send = (type, touchPoints) => client.send('Input.dispatchTouchEvent', { type, touchPoints });
  await send('touchStart', [first]);
  await send('touchStart', [first, second]);
  await send('touchEnd', [first]);
  await send('touchEnd', []);
  await sleep(800);
  assert.ok(!(await state()).forms.showing.includes('SettingUI'), 'the second finger pressed the button');
  await client.detach();
});

test('the settings switches are stored, and privacy opens beside the game in a new tab', async () => {
  step = 'settings';
  await tapObject('MainUI/SetBtn');
  await waitFor('the settings', showing('SettingUI'));
  await sleep(500);
  await tapObject('SettingUI/Sound/SwitchBtn');
  await sleep(300);
  await tapObject('SettingUI/Music/SwitchBtn');
  const s = await waitFor('both switches off', (x) => !x.player.soundSwitch && !x.player.musicSwitch, 5);
  assert.ok(s.music.muted || !s.music.playing, 'the music goes on: ' + JSON.stringify(s.music));
  const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
  await tapObject('SettingUI/PrivacyBtn');
  const target = await opened;
  assert.strictEqual(target.url(), base + 'Web/privacy.html');
  const tab = await target.page();
  if (tab) await tab.close();
  await page.bringToFront();
  await tapObject('SettingUI/CloseBtn');
  await waitFor('the lobby again', (x) => !x.forms.showing.includes('SettingUI'), 5);
});

test('PLAY, touched, opens the tutorial, whose steps lead to the first level', async () => {
  step = 'tutorial';
  await sleep(500);
  await tapObject('MainUI/PlayBtn');
  await waitFor('the tutorial', showing('NoviceGuide'));
  await sleep(600);
  // Each step's pair links when both of its tiles are touched.
  for (const pair of [['Step1/Item2', 'Step1/Item3'], ['Step2/Item4', 'Step2/Item1'],
                      ['Step3/Item2', 'Step3/Item3']]) {
    for (const part of pair) {
      await tapObject('NoviceGuide/' + part);
      await sleep(400);
    }
    assert.ok(!(await state()).forms.showing.includes('GameUI'), 'the game opened before the tutorial ended');
  }
  await tapObject('NoviceGuide/OKBtn');
  const s = await waitFor('the first level', showing('GameUI'));
  assert.strictEqual(s.game.level, 1);
  assert.strictEqual(s.player.guide, true);
  assert.strictEqual(await page.evaluate(() => window.mousePresses), 0, 'a touch also pressed the mouse');
});

test('a pair linked by touch leaves the board', async () => {
  step = 'pair';
  await sleep(1500);
  let s = await state();
  const before = tiles(s);
  assert.ok(s.game.canLink.length > 0, 'no linkable pair');
  const [[r1, c1], [r2, c2]] = s.game.canLink[0];
  await tapCell(r1, c1);
  await sleep(300);
  await tapCell(r2, c2);
  s = await waitFor('the pair to go', (x) => x.game && tiles(x) === before - 2, 10);
  assert.strictEqual(await page.evaluate(() => window.mousePresses), 0, 'a touch also pressed the mouse');
});

test('a reload keeps the record and the board', async () => {
  step = 'reload';
  // The board is stored once the removal has settled; then wait for its copy.
  const stored = await waitFor('the board to be stored', (x) => {
    const save = JSON.parse(x.prefs.USER_SAVE || '{}');
    return save.currentLevel && save.currentLevel.itemTypeList.filter((t) => t >= 0).length === tiles(x);
  });
  await page.evaluate(() => Module.pairlinkFlushed());
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.pairlink && window.pairlink.ready(), { timeout: 120000 });
  let s = await waitFor('the lobby', showing('MainUI'), 60);
  assert.strictEqual(s.prefs.USER_SAVE, stored.prefs.USER_SAVE, 'the record changed across the reload');
  assert.strictEqual(s.player.guide, true);
  await sleep(500);
  await tapObject('MainUI/PlayBtn');
  s = await waitFor('the stored level', showing('GameUI'));
  assert.ok(!s.forms.showing.includes('NoviceGuide'), 'the tutorial came back');
  assert.strictEqual(tiles(s), tiles(stored), 'the board is not the stored one');
});

test('the level played out by touch is won, and the stand-in video doubles its gold', async () => {
  step = 'win';
  await sleep(1000);
  let s = await state();
  const gold0 = s.player.gold;
  // Each pair the game itself offers (the bomb's first while one stands),
  // both of its tiles touched, until the board is empty.
  for (let left = tiles(s), removed = 0; left > 0; left = tiles(s)) {
    assert.ok(++removed < 200, 'the board never empties');
    s = await waitFor('a linkable pair', (x) => x.game && x.game.canLink.length > 0, 10);
    const bomb = s.game.bomb;
    const pair = (bomb && bomb.hasItem &&
                  s.game.canLink.find((p) => p.some(([r, c]) => r === bomb.row && c === bomb.col))) ||
                 s.game.canLink[0];
    for (const [r, c] of pair) {
      await tapCell(r, c);
      await sleep(150);
    }
    s = await waitFor('the pair to go', (x) => !x.game || x.game.win || tiles(x) === left - 2, 10);
    if (!s.game) break;
  }
  s = await waitFor('the win', showing('WinUI'), 10);
  const used = s.game.time - Math.trunc(s.game.clock.secondsLeft);
  const total = Math.trunc(s.game.score / 3) + Math.trunc(used / 6);
  assert.ok(total > 0, 'the win pays nothing: ' + JSON.stringify(s.game));
  assert.strictEqual(s.player.gold, gold0 + total, 'the win paid ' + (s.player.gold - gold0));
  assert.strictEqual(s.player.level, 2);
  await sleep(600);
  await tapObject('WinUI/AdBtn');
  s = await waitFor('the video asked for', (x) => x.native.includes('showRewardedVideo'), 5);
  assert.strictEqual(s.player.gold, gold0 + total, 'paid before the video was watched');
  // The stand-in plays its video, then pays the win's gold again.
  s = await waitFor('the video to pay', (x) => x.player.gold !== gold0 + total, 15);
  assert.strictEqual(s.player.gold, gold0 + 2 * total);
  s = await waitFor('the next level', (x) => showing('GameUI')(x) && x.game && x.game.level === 2, 5);
  assert.ok(!s.forms.showing.includes('WinUI'), 'the win form stayed');
});

test('a page that brings window.pairlinkNative is the native side', async () => {
  step = 'native';
  const other = await browser.newPage();
  await other.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  other.on('pageerror', (e) => problems.push(step + ': ' + e.message));
  await other.evaluateOnNewDocument(() => {
    window.nativeCalls = [];
    window.pairlinkNative = {
      ShowBanner() { window.nativeCalls.push('ShowBanner'); },
      getChannel() { window.nativeCalls.push('getChannel'); return 'web-test'; }
    };
  });
  await other.goto(base, { waitUntil: 'load' });
  await other.waitForFunction(() => window.pairlink && window.pairlink.ready(), { timeout: 120000 });
  await other.waitForFunction(() => window.nativeCalls.includes('ShowBanner'), { timeout: 30000 });
  const s = await other.evaluate(() => window.pairlink.command({ cmd: 'state' }));
  assert.deepStrictEqual(s.native, [], 'the desktop stand-in took requests: ' + JSON.stringify(s.native));
  await other.close();
});

test('after the first load the game starts offline', async () => {
  step = 'offline';
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.evaluate(() => Module.pairlinkFlushed());
  await new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); });
  server = null;
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.pairlink && window.pairlink.ready(), { timeout: 120000 });
  const s = await waitFor('the lobby', showing('MainUI'), 60);
  assert.strictEqual(s.player.guide, true, 'the record is gone offline');
});

test('the browser\'s back gesture is the back key, which ends the game as on the desktop', async () => {
  step = 'back';
  assert.strictEqual(await page.evaluate(() => document.getElementById('ended').hidden), true);
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
});

test('no console error', () => {
  assert.deepStrictEqual(problems, []);
});
