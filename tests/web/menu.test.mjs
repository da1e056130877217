// The page in a desktop browser: it opens on the main menu as the reference
// picture shows it, the exit dialog answered both ways, and the settings
// kept across a reload.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { AT, waitForSettings } from './lib/game.mjs';
import { comparePictures } from './lib/picture.mjs';
import { assertClean, outputDir, referenceDir, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('the page opens on the main menu, as the reference picture shows it', async () => {
  const context = await web.context();
  const game = await web.open(context);
  // The buttons have slid in after 1.2 s.
  await sleep(2000);
  const shot = await game.page.locator('canvas').first().screenshot();
  const result = await comparePictures(context, shot, readFileSync(join(referenceDir, 'main_menu.png')),
    { diffFile: join(outputDir, 'main_menu.diff.png') });
  assert.ok(result.same, `the menu differs from its reference in ${result.differingBlocks} of ${result.blocks} blocks ` +
    `(see ${join(outputDir, 'main_menu.diff.png')})`);
  assertClean(game);
});

test('the exit dialog: NO leaves the menu as it was, YES ends the game and offers to start again', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const page = game.page;
  await sleep(1500);

  await page.keyboard.press('Escape');
  const dialog = page.getByRole('dialog');
  await dialog.waitFor({ state: 'visible', timeout: 5000 });
  await assert.doesNotReject(dialog.getByText('Alert').waitFor({ timeout: 1000 }));
  await assert.doesNotReject(dialog.getByText('Are you sure you want exit?').waitFor({ timeout: 1000 }));
  await dialog.getByRole('button', { name: 'NO' }).click();
  await dialog.waitFor({ state: 'hidden', timeout: 5000 });

  // The menu still plays: the play button leads on to the loading screen.
  const loading = await game.pressUntil(AT.play, /interstitial/i, { timeout: 15000 });
  assert.ok(loading, 'the menu took no play after NO');

  // A fresh page for YES: back on the menu.
  await game.reload();
  await sleep(1500);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 5000 });
  await dialog.getByRole('button', { name: 'YES' }).click();
  const again = page.getByRole('button', { name: /again|restart/i }).or(page.getByRole('link', { name: /again|restart/i }));
  await again.first().waitFor({ state: 'visible', timeout: 5000 });
  assert.match(await page.locator('body').innerText(), /end|closed|over|left/i);

  // Starting again brings the game back to its first frame.
  game.mark = game.lines.length;
  await again.first().click();
  await game.waitForFirstFrame();
  await game.waitForLine(/Day => \d+/);
  assertClean(game);
});

test('a reload keeps the settings: the rewarded-video flags and the day key', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const day = new Date().getDate();
  await game.waitForLine(new RegExp(`Day => ${day}$`));

  // First game of the run: the audience poll grants the video offer (its
  // flag goes false), the badge asks for the video, which closes a second
  // later and sets the closed flag.
  const q1 = await game.startGame();
  await sleep(Math.max(0, q1.at + 6600 - Date.now()));
  await game.click(AT.poll);
  await sleep(1500);
  const video = await game.pressUntil(AT.poll, /rewarded|ShowRewardedVideo/i, { timeout: 5000 });
  assert.ok(video);
  const before = await waitForSettings(game, (s) => s.isVideoClosed === true && s.VideoAdshow_0 === false);
  assert.equal(before.DayChange, day);

  await game.reload();
  await game.waitForLine(/Day => \d+/);
  const after = await waitForSettings(game, (s) => s.DayChange !== undefined);
  assert.equal(after.DayChange, day, 'the day key after the reload');
  assert.equal(after.isVideoClosed, true, 'the closed flag was not kept across the reload');
  // Launch makes both buy-backs available again, as at every start.
  assert.equal(after.VideoAdshow_0, true);
  assert.equal(after.VideoAdshow_1, true);
  assertClean(game);
});
