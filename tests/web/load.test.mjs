// The page while it loads: the splash and its progress on a slow network,
// every way a file can fail to arrive giving its message and a working
// "Try again", the trace kept off the console without "?trace", and the
// page under the headers tools/web/serve.py sends.
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { appendFileSync, cpSync, mkdtempSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import { launchBrowser } from './lib/browser.mjs';
import { GamePage, scene } from './lib/game.mjs';
import { host } from './lib/host.mjs';
import { assertClean, desktop, root, webDir } from './lib/setup.mjs';

let browser, site;
const contexts = [];
before(async () => {
  browser = await launchBrowser();
  site = await host(webDir);
});
// Each test's tabs close with it (a tab left open is a game still drawing).
afterEach(async () => {
  for (const c of contexts.splice(0)) await c.close().catch(() => {});
});
after(async () => {
  await browser?.close();
  await site?.stop();
});
const newContext = async () => {
  const context = await browser.newContext(desktop);
  contexts.push(context);
  return context;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('on a slow network the splash shows at once and fills up, its text saying the bar\'s percentage; every file is asked for at once; the game takes its place at its first frame', async () => {
  const context = await newContext();
  const page = await context.newPage();
  // What the splash shows, sampled by the page itself from its first moment.
  await page.addInitScript(() => {
    const samples = [];
    Object.defineProperty(window, '__splash', { value: samples });
    const sample = () => {
      const splash = document.getElementById('splash');
      if (splash) {
        const bar = document.getElementById('splash-progress');
        samples.push({ t: performance.now(), shown: getComputedStyle(splash).display !== 'none',
          text: splash.innerText, value: bar.value, drawn: window.__quizzaroProbe?.firstFrame != null });
      }
      if (!window.__quizzaroProbe?.firstFrame) setTimeout(sample, 40);
    };
    // Every value the progress bar takes, as it takes it.
    const values = [];
    Object.defineProperty(window, '__progress', { value: values });
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('splash-progress');
      new MutationObserver(() => values.push({ value: bar.value, drawn: window.__quizzaroProbe?.firstFrame != null }))
        .observe(bar, { attributes: true, attributeFilter: ['value'] });
      sample();
    });
  });
  const game = new GamePage(page);
  await page.addInitScript({ path: join(root, 'tests/web/lib/probe.js') });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // A phone's slow network: 2 s of latency (500 KiB/s, so that the gzip
  // download takes about 6 s more).
  const LATENCY = 2000;
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: LATENCY, downloadThroughput: 500 * 1024, uploadThroughput: 100 * 1024 });
  const from = site.requests.length;
  await game.goto(`${site.url}?trace`, { firstFrame: false });
  await game.waitForFirstFrame(60000);
  await sleep(200);
  const { samples, progress, wasmEnd, dataEnd } = await page.evaluate(() => {
    const end = (name) => performance.getEntriesByType('resource').find((e) => e.name.includes(name))?.responseEnd;
    return { samples: window.__splash, progress: window.__progress, wasmEnd: end('quizzaro.wasm'), dataEnd: end('quizzaro.data') };
  });
  assert.ok(samples.length > 0, 'the splash was never seen');
  const first = samples[0];
  assert.ok(first.shown && /Quizzaro/.test(first.text) && /Loading/.test(first.text),
    `the first thing on the page is not the splash: ${JSON.stringify(first)}`);
  assert.ok(first.t < Math.min(wasmEnd, dataEnd) - 1000, `the splash came only with the large files (at ${first.t} ms, they at ${wasmEnd}, ${dataEnd} ms)`);
  assert.ok(samples.filter((s) => !s.drawn).every((s) => s.shown), 'the splash went before the game drew');
  const values = progress.filter((p) => !p.drawn).map((p) => p.value);
  assert.deepEqual(values, [...values].sort((a, b) => a - b), 'the progress went back');
  assert.ok(new Set(values.filter((v) => v > 0 && v < 100)).size >= 5, `the progress hardly moved: ${[...new Set(values)]}`);
  assert.equal(values.at(-1), 100, 'the progress did not reach 100 % before the game drew');
  // The text says what the bar shows.
  const said = samples.filter((s) => !s.drawn).map((s) => [/(?:Loading|Starting) (\d+) %/.exec(s.text)?.[1], s.value]);
  const wrong = said.filter(([n, v]) => n !== undefined && Number(n) !== v);
  assert.deepEqual(wrong.slice(0, 5), [], `the text's percentage is not the bar's (text, bar)`);
  assert.ok(said.filter(([n]) => n !== undefined).length >= 5, 'the text hardly said a percentage');
  // The page's scripts are asked for together, not one after another (each
  // would cost a round trip of 2 s), and the runtime's files as soon as the
  // first of them has run (the splash painted): one round trip later, each once.
  const asked = site.requests.slice(from);
  const at = (name) => asked.filter((r) => r.name === name).map((r) => r.at);
  const scripts = ['splash.js', 'page.js', 'access.js', 'loader.js'].map((n) => at(n)[0]);
  const runtime = ['quizzaro.wasm', 'quizzaro.data', 'quizzaro.js'].map((n) => at(n)[0]);
  assert.ok(scripts.every(Number.isFinite) && runtime.every(Number.isFinite), `not every file was asked for: ${JSON.stringify(asked)}`);
  const start = Math.min(...scripts);
  const timeline = asked.map((r) => `${r.name} +${r.at - asked[0].at}`).join(', ');
  assert.ok(Math.max(...scripts) - start < LATENCY / 2, `the scripts were asked for one after another: ${timeline}`);
  assert.ok(Math.max(...runtime) - start < LATENCY * 1.5, `the runtime's files were asked for late: ${timeline}`);
  for (const name of ['quizzaro.wasm', 'quizzaro.data']) assert.equal(at(name).length, 1, `${name} was fetched ${at(name).length} times`);
  assert.equal(await page.locator('#splash').isVisible(), false, 'the splash stayed over the game');
  await game.waitForLine(scene('MainScreen'), { from: 0 });
  assertClean(game);
});

