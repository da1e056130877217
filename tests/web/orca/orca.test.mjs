// The page as a blind player meets it with Orca: started by run.sh, which
// gives Orca, speech-dispatcher and a desktop of their own, this opens the
// game in Chromium and plays by keys typed on the desktop (xdotool), as the
// player would, listening to what Orca says (speech-dispatcher's record).
// Tab from the page's start reaches the game's buttons and Orca lets the
// game's keys through by itself; Orca says the question and its options,
// the 50:50, the option locked in, the verdict and each screen's arrival,
// and never a word for buttons that come and go.
//
// The page is driven by keys only; Chromium's debugging port serves to read
// the game's trace (which option is right) and to say what the page showed
// when something was not heard.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { chromium } from 'playwright-core';

import { LETTERS, bankRow, optionName } from '../lib/access.mjs';
import { chromiumPath } from '../lib/browser.mjs';
import { sleep } from '../lib/flows.mjs';
import { GamePage, scene } from '../lib/game.mjs';
import { serve } from '../lib/server.mjs';
import { webDir } from '../lib/setup.mjs';

const run = promisify(execFile);
const speechFile = process.env.ORCA_SPEECH;
const tmp = process.env.ORCA_TMP;
// On two busy cores the page's first frame can take 20 s and more.
const LOAD_TIMEOUT = 90000;
const SAY_TIMEOUT = 30000;

// What Orca said, as speech-dispatcher's output module wrote it down: a
// line for each text (it splits long ones at their full stops).
class Speech {
  lines() {
    return readFileSync(speechFile, 'utf8').split('\n').filter((l) => l.trim() !== '').map((l) => l.trim());
  }
  mark() { return this.lines().length; }
  // The lines from `from` on, as one text.
  since(from) { return this.lines().slice(from).join(' ').replace(/\s+/g, ' '); }
  // Waits until what was said since `from` holds all of `texts` (strings
  // or expressions); returns it.
  async hear(texts, from, what, { timeout = SAY_TIMEOUT, page = null } = {}) {
    const want = [texts].flat();
    const end = Date.now() + timeout;
    for (;;) {
      const said = this.since(from);
      const missing = want.filter((t) => (t instanceof RegExp ? !t.test(said) : !said.includes(t)));
      if (missing.length === 0) return said;
      if (Date.now() > end) {
        throw new Error(`Orca did not say ${what} within ${timeout / 1000} s: missing ` +
          `${missing.map((t) => JSON.stringify(String(t))).join(', ')}; it said:\n  ` +
          `${this.lines().slice(from).join('\n  ') || '(nothing)'}${page ? `\n${await page()}` : ''}`);
      }
      await sleep(100);
    }
  }
}

// A key as the player types it, on the desktop's keyboard.
const key = (name) => run('xdotool', ['key', '--clearmodifiers', name], { env: process.env });

let server = null;
let browser = null;
let cdp = null;

