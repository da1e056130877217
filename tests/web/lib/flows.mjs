// Steps that several browser tests take.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { AT } from './game.mjs';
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
  await sleepUntil(readyAt(q) + 500);
  const from = game.lines.length;
  await game.press(AT.poll, { touch });
  // The popup comes 0.4 s after the touch; presses on the option below it
  // until its bars settle (5.65 s) must all be swallowed.
  for (const t of [1000, 2500, 4000]) {
    await sleep(t - (t === 1000 ? 0 : 1500));
    await game.press(AT.option[q.right], { touch });
  }
  await sleep(300);
  assert.equal(game.find(/^(Ans Right|wrong Ans)$/, from), null,
    'an option was taken while the audience poll should have covered the screen');
  // The close button comes when the first bar settles, 5.65 s after the
  // touch; then the right option, pressed in turn with it, is taken.
  return game.answer(q, q.right, { touch, also: [AT.pollClose] });
}

// The main menu is on screen at `at` (ms, wall clock), as its reference
// picture shows it.
export async function expectMenu(web, context, game, at, name) {
  await sleepUntil(at);
  const shot = await game.page.locator('canvas').first().screenshot();
  const diffFile = join(outputDir, `${name}.diff.png`);
  const result = await comparePictures(context, shot, readFileSync(join(referenceDir, 'main_menu.png')), { diffFile });
  assert.ok(result.same, `${name}: the screen differs from the menu's reference in ${result.differingBlocks} of ` +
    `${result.blocks} blocks (see ${diffFile})`);
}
