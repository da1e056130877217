// The page without a mouse: a whole game won by keys alone (Tab through the
// page's copy of the buttons, the game's highlight with it; the arrows,
// Enter, Space and the option keys), and a gamepad through the browser's
// Gamepad API, plugged in, used, pulled out and plugged in again.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sleep } from './lib/flows.mjs';
import { AT, added, removed, scene } from './lib/game.mjs';
import { fakePads, frames, padPress } from './lib/pad.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const VERDICT = /^(Ans Right|wrong Ans)$/;
const LETTERS = ['A', 'B', 'C', 'D'];

// The name the game's focus shows on now (its last focus event), or null.
function focusName(game) {
  for (let i = game.lines.length - 1; i >= 0; --i) {
    const ev = game.lines[i].ev;
    if (ev?.ev === 'focus') return ev.name;
  }
  return null;
}

// The box of the game's focus now (design units, origin bottom left), or null.
function focusBox(game) {
  for (let i = game.lines.length - 1; i >= 0; --i) {
    const ev = game.lines[i].ev;
    if (ev?.ev === 'focus') return ev.box ?? null;
  }
  return null;
}

// Presses (`press`) until the focus shows on a name `want` accepts, one
// press at a time: the next only once the game has taken the last one
// (keys that come while nothing can be reached yet do nothing, as taps
// would not).
async function focusTo(game, want, press, { timeout = 30000 } = {}) {
  const ok = typeof want === 'string' ? (name) => name === want : want;
  const end = Date.now() + timeout;
  while (!ok(focusName(game))) {
    if (Date.now() > end) {
      const page = await game.page.evaluate(() => ({ focus: document.hasFocus(), visible: document.visibilityState,
        active: document.activeElement?.id || document.activeElement?.tagName }));
      throw new Error(`the focus never came to ${want} (it is on ${JSON.stringify(focusName(game))}; the page: ` +
        `${JSON.stringify(page)}); last lines:\n  ${game.texts(Math.max(0, game.lines.length - 15)).join('\n  ')}`);
    }
    const from = game.lines.length;
    await press();
    await frames(game);
    const moved = Date.now() + 1000;
    while (!game.find((ev) => ev?.ev === 'focus', from) && Date.now() < moved) await sleep(25);
  }
}

// Presses `key` every `every` ms until the line `until` comes.
async function keyUntil(game, key, until, { every = 400, timeout = 20000 } = {}) {
  const from = game.lines.length;
  const end = Date.now() + timeout;
  for (;;) {
    await game.page.keyboard.press(key);
    const stop = Date.now() + every;
    while (Date.now() < stop) {
      const found = game.find(until, from);
      if (found) return found;
      await sleep(25);
    }
    if (Date.now() > end) throw new Error(`the key ${key} never gave ${until} within ${timeout} ms`);
  }
}

const isOption = (k) => (name) => typeof name === 'string' && name.startsWith(`${LETTERS[k]}: `);

test('a whole game won by keys alone: the focus moved by Tab and the arrows, options picked by their keys', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  const keys = game.page.keyboard;
  const tab = () => keys.press('Tab');

  await focusTo(game, 'Play', tab);
  let from = game.lines.length;
  await keyUntil(game, 'Enter', scene('LoadingScreen'));
  let q = await game.question(1, from);
  for (let n = 1; n <= 16; ++n) {
    from = game.lines.length;
    if (n === 2) {
      // The audience poll through the focus, closed the same way once its
      // close button shows.
      await focusTo(game, 'Audience poll', tab);
      await keyUntil(game, 'Enter', added('AudiencePoll'));
      await focusTo(game, 'Close', tab);
      await keyUntil(game, 'Space', removed('AudiencePoll'));
    }
    let verdict;
    switch (n % 4) {
    case 0: // Tab through the screen to the option, Enter
      await focusTo(game, isOption(q.right), tab);
      verdict = await keyUntil(game, 'Enter', VERDICT);
      break;
    case 1: // the option's number key
      verdict = await keyUntil(game, String(q.right + 1), VERDICT);
      break;
    case 2: // the option's letter key
      verdict = await keyUntil(game, LETTERS[q.right].toLowerCase(), VERDICT);
      break;
    default: { // the arrows: down to the bottom row, then up and across to the option
      const bottom = (name) => isOption(2)(name) || isOption(3)(name);
      await focusTo(game, bottom, () => keys.press('ArrowDown'));
      if (q.right < 2) await focusTo(game, (name) => isOption(0)(name) || isOption(1)(name), () => keys.press('ArrowUp'));
      const across = q.right % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
      await focusTo(game, isOption(q.right), () => keys.press(across));
      verdict = await keyUntil(game, 'Space', VERDICT);
    }
    }
    assert.equal(verdict.text, 'Ans Right', `question ${n}: the keys did not take the right option`);
    if (n < 16) q = await game.question(n + 1, from);
  }
  await game.waitForLine(added('WrongAns'), { timeout: 20000 });
  await focusTo(game, 'Home', tab);
  from = game.lines.length;
  await keyUntil(game, 'Enter', scene('LoadingScreen'));
  await game.waitForLine(scene('MainScreen'), { from, timeout: 15000 });
  assertClean(game);
});

test('a gamepad: plugged in it moves the focus and presses, pulled out it does nothing, plugged in again it plays', async () => {
  const context = await web.context();
  await context.addInitScript({ content: fakePads });
  const game = await web.open(context, '?trace');
  const button = (name) => padPress(game, name);
  await game.waitForLine(/^input: game controller ".*" connected$/, { from: 0 });
  // The D-pad towards Play from where the focus shows (the first press
  // shows it; the menu has buttons above and below Play).
  const towardsPlay = () => {
    const box = focusBox(game);
    if (!box) return button('down');
    return button(box[1] + box[3] / 2 < AT.play[1] ? 'up' : 'down');
  };
  await focusTo(game, 'Play', towardsPlay);

  // Pulled out: its buttons do nothing.
  let from = game.lines.length;
  await game.page.evaluate(() => window.__pad.plug(false));
  await game.waitForLine(/^input: a game controller was disconnected$/, { from });
  await button('a');
  await sleep(1500);
  assert.equal(game.find(scene('LoadingScreen'), from), null, 'a pulled-out pad started a game');

  // Plugged in again: A presses the focused Play.
  from = game.lines.length;
  await game.page.evaluate(() => window.__pad.plug(true));
  await game.waitForLine(/^input: game controller ".*" connected$/, { from });
  const end = Date.now() + 10000;
  while (!game.find(scene('LoadingScreen'), from)) {
    assert.ok(Date.now() < end, 'the pad\'s A never started a game');
    await button('a');
    await sleep(300);
  }
  assertClean(game);
});
