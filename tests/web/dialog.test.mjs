// The page's dialog is modal, as a phone's dialog window is: the focus goes
// round its buttons only, everything behind it is out of the accessibility
// tree and out of reach, a screen reader hears its question, the game gets
// no input at all while it is open (a pad works the dialog instead), and the
// game takes input again once it is answered.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pressButton } from './lib/access.mjs';
import { sleep } from './lib/flows.mjs';
import { AT, native, scene } from './lib/game.mjs';
import { fakePads, padPress } from './lib/pad.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const dialogShown = (ev) => ev?.ev === 'dialog';
const focusMoved = (ev) => ev?.ev === 'focus';
const QUESTION = 'Are you sure you want exit?';

// The browser's accessibility tree as a screen reader reads it: the nodes
// not ignored, as {role, name, description}.
async function axNodes(game) {
  const cdp = await game.page.context().newCDPSession(game.page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return nodes.filter((n) => !n.ignored).map((n) => ({
      role: n.role?.value ?? '', name: n.name?.value ?? '', description: n.description?.value ?? '' }));
  } finally {
    await cdp.detach();
  }
}

test('the exit dialog is modal: Tab goes round NO and YES, what is behind is inert, and no input reaches the game', async () => {
  const context = await web.context();
  await context.addInitScript({ content: fakePads });
  const game = await web.open(context);
  const page = game.page;
  const dialog = page.locator('#dialog');
  const focused = () => page.evaluate(() => document.activeElement?.textContent);
  const mirrorPlay = page.locator('#access-buttons button[data-name="Play"]');
  await game.waitForLine(/^input: game controller ".*" connected$/, { from: 0 });
  await mirrorPlay.waitFor({ state: 'attached', timeout: 15000 });
  await sleep(1500);

  let from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  assert.equal(await focused(), 'NO');
  const walk = [];
  for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    walk.push(await focused());
  }
  assert.deepEqual(walk, ['YES', 'NO', 'YES', 'NO', 'YES'], 'the focus left the dialog');
  await page.keyboard.press('Shift+Tab');

  // A screen reader finds the dialog with its question, and nothing behind it.
  const nodes = await axNodes(game);
  const box = nodes.find((n) => n.role === 'dialog');
  assert.ok(box && (box.description === QUESTION || box.name === QUESTION),
    `the dialog's name and description: ${JSON.stringify(box)}`);
  const behind = nodes.filter((n) => n.role === 'button' && !['NO', 'YES'].includes(n.name)).map((n) => n.name);
  assert.deepEqual(behind, [], 'buttons behind the dialog are in the accessibility tree');

  // A click, keys, the pad's D-pad and a press of the mirror's Play (as a
  // screen reader presses it): the game sees none of them.
  const tries = [
    ['a click on Play', () => game.click(AT.play)],
    ['the keys 1 and ArrowDown', async () => { await page.keyboard.press('1'); await page.keyboard.press('ArrowDown'); }],
    ['the pad\'s D-pad', () => padPress(game, 'down')],
    ['the mirror\'s Play', () => mirrorPlay.dispatchEvent('click')],
  ];
  for (const [name, attempt] of tries) {
    const before = game.lines.length;
    await attempt();
    await sleep(700);
    const reached = game.lines.slice(before).filter((l) => focusMoved(l.ev) || scene('LoadingScreen')(l.ev) ||
      /^Vec2\(/.test(l.text)).map((l) => l.text);
    assert.deepEqual(reached, [], `${name} reached the game behind the dialog`);
    assert.ok(await dialog.isVisible(), `${name} closed the dialog`);
  }
  assert.equal(game.events(dialogShown, from).length, 1);

  // The pad works the dialog: the D-pad moved its focus, B closes it and
  // its release opens nothing; A presses the focused button.
  assert.equal(await focused(), 'YES', 'the D-pad did not move the dialog\'s focus');
  await padPress(game, 'up');
  assert.equal(await focused(), 'NO');
  await padPress(game, 'b');
  const closed = await game.waitForLine(native('alertDidDismiss'), { from });
  assert.equal(closed.ev.args[1], 0);
  await sleep(700);
  assert.equal(game.events(dialogShown, from).length, 1, 'the pad\'s B, let go, opened the dialog again');
  from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  await padPress(game, 'a');
  const no = await game.waitForLine(native('alertDidDismiss'), { from });
  assert.equal(no.ev.args[1], -2);

  // Answered: the mirror's Play reaches the game again.
  await dialog.waitFor({ state: 'hidden', timeout: 5000 });
  await pressButton(game, 'Play', scene('LoadingScreen'));
  assertClean(game);
});
