// The page as an installed app: installable in a normal profile, a whole
// game played with the server stopped after one visit, and an update (a new
// build on the server) taken for the next start without mixing the two.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import { launchBrowser, launchProfile } from './lib/browser.mjs';
import { homeToMenu } from './lib/flows.mjs';
import { GamePage, added, scene } from './lib/game.mjs';
import { host } from './lib/host.mjs';
import { serve } from './lib/server.mjs';
import { assertClean, desktop, root, webDir } from './lib/setup.mjs';

let browser;
const cleanup = [];
before(async () => { browser = await launchBrowser(); });
// Each test's tabs, servers and folders go with it.
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step().catch(() => {});
});
after(async () => { await browser?.close(); });
const scratch = (prefix) => {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  cleanup.push(async () => rmSync(dir, { recursive: true, force: true }));
  return dir;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The offline worker is in charge (installed, its files cached).
const workerReady = (game) => game.page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.state === 'activated'
  || new Promise((resolve) => r.active.addEventListener('statechange', () => r.active.state === 'activated' && resolve(true)))));
const cacheNames = (game) => game.page.evaluate(() => caches.keys());
const version = (game) => game.page.evaluate(() => quizzaroLoader.version);
// The hashed addresses a page fetched ("page.js?h=...").
const fetched = (game) => game.page.evaluate(() => performance.getEntriesByType('resource')
  .map((e) => new URL(e.name)).filter((u) => u.searchParams.has('h')).map((u) => u.pathname.slice(1) + u.search));
// Every file of a build folder as its offline worker lists it.
function buildOf(dir) {
  const line = readFileSync(join(dir, 'sw.js'), 'utf8').split('\n').find((l) => l.startsWith('const BUILD = '));
  return JSON.parse(line.slice('const BUILD = '.length, -1));
}

