// Figures of the web build in the system's headless Chromium, each printed
// beside its target:
// - navigation to the first drawn frame, cold (an empty cache) and warm (a
//   reload), from a local server;
// - the total download of the page, raw and gzip;
// - the page's frame work on the main menu and during play;
// - the busiest play-screen frame drawn in the browser, against the native
//   software renderer's time for the same frame (bench/ draw benchmark);
// - the longest main-thread task from navigation to the first question with
//   the CPU slowed 4x, on a phone's landscape page (823 x 412), Play clicked
//   as soon as the menu is there, and how often the launch's progress moved;
// - the longest main-thread task from the press on the menu's switch to
//   Hindi until its package (fetched at the press) is in, taken up and its
//   images decoded, CPU 4x slower on the same page;
// - the download of an English start, and of both languages (that and
//   each language's package, fetched when it is in force);
// - Lighthouse's mobile run (bench/web's `npm ci`), upright (its default
//   screen, where the page shows the turn-your-phone notice) and in landscape
//   (823 x 412, the game): performance score, total blocking time and the
//   longest task, when it is installed.
//
// The page is served by tools/web/serve.py, as the README serves it (gzip,
// the policy, caching).
//
//   bash bench/web/run.sh [--runs N] [--lighthouse-runs N]   (builds what it measures, then this)
//   node bench/web/bench.mjs [...]   (with tests/web's `npm ci` done and the page in build/web)
// QUIZZARO_WEB_BENCH_DIR names the busiest-frame page's folder and
// QUIZZARO_NATIVE_BENCH the native benchmark program.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const lib = (name) => pathToFileURL(join(root, 'tests/web/lib', name)).href;
const { launchBrowser } = await import(lib('browser.mjs'));
const { GamePage, AT } = await import(lib('game.mjs'));
const { serve } = await import(lib('server.mjs'));

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf('--runs') + 1]) || 7;
const lighthouseRuns = Number(args[args.indexOf('--lighthouse-runs') + 1]) || 2;
// Lighthouse's own mobile screen turned on its side.
const LANDSCAPE = { mobile: true, width: 823, height: 412, deviceScaleFactor: 1.75, disabled: false };
const webDir = resolve(process.env.QUIZZARO_WEB_DIR || join(root, 'build/web'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

if (!existsSync(join(webDir, 'index.html'))) {
  console.error(`no web build in ${webDir}: build it first (see the README, "In a browser")`);
  process.exit(2);
}

// tools/web/serve.py on a free port.
async function servePy(folder) {
  const child = spawn('python3', [join(root, 'tools/web/serve.py'), '--port', '0', folder], { stdio: ['ignore', 'pipe', 'ignore'] });
  const [chunk] = await once(child.stdout, 'data');
  child.stdout.resume();
  return { url: `http://127.0.0.1:${/port (\d+)/.exec(String(chunk))[1]}/`, close: async () => { child.kill('SIGTERM'); } };
}

const server = await servePy(webDir);
const browser = await launchBrowser();
const rows = [];
const row = (figure, measured, target) => rows.push([figure, measured, target]);

try {
  // Cold: a new browser context each time, so nothing is cached.
  const cold = [];
  const fetched = new Map();
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width: 1136, height: 640 } });
    const page = await context.newPage();
    if (i === 0) {
      page.on('response', (r) => {
        const url = new URL(r.url());
        if (url.origin === new URL(server.url).origin) fetched.set(url.pathname, r.status());
      });
    }
    const game = new GamePage(page);
    await page.addInitScript({ path: join(root, 'tests/web/lib/probe.js') });
    await game.goto(`${server.url}?trace`);
    cold.push((await game.probe()).firstFrame);
    await context.close();
  }

  // Warm: reloads of one tab.
  const warm = [];
  const context = await browser.newContext({ viewport: { width: 1136, height: 640 } });
  const page = await context.newPage();
  await page.addInitScript({ path: join(root, 'tests/web/lib/probe.js') });
  const game = new GamePage(page);
  await game.goto(`${server.url}?trace`);
  await sleep(1000);
  for (let i = 0; i < runs; ++i) {
    await game.reload();
    warm.push((await game.probe()).firstFrame);
    await sleep(300);
  }
  row('navigation to the first drawn frame, cold (empty cache; median of ' + runs + ')',
    `${(median(cold) / 1000).toFixed(2)} s (${(Math.min(...cold) / 1000).toFixed(2)} to ${(Math.max(...cold) / 1000).toFixed(2)})`,
    'at most 1.0 s');
  // A phone's CPU: Chromium slowed 4x, as Lighthouse's mobile profile does,
  // from navigation to the first question (Play clicked once the menu is up;
  // the question known from the screen reader's live region: no trace, which
  // would add its console lines).
  const longest = [];
  const moves = [];
  const worst = [];
  for (let i = 0; i < Math.min(runs, 5); ++i) {
    const ctx = await browser.newContext({ viewport: { width: 823, height: 412 }, deviceScaleFactor: 1.75 });
    const p = await ctx.newPage();
    await p.addInitScript(() => {
      window.__longTasks = [];
      window.__launchMoves = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]);
      }).observe({ type: 'longtask', buffered: true });
      window.addEventListener('quizzaro-launch', () => { window.__launchMoves += 1; });
    });
    const cdp = await ctx.newCDPSession(p);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await p.goto(server.url);
    await p.waitForFunction(() => window.quizzaroReady && [...document.querySelectorAll('#access-buttons button')]
      .some((b) => b.dataset.name === 'Play'), null, { timeout: 60000, polling: 100 });
    await p.locator('#access-buttons button[data-name="Play"]').dispatchEvent('click');
    await p.waitForFunction(() => /Question 1\b/.test(document.getElementById('access-live').textContent), null,
      { timeout: 60000, polling: 100 });
    await sleep(500);
    const got = await p.evaluate(() => [window.__longTasks, window.__launchMoves]);
    const top = got[0].reduce((a, b) => (b[1] > a[1] ? b : a), [0, 0]);
    longest.push(top[1]);
    worst.push(`${top[1].toFixed(0)} ms at ${(top[0] / 1000).toFixed(1)} s`);
    moves.push(got[1]);
    await ctx.close();
  }
  row('the same, warm (a reload; median of ' + runs + ')',
    `${(median(warm) / 1000).toFixed(2)} s (${(Math.min(...warm) / 1000).toFixed(2)} to ${(Math.max(...warm) / 1000).toFixed(2)})`,
    'at most 0.3 s');
  row(`the longest main-thread task, navigation to the first question, CPU 4x slower, 823 x 412 (median of ${longest.length}; launch progress events)`,
    `${median(longest).toFixed(0)} ms (${worst.join(', ')}; ${median(moves)} events)`,
    'at most 100 ms');

  // The switch to Hindi on the same slowed phone: the press on the menu's
  // switch, the package fetched, unpacked and taken up by the scene, its
  // images decoded a few a frame.
  const switching = [];
  for (let i = 0; i < Math.min(runs, 5); ++i) {
    const ctx = await browser.newContext({ viewport: { width: 823, height: 412 }, deviceScaleFactor: 1.75 });
    const p = await ctx.newPage();
    await p.addInitScript(() => {
      window.__longTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]);
      }).observe({ type: 'longtask', buffered: true });
    });
    const cdp = await ctx.newCDPSession(p);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await p.goto(server.url);
    const switchButton = '#access-buttons button[data-name="हिन्दी में खेलें"]';
    await p.waitForSelector(switchButton, { state: 'attached', timeout: 60000 });
    await sleep(2000);
    const fetchedHindi = p.waitForResponse((r) => /quizzaro-hi\.data/.test(r.url()), { timeout: 60000 });
    const pressedAt = await p.evaluate(() => performance.now());
    await p.locator(switchButton).dispatchEvent('click');
    await (await fetchedHindi).finished();
    await p.waitForSelector('#access-buttons button[data-name="Play in English"]', { state: 'attached', timeout: 60000 });
    await sleep(3000);
    const tasks = await p.evaluate(() => window.__longTasks);
    switching.push(Math.max(0, ...tasks.filter(([start, d]) => start + d > pressedAt).map(([, d]) => d)));
    await ctx.close();
  }
  row(`the longest main-thread task from the press on the switch to Hindi until its package is in and taken up, CPU 4x slower, 823 x 412 (median of ${switching.length})`,
    `${median(switching).toFixed(0)} ms (${Math.min(...switching).toFixed(0)} to ${Math.max(...switching).toFixed(0)})`,
    'at most 200 ms');

  // The download: every file the first cold load fetched, as served.
  let raw = 0;
  let gz = 0;
  const files = [];
  for (const path of fetched.keys()) {
    const file = join(webDir, decodeURIComponent(path === '/' ? '/index.html' : path));
    if (!existsSync(file) || !statSync(file).isFile()) continue;
    const bytes = readFileSync(file);
    const g = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += g;
    files.push(`${path.slice(1) || 'index.html'} ${mb(bytes.length)} / ${mb(g)}`);
  }
  row(`download of an English start, raw / gzip (${files.length} files)`, `${mb(raw)} / ${mb(gz)}`, 'for comparison');
  // Both languages: that, and each language's package.
  for (const name of readdirSync(webDir).filter((n) => /^quizzaro-[a-z]+\.data$/.test(n))) {
    if (fetched.has('/' + name)) continue;
    const bytes = readFileSync(join(webDir, name));
    const g = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += g;
    files.push(`${name} ${mb(bytes.length)} / ${mb(g)}`);
  }
  row(`total download, both languages, raw / gzip (${files.length} files)`, `${mb(raw)} / ${mb(gz)}`, 'at most 2.5 MB gzip');

  // The page's own work per animation frame: on the menu, then in play.
  const framesBetween = async (from, to) => page.evaluate(([a, b]) => window.__quizzaroProbe.frames
    .filter(([start]) => start >= a && start < b).map(([, d]) => d), [from, to]);
  const now = () => page.evaluate(() => performance.now());
  await sleep(1500);
  let t0 = await now();
  await sleep(4000);
  const menu = await framesBetween(t0, await now());
  const interval = 4000 / Math.max(1, menu.length);
  row('page work per frame on the main menu: median / 99th percentile',
    `${median(menu).toFixed(2)} / ${quantile(menu, 0.99).toFixed(2)} ms (${(1000 / interval).toFixed(0)} frames a second)`,
    'well inside 16.7 ms');
  const q = await game.startGame();
  await sleep(Math.max(0, q.at + 6600 - Date.now()));
  t0 = await now();
  await game.click(AT.prizeButton);
  await sleep(3000);
  const play = await framesBetween(t0, await now());
  row('page work per frame in play, the prize list sliding in and out: median / 99th percentile',
    `${median(play).toFixed(2)} / ${quantile(play, 0.99).toFixed(2)} ms`, 'well inside 16.7 ms');
  await context.close();

  // The busiest frame, drawn and finished in the browser.
  let webBusy = null;
  const busyDir = process.env.QUIZZARO_WEB_BENCH_DIR || join(root, 'build/web-bench-build/web-bench');
  if (existsSync(join(busyDir, 'busy.html'))) {
    const busyServer = await serve(busyDir);
    const ctx = await browser.newContext({ viewport: { width: 1136, height: 640 } });
    const p = await ctx.newPage();
    p.on('console', (m) => { if (/busy-frame:/.test(m.text())) console.error(m.text()); });
    await p.goto(busyServer.url + 'busy.html');
    await p.waitForFunction(() => window.quizzaroBusyFrame, null, { timeout: 120000 });
    webBusy = await p.evaluate(() => window.quizzaroBusyFrame);
    await ctx.close();
    await busyServer.close();
  }
  const native = nativeBusyFrame();
  const ratio = webBusy && native ? ` (${(webBusy.median / native).toFixed(2)}x)` : '';
  row('the busiest play-screen frame (bench/BusyFrame), drawn and finished: headless Chromium / native software renderer',
    `${webBusy ? webBusy.median.toFixed(2) + ' ms' : 'not built'} / ${native ? native.toFixed(2) + ' ms' : 'not built'}${ratio}`,
    'for comparison');
  for (const [what, screen] of [['upright (412 x 823, the turn notice)', null], ['landscape (823 x 412)', LANDSCAPE]]) {
    const runsOf = [];
    for (let i = 0; i < lighthouseRuns; ++i) {
      const one = await lighthouseRun(server.url, screen);
      if (one) runsOf.push(one);
    }
    row(`Lighthouse, mobile (slow 4G, CPU 4x), ${what}: performance score / total blocking time / longest task` +
      (runsOf.length > 1 ? ` (${runsOf.length} runs)` : ''),
    runsOf.length ? runsOf.map((r) => `${r.score} / ${r.tbt.toFixed(0)} ms / ${r.longest.toFixed(0)} ms`).join('; ')
      : 'not installed (npm ci in bench/web)', 'at least 95 / at most 200 ms');
  }
} finally {
  await browser.close();
  await server.close();
}