before(async () => {
  assert.ok(speechFile && tmp, 'run this through tests/web/orca/run.sh');
  assert.ok(existsSync(join(webDir, 'index.html')), `no web build in ${webDir}: build it first (bash tools/web/build.sh)`);
  server = await serve(webDir);
  const profile = join(tmp, 'chromium');
  mkdirSync(profile, { recursive: true });
  // Chromium as a player starts it, with its accessibility left to find
  // Orca on the desktop's bus; the debugging port is only read.
  browser = spawn(chromiumPath(), [
    '--no-sandbox', `--user-data-dir=${profile}`, '--no-first-run', '--password-store=basic', '--ozone-platform=x11',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-position=0,0', '--window-size=1280,800',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--remote-debugging-port=0', `${server.url}?trace`,
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  browser.stderr.on('data', () => {});
  const portFile = join(profile, 'DevToolsActivePort');
  const end = Date.now() + 30000;
  while (!existsSync(portFile) || readFileSync(portFile, 'utf8').split('\n').length < 2) {
    assert.ok(Date.now() < end, 'Chromium did not open its debugging port within 30 s');
    assert.equal(browser.exitCode, null, `Chromium ended (exit ${browser.exitCode})`);
    await sleep(100);
  }
  cdp = await chromium.connectOverCDP(`http://127.0.0.1:${readFileSync(portFile, 'utf8').split('\n')[0].trim()}`);
});

after(async () => {
  await cdp?.close().catch(() => {});
  if (browser && browser.exitCode === null) {
    browser.kill('SIGTERM');
    const end = Date.now() + 10000;
    while (browser.exitCode === null && browser.signalCode === null && Date.now() < end) await sleep(100);
    if (browser.exitCode === null && browser.signalCode === null) browser.kill('SIGKILL');
  }
  await server?.close();
});

test('with Orca: Tab reaches the buttons in focus mode; the question, its options, the 50:50, the verdicts and each screen are said; buttons come and go silently', async () => {
  const speech = new Speech();
  const start = speech.mark();
  // The page that Chromium opened, and its console from now on.
  let page = null;
  for (const end = Date.now() + 30000; !page; await sleep(100)) {
    page = cdp.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith(server.url)) ?? null;
    assert.ok(page || Date.now() < end, 'Chromium never showed the page');
  }
  const game = new GamePage(page);
  const state = async () => {
    const s = await page.evaluate(() => ({
      focus: document.activeElement?.dataset?.name ?? document.activeElement?.tagName,
      buttons: [...document.querySelectorAll('#access-buttons button')].map((b) => b.textContent),
      live: [...document.querySelectorAll('#access-live p')].map((p) => p.textContent),
    })).catch((e) => ({ error: e.message }));
    return `  the page: ${JSON.stringify(s)}\n  its last lines:\n    ${game.texts(Math.max(0, game.lines.length - 12)).join('\n    ')}`;
  };
  const hear = (texts, from, what, options = {}) => speech.hear(texts, from, what, { page: state, ...options });
  const button = (name) => page.locator(`#access-buttons button[data-name="${name.replace(/"/g, '\\"')}"]`);
  // The page's next `n` drawn frames (the game's clock goes by them).
  const frames = (n) => page.evaluate((count) => new Promise((resolve) => {
    const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
    next(count);
  }), n);

  // The main menu's arrival, through the live region.
  await hear('Main menu', start, 'the main menu\'s arrival', { timeout: LOAD_TIMEOUT });
  await button('Play').waitFor({ state: 'attached', timeout: 30000 });
  // Past the menu's entrance (Play takes no press while it slides in).
  await frames(90);

  // Tab from the page's start: the real buttons, in focus mode by itself.
  const playing = speech.mark();
  let mark = playing;
  await key('Tab');
  await hear([/Sound on\/off toggle button pressed/, /Focus mode/], mark, 'the first button and focus mode after Tab');
  mark = speech.mark();
  await key('Tab');
  await hear('Play push button', mark, 'Play after a second Tab');

  // Play: the loading screen, then the question with its options.
  mark = speech.mark();
  let from = game.lines.length;
  for (let tries = 0; !game.find(scene('LoadingScreen'), from); ++tries) {
    assert.ok(tries < 4, `Return on Play never started a game\n${await state()}`);
    await key('Return');
    const end = Date.now() + 4000;
    while (!game.find(scene('LoadingScreen'), from) && Date.now() < end) await sleep(100);
  }
  let q = await game.question(1, from);
  let row = bankRow(game, q);
  const options = (n) => [0, 1, 2, 3].map((k) => `${optionName(n, k, bankRow(game, n))}.`);
  await hear(['Loading', `Question 1, for 1,000 rupees: ${row[0].trim()}`, ...options(q)], mark,
    'the loading screen and the first question with its options');

  // Tab to the 50:50 (the buttons come as they slide in) and press it.
  await button('50:50').waitFor({ state: 'attached', timeout: 30000 });
  for (let tabs = 0; ; ++tabs) {
    assert.ok(tabs < 12, `12 Tabs never reached the 50:50: Orca said\n  ${speech.lines().slice(mark).join('\n  ')}`);
    const before = speech.mark();
    await key('Tab');
    const said = await hear(/push button|toggle button/, before, 'a button after Tab');
    if (said.includes('50:50 push button')) break;
  }
  mark = speech.mark();
  await key('Return');
  const fifty = await hear(/50:50: two wrong answers are gone; left are .+ and .+\./, mark, 'the 50:50');
  const right = optionName(q, q.right, row);
  assert.ok(fifty.includes(right), `the 50:50 was said without the right answer "${right}": ${fifty}`);

  // The right option by its number key, reaching the game through Orca.
  await button(right).waitFor({ state: 'attached', timeout: 30000 });
  mark = speech.mark();
  from = game.lines.length;
  await key(String(q.right + 1));
  await hear([`Locked in: ${right}`, 'Right answer! You have won 1,000 rupees.'], mark, 'the right answer\'s verdict');
  q = await game.question(2, from);
  row = bankRow(game, q);
  await hear([`Question 2, for 2,000 rupees: ${row[0].trim()}`, ...options(q)], mark, 'the second question');

  // A wrong option by its letter key: the verdict with the right answer,
  // the end popup, then home.
  const wrong = (q.right + 1) % 4;
  await button(optionName(q, wrong, row)).waitFor({ state: 'attached', timeout: 30000 });
  mark = speech.mark();
  await key(LETTERS[wrong].toLowerCase());
  await hear([`Locked in: ${optionName(q, wrong, row)}`, `Wrong answer. The right answer is ${optionName(q, q.right, row)}.`,
    'You Won(INR) : 0'], mark, 'the wrong answer\'s verdict and the end');
  await button('Home').waitFor({ state: 'attached', timeout: 30000 });
  for (let tabs = 0; ; ++tabs) {
    assert.ok(tabs < 6, `6 Tabs never reached Home: Orca said\n  ${speech.lines().slice(mark).join('\n  ')}`);
    const before = speech.mark();
    await key('Tab');
    const said = await hear(/push button/, before, 'a button after Tab');
    if (said.includes('Home push button')) break;
  }
  mark = speech.mark();
  await key('Return');
  await hear(['Loading', 'Main menu'], mark, 'the way home');
  await button('Play').waitFor({ state: 'attached', timeout: 30000 });
  // Two seconds of the game's, time for a second arrival to be said.
  await frames(120);
  const home = speech.lines().slice(mark);
  assert.equal(home.filter((l) => l === 'Main menu').length, 1, `the main menu's arrival was said more than once:\n  ${home.join('\n  ')}`);

  // Nothing was said for the buttons the screens changed by themselves.
  const all = speech.lines().slice(playing);
  const stray = all.filter((l) => /Close prize list|main content|clickable|embedded/.test(l));
  assert.deepEqual(stray, [], `Orca spoke of buttons coming and going:\n  ${all.join('\n  ')}`);
  assert.deepEqual(game.problems(), [], 'the page logged errors or threw');
});
