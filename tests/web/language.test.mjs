// What only Hindi needs (its font and the Hindi twins of the worded images)
// comes in a package of its own, quizzaro-hi.data: an English start never
// asks for it; the switch to Hindi does, and the menu then shows its Hindi
// badge; a browser in Hindi gets it with the rest before the first frame; a
// package that fails to arrive at the switch is said over the game, which
// goes on and plays in English, and switching again fetches it again; at
// the start it fails as any other file of the game does.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';

import { mirrorButton, pressButton } from './lib/access.mjs';
import { launchBrowser } from './lib/browser.mjs';
import { expectMenu, sleep } from './lib/flows.mjs';
import { GamePage, scene } from './lib/game.mjs';
import { host } from './lib/host.mjs';
import { assertClean, desktop, webDir } from './lib/setup.mjs';

const PACKAGE = 'quizzaro-hi.data';
// The LIVE badge of the menu, on the 8-pixel blocks' grid (design pixels from the top left).
const BADGE = [296, 344, 216, 64];

let browser, site;
const contexts = [];
before(async () => {
  browser = await launchBrowser();
  site = await host(webDir);
});
afterEach(async () => {
  for (const c of contexts.splice(0)) await c.close().catch(() => {});
});
after(async () => {
  await browser?.close();
  await site?.stop();
});

// A tab whose own requests for the package (not the offline worker's) are
// noted with the time, and whether the first frame was drawn then.
async function open(options = {}, { firstFrame = true } = {}) {
  const context = await browser.newContext({ ...desktop, ...options });
  contexts.push(context);
  const page = await context.newPage();
  const game = new GamePage(page);
  const asked = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname.endsWith('/' + PACKAGE)) asked.push({ at: Date.now(), drawn: game.drawnAt != null });
  });
  await page.addInitScript({ path: new URL('./lib/probe.js', import.meta.url).pathname });
  await game.goto(`${site.url}?trace`, { firstFrame: false });
  if (firstFrame) {
    await game.waitForFirstFrame();
    game.drawnAt = Date.now();
  }
  return { context, game, asked };
}

const languageSet = (code) => (ev) => ev?.ev === 'setting' && ev.key === 'Language' && ev.value === code;
const assetReports = (game) => game.lines.filter((l) => /quizzaro: asset/.test(l.text)).map((l) => l.text);

test('an English start never asks for the Hindi package; the switch does, and the Hindi menu shows its own badge once it is in', async () => {
  const { context, game, asked } = await open();
  await expectMenu(context, game, 'english_menu');
  await sleep(1000);
  assert.deepEqual(asked, [], 'the English page asked for the Hindi package');

  await pressButton(game, 'हिन्दी में खेलें', languageSet('hi'));
  await expectMenu(context, game, 'hindi_menu', { reference: 'main_menu_hi', region: BADGE });
  assert.equal(asked.length, 1, 'the package was asked for once');
  assert.deepEqual(assetReports(game), [], 'the game reported assets missing meanwhile');
  // Its play screen in Hindi (the quit button is a Hindi twin too).
  await pressButton(game, 'खेलें', scene('LoadingScreen'));
  await game.waitForLine(scene('Playarea'), { timeout: 20000 });
  assert.deepEqual(assetReports(game), []);
  assertClean(game);
});

test('a browser in Hindi gets the Hindi package with the rest, before the game launches', async () => {
  const { context, game, asked } = await open({ locale: 'hi-IN' });
  assert.equal(asked.length, 1);
  const ready = game.find(/^page: ready$/, 0);
  assert.ok(ready && asked[0].at <= ready.at, 'the package was asked for only once the game had launched');
  await expectMenu(context, game, 'hindi_start', { reference: 'main_menu_hi', region: BADGE });
  assert.deepEqual(assetReports(game), []);
  assertClean(game);
});

// What the page says, in Hindi (it speaks the game's language, Hindi by then).
const FAULTS = {
  missing: /\(quizzaro-hi\.data: 404 Not Found\)/,
  damaged: /\(quizzaro-hi\.data इस संस्करण की नहीं है\)/,
  cut: /\(quizzaro-hi\.data: [\d,]+ में से [\d,]+ बाइट\)/,
};
for (const [fault, message] of Object.entries(FAULTS)) {
  test(`the Hindi package ${fault} at the switch: the page says so, the game goes on in English, and switching again fetches it`, async () => {
    // (no offline worker, which would fetch the package first and meet the fault)
    const { context, game, asked } = await open({ serviceWorkers: 'block' });
    await sleep(1500);
    site.fault(PACKAGE, fault);
    const from = game.lines.length;
    await pressButton(game, 'हिन्दी में खेलें', languageSet('hi'));
    const said = await game.waitForLine(/^page: the hi package could not be loaded: /, { from, timeout: 15000 });
    assert.match(said.text, message);
    const notice = game.page.locator('#back-notice');
    await notice.waitFor({ state: 'visible', timeout: 5000 });
    assert.match(await notice.innerText(), /^हिन्दी संस्करण लोड नहीं हो सका: /);

    await pressButton(game, 'Play in English', languageSet('en'));
    await expectMenu(context, game, `after_${fault}`);
    await pressButton(game, 'हिन्दी में खेलें', languageSet('hi'));
    await expectMenu(context, game, `again_after_${fault}`, { reference: 'main_menu_hi', region: BADGE });
    assert.equal(asked.length, 2, 'the package was not asked for again');
    // (the browser's own report of the request that failed aside)
    assert.deepEqual(game.problems().filter((p) => !/Failed to load resource/.test(p)), []);
  });
}

test('the Hindi package missing at a start in Hindi: the splash says so, as for any file of the game, and "Try again" starts the game', async () => {
  site.fault(PACKAGE, 'missing');
  const { game } = await open({ locale: 'hi-IN' }, { firstFrame: false });
  const error = game.page.locator('#splash-error');
  await error.waitFor({ state: 'visible', timeout: 20000 });
  assert.match(await error.innerText(), new RegExp(`\\(${PACKAGE.replace('.', '\\.')}: 404 Not Found\\)`));
  const unexpected = game.problems().filter((p) => !/page: the game could not start: |Failed to load resource/.test(p));
  assert.deepEqual(unexpected, []);
  game.errors.length = 0;
  game.mark = game.lines.length;
  await Promise.all([game.page.waitForEvent('load'), game.page.locator('#splash-retry').click()]);
  await game.waitForFirstFrame();
  await mirrorButton(game, 'Play in English').waitFor({ state: 'attached', timeout: 15000 });
  assert.deepEqual(assetReports(game), []);
  assertClean(game);
});