// A build whose program is not WebAssembly at all, stamped as its own.
function brokenBuild() {
  const dir = mkdtempSync(join(tmpdir(), 'quizzaro-broken-'));
  cpSync(webDir, dir, { recursive: true });
  writeFileSync(join(dir, 'quizzaro.wasm'), Buffer.from('\0asm\x01\0\0\0 this is not a module'));
  const stamp = spawn('python3', [join(root, 'tools/web/stamp.py'), dir], { stdio: 'ignore' });
  return once(stamp, 'exit').then(([code]) => {
    assert.equal(code, 0, 'stamp.py failed');
    return dir;
  });
}

test('a file that fails to arrive: the splash says what failed, and "Try again" starts the game', async (t) => {
  const cases = [
    ['quizzaro.data', 'missing', /missing on the server \(quizzaro\.data: 404 Not Found\)/],
    ['quizzaro.wasm', 'cut', /arrived incomplete \(quizzaro\.wasm: [\d,]+ of [\d,]+ bytes\)/],
    ['quizzaro.data', 'damaged', /arrived damaged \(quizzaro\.data is not the one of this version\)/],
    ['quizzaro.js', 'damaged', /arrived damaged \(quizzaro\.js is not the one of this version\)/],
    ['quizzaro.wasm', 'type', /quizzaro\.wasm as "text\/plain", not "application\/wasm"/],
    ['quizzaro.data', 'drop', /connection was lost/],
    ['quizzaro.wasm', 'stall', /nothing arrived for 15 seconds/],
    ['quizzaro.wasm', 'compile', /could not run the game's program \(.+\)/],
  ];
  let broken = null;
  try {
    for (const [file, kind, message] of cases) {
      await t.test(`${file}: ${kind}`, async () => {
        const context = await newContext();
        if (kind === 'compile') {
          broken = await brokenBuild();
          site.use(broken);
        } else {
          site.fault(file, kind);
        }
        const game = await GamePage.open(context, `${site.url}?trace`, { firstFrame: false });
        const error = game.page.locator('#splash-error');
        await error.waitFor({ state: 'visible', timeout: 30000 });
        assert.match(await error.innerText(), message);
        const retry = game.page.getByRole('button', { name: 'Try again' });
        assert.ok(await retry.isVisible(), 'no "Try again"');
        assert.equal(await game.page.evaluate(() => document.activeElement?.id), 'splash-retry');
        // The failure is the page's one error line (and the browser's own
        // report of a failed request).
        const unexpected = game.problems().filter((p) => !/page: the game could not start: |Failed to load resource/.test(p));
        assert.deepEqual(unexpected, []);
        assert.equal(await game.page.locator('#canvas').evaluate((c) => c.width <= 300), true, 'the game started anyway');
        site.use(webDir);
        game.errors.length = 0;
        game.mark = game.lines.length;
        await Promise.all([game.page.waitForEvent('load'), retry.click()]);
        await game.waitForFirstFrame();
        await game.waitForLine(scene('MainScreen'));
        assert.equal(await game.page.locator('#splash').isVisible(), false);
        // The browser keeps no damaged copy: the next start is a normal one.
        await game.reload();
        await game.waitForLine(scene('MainScreen'));
        assertClean(game);
        await context.close();
      });
    }
  } finally {
    site.use(webDir);
    if (broken) rmSync(broken, { recursive: true, force: true });
  }
});

// A copy of the build, changed by `change(dir)`; stamped again after it when
// `restamp` (a build of its own), else left as a deploy half uploaded leaves it.
function variant(change, { restamp = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'quizzaro-variant-'));
  cpSync(webDir, dir, { recursive: true });
  change(dir);
  if (restamp) execFileSync('python3', [join(root, 'tools/web/stamp.py'), dir]);
  return dir;
}