const widths = [0, 1, 2].map((c) => Math.max(...rows.map((r) => r[c].length), ['figure', 'measured', 'target'][c].length));
const line = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
console.log(line(['figure', 'measured', 'target']));
console.log(line(widths.map((w) => '-'.repeat(w))));
for (const r of rows) console.log(line(r));

// Lighthouse's mobile run of the page in the system's Chromium (bench/web's
// own npm packages), on its default screen or on `screen`; null when it is
// not installed or fails.
async function lighthouseRun(url, screen) {
  const here = dirname(fileURLToPath(import.meta.url));
  const entry = join(here, 'node_modules/lighthouse/core/index.js');
  if (!existsSync(entry)) return null;
  const { chromiumPath } = await import(lib('browser.mjs'));
  const { default: lighthouse } = await import(pathToFileURL(entry).href);
  const { chromium } = await import(pathToFileURL(join(root, 'tests/web/node_modules/playwright-core/index.mjs')).href);
  const port = 9300 + Math.floor(Math.random() * 500);
  const chrome = await chromium.launch({ executablePath: chromiumPath(), headless: true,
    args: [`--remote-debugging-port=${port}`, '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'] });
  try {
    const flags = { port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] };
    if (screen) flags.screenEmulation = screen;
    const result = await lighthouse(url, flags);
    const lhr = result?.lhr;
    if (!lhr) return null;
    const tasks = lhr.audits['long-tasks']?.details?.items ?? [];
    return { score: Math.round((lhr.categories.performance.score ?? 0) * 100),
      tbt: lhr.audits['total-blocking-time'].numericValue, longest: Math.max(0, ...tasks.map((t) => t.duration)) };
  } catch (e) {
    console.error(`lighthouse: ${e.message}`);
    return null;
  } finally {
    await chrome.close();
  }
}

// The native software renderer's time for the busiest frame (median of the
// draw benchmark's repetitions), when the native benchmark is built.
function nativeBusyFrame() {
  const program = process.env.QUIZZARO_NATIVE_BENCH || join(root, 'build/release/bench/quizzaro_bench');
  if (!existsSync(program)) return null;
  try {
    const out = execFileSync(program, ['--benchmark_filter=BM_DrawBusiestFrame_Engine', '--benchmark_color=false'],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 });
    const m = /BM_DrawBusiestFrame_Engine\S*_median\s+([\d.]+)\s+(ns|us|ms|s)\b/.exec(out.replace(/\x1b\[[0-9;]*m/g, ''));
    if (!m) return null;
    return Number(m[1]) * { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 }[m[2]];
  } catch {
    return null;
  }
}
