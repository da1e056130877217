// What the page writes on the console without "?trace": only the lines
// docs/web.md lists, through a start, the sound joining in after the first
// gesture, the exit dialog and a game begun.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sleep } from './lib/flows.mjs';
import { AT, harmless } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();

// docs/web.md's list of the page's own lines (console.log).
const listed = [
  /^page: ready$/,
  /^page: first frame drawn at \d+ ms$/,
  /^page: java (showAd|hideAd|displayInterstitial|openShare|ShowRewardedVideo|vibrate|cancelVibrate)$/,
  /^page: vibrate \d+( \(not in this browser\))?$/,
  /^page: dialog \S+ shown: \{.*\}$/,
  /^page: dialog \S+ answered -?\d$/,
  /^page: portrait: the turn-your-phone notice is shown$/,
  /^page: landscape$/,
  /^page: fullscreen$/,
  /^page: landscape locked$/,
  /^page: fullscreen or landscape lock refused \(.*\)$/,
  /^page: audio running$/,
  /^page: game ended$/,
  /^page: offline play is not available (in this browser|here \(.*\))$/,
  /^page: access button ".*" is not there any more$/,
  /^page: back: the next back leaves the game$/,
];

test('without "?trace" only the listed lines reach the console, also once the sound runs', async () => {
  const context = await web.context();
  const game = await web.open(context, '');
  await sleep(1500);
  // Enter is a gesture: the sound starts and the game's output joins in.
  await game.page.keyboard.press('Enter');
  await game.waitForLine(/^page: audio running$/, { from: 0, timeout: 10000 });
  await game.page.keyboard.press('Escape');
  await game.waitForLine(/^page: dialog \S+ shown/, { from: 0 });
  await game.page.keyboard.press('Escape');
  await game.waitForLine(/^page: dialog \S+ answered/, { from: 0 });
  await sleep(1000);
  await game.click(AT.play);
  await sleep(4000);
  // The probe's lines are the test's own (console.debug); the browser's
  // own warnings are not the page's.
  const unlisted = game.lines.filter((l) => !(l.type === 'debug' && l.text.startsWith('probe: ')))
    .filter((l) => !(l.type === 'warning' && harmless.some((re) => re.test(l.text))))
    .filter((l) => l.type !== 'log' || !listed.some((re) => re.test(l.text)))
    .map((l) => `${l.type}: ${l.text}`);
  assert.deepEqual(unlisted, [], 'lines docs/web.md does not list reached the console');
  assertClean(game);
});
