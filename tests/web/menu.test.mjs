// The page in a desktop browser: it opens on the main menu as the reference
// picture shows it, the exit dialog answered both ways, and the settings
// kept across a reload, a damaged stored value included.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { expectMenu, sleep } from './lib/flows.mjs';
import { AT, added, javaCall, native, removed, scene, settingsIn, waitForSettings } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';
import { hidingScript, setHidden } from './lib/visibility.mjs';

const web = useBrowser();
const KEY = 'quizzaro.settings';

test('the page opens on the main menu, as the reference picture shows it', async () => {
  const context = await web.context();
  const game = await web.open(context);
  assert.ok(game.find(scene('MainScreen'), 0), 'the first scene is not the main menu');
  // The buttons have slid in after 1.2 s.
  await expectMenu(context, game, 'main_menu');
  assertClean(game);
});

test('the exit dialog: NO leaves the menu as it was, YES ends the game and offers to start again', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const page = game.page;
  const dialog = page.getByRole('dialog');
  await sleep(1500);

  let from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  const opened = game.find((ev) => ev?.ev === 'dialog', from);
  assert.ok(opened, 'no dialog event');
  assert.deepEqual([opened.ev.title, opened.ev.message, opened.ev.buttons], ['Alert', 'Are you sure you want exit?', ['NO', 'YES']]);
  assert.equal(await dialog.getByRole('heading').innerText(), 'Alert');
  assert.match(await dialog.innerText(), /Are you sure you want exit\?/);
  await dialog.getByRole('button', { name: 'NO' }).click();
  await dialog.waitFor({ state: 'hidden', timeout: 5000 });
  const no = await game.waitForLine(native('alertDidDismiss'), { from });
  assert.deepEqual(no.ev.args, [opened.ev.id, -2]);

  // The menu goes on: the play button leads to the loading screen.
  from = game.lines.length;
  await game.pressUntil(AT.play, scene('LoadingScreen'), { timeout: 15000 });
  assert.equal(game.find((ev) => ev?.ev === 'exit', 0), null, 'NO ended the game');

  // A fresh page for YES, back on the menu.
  await game.reload();
  await sleep(1500);
  from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  await dialog.getByRole('button', { name: 'YES' }).click();
  await game.waitForLine((ev) => ev?.ev === 'exit', { from });
  await page.getByRole('button', { name: 'Start again' }).waitFor({ state: 'visible', timeout: 10000 });
  assert.match(await page.locator('body').innerText(), /The game has ended/);
  assert.equal(await page.locator('#canvas').isVisible(), false, 'the game still shows after it ended');

  // Starting again by keys: the game comes back to its first frame and its menu.
  await startAgainByKeys(game);
  await game.waitForLine(scene('MainScreen'));
  await expectMenu(context, game, 'menu_after_restart');
  assertClean(game);
});

// The end page by keys alone: "Start again" has the focus as it comes; Tab
// goes on past it (to the browser's own parts: none in a headless one, so
// the focus is nowhere) and comes back; Enter starts again.
async function startAgainByKeys(game) {
  const page = game.page;
  const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
  await page.locator('#ended').waitFor({ state: 'visible', timeout: 10000 });
  await sleep(300);
  assert.equal(await focused(), 'restart', '"Start again" does not have the focus');
  await page.keyboard.press('Tab');
  assert.notEqual(await focused(), 'restart', 'Tab did not go on past "Start again"');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'restart', 'Tab did not come back to "Start again"');
  game.mark = game.lines.length;
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
  await game.waitForFirstFrame();
}

test('the failure page after the game stopped: "Start again" has the focus, and the keys start again', async () => {
  const context = await web.context();
  const game = await web.open(context);
  await sleep(1000);
  // The runtime's report of an abort, as it makes it.
  await game.page.evaluate(() => Module.onAbort('a test stop'));
  assert.match(await game.page.locator('#ended').innerText(), /The game stopped because of an error/);
  assert.deepEqual(game.errors.splice(0), ['console error: page: the game stopped: a test stop']);
  await startAgainByKeys(game);
  assertClean(game);
});

