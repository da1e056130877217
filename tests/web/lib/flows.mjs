// Steps that several browser tests take.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { AT, added, removed, scene } from './game.mjs';
import { comparePictures } from './picture.mjs';
import { outputDir, referenceDir } from './setup.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const sleepUntil = (at) => sleep(Math.max(0, at - Date.now()));

// When question q takes touches (ms, wall clock).
export const readyAt = (q) => q.at + (q.n === 1 ? 6400 : 5900);

// The audience poll on question q once it takes touches: the popup covers
// the screen (a press on the right option is not taken while it is open)
// until its close button, shown when the bars settle, closes it. Then the
// right option is taken; returns that verdict line.
export async function useAudiencePoll(game, q, { touch = false } = {}) {
  await sleepUntil(readyAt(q));
  const from = game.lines.length;
  // Pressed until it opens (0.4 s after the touch that takes); then presses
  // on the option below it until its bars settle (5.25 s) must all be
  // swallowed.
  await game.pressUntil(AT.poll, added('AudiencePoll'), { touch, every: 600, timeout: 15000 });
  for (let k = 0; k < 3; ++k) {
    await sleep(1000);
    await game.press(AT.option[q.right], { touch });
  }
  await sleep(300);
  assert.equal(game.find(/^(Ans Right|wrong Ans)$/, from), null,
    'an option was taken while the audience poll covered the screen');
  // The close button comes when the first bar settles, 5.65 s after the
  // touch; then the right option, pressed in turn with it, is taken.
  const verdict = await game.answer(q, q.right, { touch, also: [AT.pollClose] });
  const gone = game.find(removed('AudiencePoll'), from);
  assert.ok(gone && gone.index < verdict.index, 'the option was taken before the audience poll closed');
  return verdict;
}

// From an end-of-game popup, home: the loading screen, then the main menu,
// which looks as its reference picture shows it once its buttons are in.
export async function homeToMenu(context, game, name) {
  const from = game.lines.length;
  await game.pressUntil(AT.home, scene('LoadingScreen'), { timeout: 15000 });
  await game.waitForLine(scene('MainScreen'), { from, timeout: 15000 });
  await expectMenu(context, game, name);
}

// The main menu comes to look as its reference picture shows it once its
// buttons are in (1.2 s of game time; a slow machine's page may lag the
// wall clock, so pictures are taken until one matches, for up to 10 s).
// `reference` names another (main_menu_hi); `region` compares only that
// part of the screen, a quarter of its blocks allowed to differ (a blink).
export async function expectMenu(context, game, name, { reference: of = 'main_menu', region } = {}) {
  const reference = readFileSync(join(referenceDir, `${of}.png`));
  const diffFile = join(outputDir, `${name}.diff.png`);
  const end = Date.now() + 10000;
  await sleep(1200);
  for (;;) {
    const shot = await game.page.locator('canvas').first().screenshot();
    const result = await comparePictures(context, shot, reference,
      { diffFile: Date.now() > end ? diffFile : undefined, ...(region ? { region, differing: 0.25 } : {}) });
    if (result.same) return;
    if (Date.now() > end) {
      assert.fail(`${name}: the screen differs from ${of}'s reference in ${result.differingBlocks} of ` +
        `${result.blocks} blocks (see ${diffFile})`);
    }
    await sleep(400);
  }
}