test('one of the page\'s own files does not run: the failure view comes within seconds, and "Try again" starts the game', async (t) => {
  const older = (name) => (dir) => appendFileSync(join(dir, name), '\n/* an older copy */\n');
  const cases = [
    // index.html of a newer build beside an older file: the browser's integrity check blocks it.
    ['an older loader.js', older('loader.js'), {}, /arrived damaged \(loader\.js is not the one of this version\)/],
    ['an older page.js', older('page.js'), {}, /arrived damaged \(page\.js is not the one of this version\)/],
    ['an older access.js', older('access.js'), {}, /arrived damaged \(access\.js is not the one of this version\)/],
    ['an older page.css', older('page.css'), {}, /arrived damaged \(page\.css is not the one of this version\)/],
    ['page.js missing', (dir) => unlinkSync(join(dir, 'page.js')), {}, /missing on the server \(page\.js: 404 Not Found\)/],
    ['loader.css missing', (dir) => unlinkSync(join(dir, 'loader.css')), {}, /missing on the server \(loader\.css: 404 Not Found\)/],
    ['page.js throws as it starts', (dir) => writeFileSync(join(dir, 'page.js'), 'throw new Error("broken page");\n'),
      { restamp: true }, /stopped while starting/],
  ];
  const made = [];
  try {
    for (const [what, change, options, message] of cases) {
      await t.test(what, async () => {
        const dir = variant(change, options);
        made.push(dir);
        site.use(dir);
        const context = await newContext();
        const started = Date.now();
        const game = await GamePage.open(context, `${site.url}?trace`, { firstFrame: false });
        const error = game.page.locator('#splash-error');
        await error.waitFor({ state: 'visible', timeout: 5000 });
        assert.ok(Date.now() - started < 5000, `the failure view came only after ${Date.now() - started} ms`);
        assert.match(await error.innerText(), message);
        assert.equal(await game.page.evaluate(() => document.activeElement?.id), 'splash-retry');
        assert.equal(await game.page.locator('#splash-progress').isVisible(), false, 'the bar stayed beside the message');
        assert.equal(await game.page.locator('#splash-stuck').isVisible(), false, 'the message for a page without scripts');
        // The page's one error line, the browser's report of the refused file
        // and, for a script that threw, its exception.
        const unexpected = game.problems().filter((p) => !/page: the game could not start: |Failed to load resource|valid digest in the 'integrity' attribute|uncaught: Error: broken page/.test(p));
        assert.deepEqual(unexpected, []);
        site.use(webDir);
        game.errors.length = 0;
        game.mark = game.lines.length;
        await Promise.all([game.page.waitForEvent('load'), game.page.getByRole('button', { name: 'Try again' }).click()]);
        await game.waitForFirstFrame();
        await game.waitForLine(scene('MainScreen'));
        assertClean(game);
      });
    }
  } finally {
    site.use(webDir);
    for (const dir of made) rmSync(dir, { recursive: true, force: true });
  }
});