test('installable: the manifest, its icons and no installability errors in a normal profile', async () => {
  const site = await host(webDir);
  cleanup.push(() => site.stop());
  const context = await launchProfile(scratch('quizzaro-profile-'), desktop);
  cleanup.push(() => context.close());
  const page = context.pages()[0] ?? await context.newPage();
  await page.addInitScript({ path: join(root, 'tests/web/lib/probe.js') });
  const game = new GamePage(page);
  await game.goto(`${site.url}?trace`);
  assert.equal(await workerReady(game), true);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const { data } = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Quizzaro');
  assert.equal(manifest.short_name, 'Quizzaro');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  const icons = manifest.icons.map((i) => `${i.sizes} ${i.purpose}`);
  assert.deepEqual(icons.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
  // Each icon is a PNG of the size it claims.
  for (const icon of manifest.icons) {
    const png = readFileSync(join(webDir, icon.src));
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
  assertClean(game);
});

test('after one visit a whole game plays with the server stopped', async () => {
  const site = await host(webDir);
  cleanup.push(() => site.stop());
  const context = await browser.newContext(desktop);
  cleanup.push(() => context.close());
  const game = await GamePage.open(context, `${site.url}?trace`);
  assert.equal(await workerReady(game), true);
  await site.stop();

  await game.reload();
  await game.waitForLine(scene('MainScreen'));
  let q = await game.startGame();
  q = await game.answerRight(q);
  const verdict = await game.answer(q, (q.right + 1) % 4);
  assert.equal(verdict.text, 'wrong Ans');
  await game.waitForLine(added('WrongAns'), { from: verdict.index, timeout: 20000 });
  await sleep(3500);
  await homeToMenu(context, game, 'menu_offline');
  assertClean(game);
});

test('a host missing a file of the offline copy: said once, nothing left in the cache, and a later visit tries again', async () => {
  const dir = scratch('quizzaro-incomplete-');
  cpSync(webDir, dir, { recursive: true });
  unlinkSync(join(dir, 'icon-maskable-512.png'));
  const site = await host(dir);
  cleanup.push(() => site.stop());
  const context = await browser.newContext(desktop);
  cleanup.push(() => context.close());
  const game = await GamePage.open(context, `${site.url}?trace`);
  const said = /^page: offline play is not available here \(.*icon-maskable-512\.png: 404/;
  await game.waitForLine(said, { from: 0, timeout: 30000 });
  // The install is over (its worker gone), its partial cache deleted.
  const settled = Date.now() + 20000;
  for (;;) {
    const state = await game.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { workers: r ? [r.installing, r.waiting, r.active].filter(Boolean).length : 0, caches: await caches.keys() };
    });
    if (state.workers === 0 && state.caches.length === 0) break;
    assert.ok(Date.now() < settled, `the failed install left ${JSON.stringify(state)}`);
    await sleep(200);
  }
  await game.waitForLine(scene('MainScreen'), { from: 0 });
  assert.equal(game.lines.filter((l) => said.test(l.text)).length, 1, 'said more than once');
  // The host has the file again: the next visit makes the offline copy.
  site.use(webDir);
  await game.reload();
  assert.equal(await workerReady(game), true);
  assert.deepEqual(await cacheNames(game), [`quizzaro-${buildOf(webDir).version}`]);
  assertClean(game);
});

test('what the offline worker answers keeps the host\'s policy and nosniff: with the server stopped, a page of the same site cannot frame the game', async () => {
  const site = await host(webDir);
  cleanup.push(() => site.stop());
  const context = await browser.newContext(desktop);
  cleanup.push(() => context.close());
  const game = await GamePage.open(context, `${site.url}?trace`);
  assert.equal(await workerReady(game), true);
  await site.stop();

  // Everything now comes from the worker: the page (put in its cache by the
  // worker), a script of the page (the same) and the program (put there by
  // the loader on the first visit).
  const answers = new Map();
  game.page.on('response', (r) => {
    const name = new URL(r.url()).pathname.slice(1) || 'index.html';
    if (r.fromServiceWorker()) answers.set(name, r.headers());
  });
  await game.reload();
  await game.waitForLine(scene('MainScreen'));
  for (const name of ['index.html', 'page.js', 'quizzaro.wasm', 'quizzaro.js']) {
    const headers = answers.get(name);
    assert.ok(headers, `${name} did not come from the worker: ${[...answers.keys()]}`);
    assert.match(headers['content-security-policy'] ?? '', /frame-ancestors 'none'/, `${name}'s policy`);
    assert.equal(headers['x-content-type-options'], 'nosniff', `${name}'s nosniff`);
  }
  assert.equal(answers.get('quizzaro.wasm')['content-type'], 'application/wasm');

  // Another port of 127.0.0.1 is the same site: the worker answers its frame.
  const dir = scratch('quizzaro-framer-');
  writeFileSync(join(dir, 'frame.html'), `<!doctype html><iframe src="${site.url}"></iframe>`);
  const framer = await serve(dir);
  cleanup.push(() => framer.close());
  const page = await context.newPage();
  const refused = [];
  page.on('console', (m) => { if (/frame-ancestors/.test(m.text())) refused.push(m.text()); });
  await page.goto(`${framer.url}frame.html`, { waitUntil: 'load' });
  const frame = page.frames().find((f) => f !== page.mainFrame());
  assert.notEqual(frame?.url(), site.url, 'the game opened in a frame of another page');
  assert.ok(refused.length > 0, 'the browser did not refuse the frame');
  // (the refusal is the framing page's console error, not the game's)
  assertClean(game);
});

test('an update: the running page keeps its build, the next start is the new one, the old cache is deleted', async () => {
  // Build B: build A with two files changed, stamped again.
  const b = scratch('quizzaro-build-b-');
  cpSync(webDir, b, { recursive: true });
  appendFileSync(join(b, 'quizzaro.js'), '\n// another build\n');
  appendFileSync(join(b, 'page.css'), '/* another build */\n');
  execFileSync('python3', [join(root, 'tools/web/stamp.py'), b]);
  const A = buildOf(webDir), B = buildOf(b);
  assert.notEqual(A.version, B.version);
  const urls = (build) => new Set(build.files.map((f) => f.url));
  const ofBuild = (list, build) => list.every((u) => urls(build).has(u));

  const site = await host(webDir);
  cleanup.push(() => site.stop());
  const context = await browser.newContext(desktop);
  cleanup.push(() => context.close());
  const game = await GamePage.open(context, `${site.url}?trace`);
  await workerReady(game);
  await game.reload();
  assert.equal(await version(game), A.version);

  // The server now has build B; this start is still all build A, while B
  // installs beside it and takes over once this page runs.
  site.use(b);
  await game.reload();
  assert.equal(await version(game), A.version);
  const second = await fetched(game);
  assert.ok(second.length >= 7 && ofBuild(second, A), `a start of build A fetched ${second.join(', ')}`);
  // (While the game's page is open, this Chromium holds the first update
  // check after the worker's install until about a minute after the game's
  // latest start, however early the page asks; on a page of the same site
  // without the game it is answered at once. Why is not known.)
  const end = Date.now() + 120000;
  while ((await cacheNames(game)).join() !== `quizzaro-${B.version}`) {
    assert.ok(Date.now() < end, `the caches never became build B's alone: ${await cacheNames(game)}`);
    await sleep(500);
  }
  await game.waitForLine(scene('MainScreen'));

  // The next start is build B, all of it.
  await game.reload();
  assert.equal(await version(game), B.version);
  const third = await fetched(game);
  assert.ok(third.length >= 7 && ofBuild(third, B), `a start of build B fetched ${third.join(', ')}`);
  await game.waitForLine(scene('MainScreen'));
  assert.deepEqual(await cacheNames(game), [`quizzaro-${B.version}`]);
  assertClean(game);
});
