// The stored settings reach the game whole: a value with a NUL in it is not
// read as far as the NUL and the rest forgotten, but is damage, kept aside
// byte for byte.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { scene, waitForSettings } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const KEY = 'quizzaro.settings';

test('a stored value with a NUL and more after it is damage, kept aside whole', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const damaged = '{"DayChange": 3}\u0000{"isVideoClosed": true} and more';
  await game.page.evaluate(([k, t]) => localStorage.setItem(k, t), [KEY, damaged]);
  await game.reload();
  await game.waitForLine(/damaged/i);
  await game.waitForLine(scene('MainScreen'));
  const stored = await game.storage();
  assert.equal(stored[`${KEY}.corrupt-1`], damaged, 'the damaged value was not kept as it was');
  // The game starts on the defaults and writes today's day over the value.
  await waitForSettings(game, (s) => s.DayChange === new Date().getDate());
  assertClean(game);
});