test('the page\'s first script itself does not run: its style sheet says so after a while, with a link that loads the page again', async () => {
  const dir = variant((d) => appendFileSync(join(d, 'splash.js'), '\n/* an older copy */\n'));
  try {
    site.use(dir);
    const context = await newContext();
    const game = await GamePage.open(context, `${site.url}?trace`, { firstFrame: false });
    const stuck = game.page.locator('#splash-stuck');
    await stuck.waitFor({ state: 'visible', timeout: 20000 });
    assert.match(await stuck.innerText(), /could not start: a file of the page did not run\. Try again/);
    site.use(webDir);
    game.errors.length = 0;
    game.mark = game.lines.length;
    await Promise.all([game.page.waitForEvent('load'), game.page.getByRole('link', { name: 'Try again' }).click()]);
    await game.waitForFirstFrame();
    await game.waitForLine(scene('MainScreen'));
    assert.equal(await stuck.isVisible(), false);
    assertClean(game);
  } finally {
    site.use(webDir);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('without "?trace" the console has no trace and no debug line; the page\'s own lines stay', async () => {
  const context = await newContext();
  const game = await GamePage.open(context, site.url);
  await game.waitForLine(/^page: ready$/, { from: 0 });
  await sleep(2500);
  const leaked = game.lines.filter((l) => l.ev || /Ans is|Final ANs|Day =>/.test(l.text)).map((l) => l.text);
  assert.deepEqual(leaked, [], 'the trace reached the console without "?trace"');
  assertClean(game);
});

test('the page describes itself for search engines and link previews', async () => {
  const context = await newContext();
  const page = await context.newPage();
  await page.goto(site.url, { waitUntil: 'domcontentloaded' });
  const description = await page.locator('head meta[name="description"]').getAttribute('content', { timeout: 2000 }).catch(() => null);
  assert.ok(description && description.length >= 50 && description.length <= 160,
    `no description of a search result's length (50 to 160 characters): ${JSON.stringify(description)}`);
  assert.match(description, /quiz/i);
});

test('where the browser allows no offline worker the game still plays online', async () => {
  const context = await browser.newContext({ ...desktop, serviceWorkers: 'block' });
  contexts.push(context);
  const game = await GamePage.open(context, `${site.url}?trace`);
  await game.waitForLine(/^page: offline play is not available/, { from: 0 });
  await game.startGame();
  assertClean(game);
});

test('tools/web/serve.py sends the page with its policy, nosniff, gzip and caching, and the page runs under them', async () => {
  const server = spawn('python3', [join(root, 'tools/web/serve.py'), '--port', '0', webDir], { stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    const [chunk] = await once(server.stdout, 'data');
    const url = `http://127.0.0.1:${/port (\d+)/.exec(String(chunk))[1]}/`;
    const head = async (path) => (await fetch(url + path, { headers: { 'Accept-Encoding': 'gzip' } })).headers;
    const index = await head('');
    assert.match(index.get('content-security-policy'), /script-src 'self' 'wasm-unsafe-eval'/);
    assert.equal(index.get('x-content-type-options'), 'nosniff');
    assert.equal(index.get('cache-control'), 'no-cache');
    assert.equal((await head('sw.js')).get('cache-control'), 'no-cache');
    const context = await newContext();
    const page = await context.newPage();
    await page.addInitScript(() => {
      const seen = [];
      Object.defineProperty(window, '__violations', { value: seen });
      document.addEventListener('securitypolicyviolation', (e) => seen.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await page.addInitScript({ path: join(root, 'tests/web/lib/probe.js') });
    const game = new GamePage(page);
    await game.goto(`${url}?trace`);
    await game.waitForLine(scene('MainScreen'), { from: 0 });
    const wasm = await game.page.evaluate(() => performance.getEntriesByType('resource').find((e) => e.name.includes('quizzaro.wasm')).name);
    const wasmHead = await head(wasm.slice(url.length));
    assert.equal(wasmHead.get('content-type'), 'application/wasm');
    assert.equal(wasmHead.get('content-encoding'), 'gzip');
    assert.match(wasmHead.get('cache-control'), /immutable/);
    assert.deepEqual(await game.page.evaluate(() => window.__violations), [], 'the page broke its own policy');
    assertClean(game);
  } finally {
    server.kill('SIGTERM');
  }
});

test('tools/web/serve.py left running: odd addresses, headers on every answer, encodings, reads, memory (tests/web/serve_test.py)', async () => {
  const run = await new Promise((resolve) => {
    execFile('python3', [join(root, 'tests/web/serve_test.py')], { timeout: 120000 }, (error, stdout, stderr) => resolve({ error, stderr }));
  });
  assert.equal(run.error, null, run.stderr);
});
