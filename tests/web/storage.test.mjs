// The stored settings reach the game whole: a value with a NUL in it is not
// read as far as the NUL and the rest forgotten, but is damage, kept aside
// byte for byte. Two tabs share them: neither undoes what the other did.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { readyAt, sleep, sleepUntil } from './lib/flows.mjs';
import { AT, added, removed, scene, waitForSettings } from './lib/game.mjs';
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

test('two tabs: an offer of a rewarded video used in one is neither offered again nor saved back by the other', async () => {
  const context = await web.context();
  const first = await web.open(context);
  // Launched after the first: both offers are there for both tabs.
  const second = await web.open(context);
  await waitForSettings(second, (s) => s.VideoAdshow_0 === true && s.VideoAdshow_1 === true);

  // The first tab's audience poll takes the offer of buying it back.
  const q1 = await first.startGame();
  await sleepUntil(readyAt(q1));
  await first.pressUntil(AT.poll, added('AudiencePoll'));
  await waitForSettings(first, (s) => s.VideoAdshow_0 === false);

  // The second tab's audience poll, in a game begun before: no offer of
  // buying it back.
  const q2 = await second.startGame();
  await sleepUntil(readyAt(q2));
  const from = second.lines.length;
  await second.pressUntil(AT.poll, added('AudiencePoll'));
  await sleep(1500);
  const offered = second.events((ev) => ev.ev === 'setting' && ev.key === 'VideoAdshow_0', from);
  assert.deepEqual(offered, [], 'the second tab offered the video the first one used');

  // The second tab's phone a friend saves the settings: the first tab's use stays.
  await second.pressUntil(AT.pollClose, removed('AudiencePoll'), { timeout: 20000 });
  await second.pressUntil(AT.phone, added('PhoneOnFriend'));
  const saved = await waitForSettings(second, (s) => s.VideoAdshow_1 === false);
  assert.equal(saved.VideoAdshow_0, false, 'the second tab saved back the offer the first one used');
  assertClean(first);
  assertClean(second);
});
