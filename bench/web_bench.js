// The browser build's yardsticks, printed as one JSON object: what the first
// load transfers (each file of build-web/ gzip-compressed, as a server that
// compresses sends it), the time from opening the page to the lobby, and the
// page's main-thread work while the lobby stands idle (Chromium's own
// TaskDuration, as a share of one core). Debian's headless Chromium at the
// browser tests' phone viewport.
//
//   node bench/web_bench.js [BUILD_WEB_DIR] [IDLE_SECONDS]
// (run from tests/web/ or with NODE_PATH pointing at its node_modules)
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  puppeteer = require(path.join(__dirname, '../tests/web/node_modules/puppeteer-core'));
}

const ROOT = path.resolve(process.argv[2] || path.join(__dirname, '../build-web'));
const IDLE = Number(process.argv[3] || 10);
const FIRST_LOAD = ['index.html', 'page.js', 'page.css', 'pairlink.js', 'pairlink.wasm', 'pairlink.data'];

function sizes() {
  const files = {};
  let raw = 0, gz = 0;
  for (const name of FIRST_LOAD) {
    const data = fs.readFileSync(path.join(ROOT, name));
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    files[name] = { bytes: data.length, gzip: packed };
    raw += data.length;
    gz += packed;
  }
  return { files, bytes: raw, gzip: gz };
}

(async () => {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(ROOT, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(ROOT) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      return res.end();
    }
    const type = { '.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html' }[path.extname(file)];
    res.writeHead(200, type ? { 'Content-Type': type } : {});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await puppeteer.launch({
    executablePath: process.env.PAIRLINK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'pairlink-bench-')),
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const start = Date.now();
  await page.goto('http://127.0.0.1:' + server.address().port + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => {
    if (!(window.pairlink && window.pairlink.ready())) return false;
    const s = window.pairlink.command({ cmd: 'state' });
    return s.forms && s.forms.showing.includes('MainUI');
  }, { timeout: 120000, polling: 50 });
  const toLobby = (Date.now() - start) / 1000;
  await new Promise((resolve) => setTimeout(resolve, 3000));  // the lobby's opening animations
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable');
  const task = async () => (await client.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const t0 = await task(), w0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, IDLE * 1000));
  const idleCpu = (100 * (await task() - t0)) / ((Date.now() - w0) / 1000);
  await browser.close();
  server.close();
  console.log(JSON.stringify({ firstLoad: sizes(), secondsToLobby: toLobby, idleMainThreadPercent: Number(idleCpu.toFixed(2)) }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