test('a reload keeps the settings: the rewarded-video flags and the day key', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const day = new Date().getDate();
  await game.waitForLine(new RegExp(`^Day => ${day}$`), { from: 0 });

  // The first game of a run: the audience poll grants the video offer (its
  // flag goes false) and opens; once it is closed, the badge on the
  // lifeline asks for the video, which reports closed a second later.
  const q1 = await game.startGame();
  await sleep(Math.max(0, q1.at + 6400 - Date.now()));
  await game.pressUntil(AT.poll, added('AudiencePoll'), { timeout: 15000 });
  await sleep(5000);
  await game.pressUntil(AT.pollClose, removed('AudiencePoll'), { timeout: 15000 });
  const asked = await game.pressUntil(AT.poll, javaCall('ShowRewardedVideo'), { timeout: 15000 });
  const closed = await game.waitForLine(native('callSetRewardedVideoClosed'), { from: asked.index, timeout: 10000 });
  assert.ok(Math.abs(closed.ev.t - asked.ev.t - 1.0) < 0.05,
    `the video reported closed ${(closed.ev.t - asked.ev.t).toFixed(3)} s after it was asked for, not 1 s`);
  const before = await waitForSettings(game, (s) => s.isVideoClosed === true && s.VideoAdshow_0 === false);
  assert.equal(before.DayChange, day);

  await game.reload();
  await game.waitForLine(/^Day => \d+$/);
  const after = settingsIn(await game.storage());
  assert.equal(after.DayChange, day, 'the day key after the reload');
  assert.equal(after.isVideoClosed, true, 'the closed flag was lost in the reload');
  // Launch offers both buy-backs again, as at every start.
  assert.equal(after.VideoAdshow_0, true);
  assert.equal(after.VideoAdshow_1, true);
  assertClean(game);
});

test('a damaged stored value is reported, kept aside and never overwritten; the game starts on the defaults', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const damage = async (text) => game.page.evaluate(([k, t]) => localStorage.setItem(k, t), [KEY, text]);

  const first = '{"isVideoClosed": true, "DayChange": 3,';
  await damage(first);
  await game.reload();
  await game.waitForLine(/damaged/i);
  await game.waitForLine(scene('MainScreen'));
  let stored = await game.storage();
  assert.equal(stored[`${KEY}.corrupt-1`], first, 'the damaged value was not kept as it was');
  let now = await waitForSettings(game, (s) => s.DayChange === new Date().getDate());
  assert.equal(now.isVideoClosed, undefined, 'the damaged value was half read');

  // A second damage goes beside the first, which stays.
  const second = 'not settings at all';
  await damage(second);
  await game.reload();
  await game.waitForLine(/damaged/i);
  stored = await game.storage();
  assert.equal(stored[`${KEY}.corrupt-1`], first);
  assert.equal(stored[`${KEY}.corrupt-2`], second);
  now = await waitForSettings(game, (s) => s.VideoAdshow_0 === true);
  // The game plays on with its fresh settings.
  await game.startGame();
  assertClean(game);
});

test('a hidden page is the app in the background: the game pauses, and resumes when the page is shown', async () => {
  const context = await web.context();
  await context.addInitScript({ content: hidingScript });
  const game = await web.open(context);
  await sleep(1000);
  const visibility = (hidden) => setHidden(game, hidden);
  // Hidden on the loading screen, which leaves for the play screen after
  // 2.5 s of game time: while hidden it stays, and the time hidden is not
  // counted (the trace's clock runs on, paused).
  const from = game.lines.length;
  const loading = await game.pressUntil(AT.play, scene('LoadingScreen'), { timeout: 15000 });
  await visibility(true);
  const paused = await game.waitForLine((ev) => ev?.ev === 'pause', { from, timeout: 3000 });
  await sleep(4000);
  assert.equal(game.find(scene('Playarea'), from), null, 'the loading screen went on while the page was hidden');
  await visibility(false);
  const resumed = await game.waitForLine((ev) => ev?.ev === 'resume', { from, timeout: 3000 });
  const play = await game.waitForLine(scene('Playarea'), { from, timeout: 15000 });
  const running = play.ev.t - loading.ev.t - (resumed.ev.t - paused.ev.t);
  assert.ok(Math.abs(running - 2.5) < 0.05, `the loading screen ran ${running.toFixed(3)} s of game time, not 2.5 s`);
  assertClean(game);
});
