// The page for a screen reader: the accessibility tree has the question and
// its options, axe-core finds nothing wrong on any kind of screen, and a
// whole game is won through the page's accessible buttons alone, its live
// region saying what a listening player needs to hear.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  LETTERS, accessibilityNodes, accessibilityTree, axeViolations, bankRow, buttonNames, focused, frames, gameFocus, listen,
  mirrorButton, mirrorTexts, optionName, pageFocus, pressButton, pressOnce, said, waitFor, waitToHear, watchFocus,
} from './lib/access.mjs';
import { sleep } from './lib/flows.mjs';
import { added, native, removed, scene } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const VERDICT = /^(Ans Right|wrong Ans)$/;

// From the menu into the first question, through the mirror's Play button.
async function play(game) {
  const from = game.lines.length;
  await pressButton(game, 'Play', scene('LoadingScreen'));
  return game.question(1, from);
}

test('the accessibility tree has the question and its four options, and the live region says them', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await listen(game);
  const q = await play(game);
  const row = bankRow(game, q);
  const options = [0, 1, 2, 3].map((k) => optionName(q, k, row));
  // The options are buttons once they can be pressed.
  await mirrorButton(game, options[3]).waitFor({ state: 'attached', timeout: 15000 });
  const tree = await accessibilityTree(game);
  const question = row[0].trim();
  assert.ok(tree.some(([role, name]) => role === 'StaticText' && name.trim() === question),
    `no text "${question}" in the accessibility tree:\n${tree.map((n) => n.join(' ')).join('\n')}`);
  for (const name of options) {
    assert.ok(tree.some(([role, n]) => role === 'button' && n === name), `no button "${name}" in the accessibility tree`);
  }
  const heard = await waitToHear(game, /^Question 1\b/);
  assert.ok(heard.includes(question), `the question was said as "${heard}"`);
  for (const [k, text] of row.slice(1, 5).entries()) assert.ok(heard.includes(`${LETTERS[k]}: ${text}`), `option ${LETTERS[k]} unsaid`);
  assertClean(game);
});

test('one focus: Tab from the page\'s start reaches the buttons in reading order, the game\'s highlight following, and takes it out of the page past them; the arrows move both', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  const keys = game.page.keyboard;
  // Once the menu's buttons are both in.
  await mirrorButton(game, 'Sound on/off').waitFor({ state: 'attached', timeout: 15000 });
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  const both = async (name, how) => {
    await waitFor(() => pageFocus(game), name, `after ${how}, the page's focus`);
    await waitFor(() => gameFocus(game), name, `after ${how}, the game's highlight`);
  };
  await keys.press('Tab');
  await both('Sound on/off', 'the first Tab');
  await keys.press('Tab');
  await both('Play', 'the second Tab');
  // Past the last button, out of the page: the game's highlight goes too.
  await keys.press('Tab');
  await waitFor(() => gameFocus(game), null, 'with the focus out of the page, the game\'s highlight');
  await keys.press('Shift+Tab');
  await both('Play', 'Shift+Tab from outside');
  // The game's own keys move its highlight, and the page's focus with it.
  await keys.press('ArrowUp');
  await both('Sound on/off', 'ArrowUp from Play');
  await keys.press('ArrowDown');
  await both('Play', 'ArrowDown');
  // Enter is the button's: Play starts a game.
  const from = game.lines.length;
  await keys.press('Enter');
  const q = await game.question(1, from);
  // An option key still picks its option from the mirror's buttons.
  await mirrorButton(game, optionName(q, q.right, bankRow(game, q))).waitFor({ state: 'attached', timeout: 15000 });
  await keys.press(String(q.right + 1));
  const verdict = await game.waitForLine(VERDICT, { from: q.index, timeout: 5000 });
  assert.equal(verdict.text, 'Ans Right');
  assertClean(game);
});

test('Tab past the mirror\'s last button leaves the page, and nothing takes the focus back', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await mirrorButton(game, 'Sound on/off').waitFor({ state: 'attached', timeout: 15000 });
  await mirrorButton(game, 'Play').focus();
  await game.page.keyboard.press('Tab');
  // Long enough for the mirror to compare itself with the game a few times.
  await frames(game, 30);
  assert.equal(await game.page.evaluate(() => document.getElementById('access').contains(document.activeElement)), false,
    `Tab past the last button stayed in the page, on ${await pageFocus(game)}`);
  assertClean(game);
});

test('the buttons come and go around the focus without a word: only the player moves the focus, Tab goes on to the new screen\'s first button, and the live region says no focus move', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await listen(game);
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  await mirrorButton(game, 'Play').focus();
  await watchFocus(game);
  const from = game.lines.length;
  await game.page.keyboard.press('Enter');
  const q = await game.question(1, from);
  // Past the prize list that shows itself (its close button the game's own
  // highlight's while it is there) to the options.
  await game.waitForLine(removed('PrizeList'), { from, timeout: 15000 });
  const row = bankRow(game, q);
  await mirrorButton(game, optionName(q, 3, row)).waitFor({ state: 'attached', timeout: 15000 });
  await frames(game, 12);
  assert.deepEqual(await focused(game), [], 'something but the player moved the page\'s focus');
  await game.page.keyboard.press('Tab');
  await waitFor(() => pageFocus(game), 'Quit', 'after Tab, the page\'s focus');
  await waitFor(() => gameFocus(game), 'Quit', 'after Tab, the game\'s highlight');
  await frames(game, 12);
  // The focused button says where the focus is; the live region says what
  // the game announces, and no focus move.
  const names = new Set(['Play', 'Sound on/off', 'Close prize list', ...await buttonNames(game)]);
  const focusSaid = (await said(game)).filter((t) => names.has(t));
  assert.deepEqual(focusSaid, [], 'the live region said focus moves');
  assert.ok((await said(game)).some((t) => /^Question 1\b/.test(t)), 'the question was not said');
  assertClean(game);
});

test('the buttons say what the picture shows: the sound switch\'s position, a used lifeline; the 50:50 is said and leaves no stray letters', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await listen(game);
  // The switch as the accessibility tree has it: pressed while the sound is on.
  const pressedNow = async () => {
    const node = (await accessibilityNodes(game)).find((n) => n.name?.value === 'Sound on/off');
    return node?.properties?.find((p) => p.name === 'pressed')?.value?.value ?? 'none';
  };
  await mirrorButton(game, 'Sound on/off').waitFor({ state: 'attached', timeout: 15000 });
  await waitFor(pressedNow, 'true', 'with the sound on, the switch\'s pressed state');
  for (const [pressed, heard] of [['false', 'Sound off'], ['true', 'Sound on']]) {
    // Pressed again while the menu's debounce after the last press keeps it from counting.
    const end = Date.now() + 10000;
    while (await pressedNow() !== pressed) {
      assert.ok(Date.now() < end, `the switch never said ${pressed} (it says ${await pressedNow()})`);
      await pressOnce(game, 'Sound on/off');
      await frames(game, 24);
    }
    await waitToHear(game, new RegExp(`^${heard}$`));
  }
  const q = await play(game);
  const row = bankRow(game, q);
  // A lifeline used with its video offer left: used, and a press now asks
  // for the video, which gives it back.
  await pressButton(game, 'Audience poll', added('AudiencePoll'));
  await pressButton(game, 'Close', removed('AudiencePoll'));
  const usedName = 'Audience poll, used, a video gives it back';
  await mirrorButton(game, usedName).waitFor({ state: 'attached', timeout: 5000 });
  await pressButton(game, usedName, native('callSetRewardedVideoClosed'));
  await mirrorButton(game, 'Audience poll').waitFor({ state: 'attached', timeout: 5000 });
  // The 50:50: said with the two options left, which are the buttons left.
  await pressOnce(game, '50:50');
  const heard = await waitToHear(game, /^50:50: /);
  const m = /^50:50: two wrong answers are gone; left are (.+) and (.+)\.$/.exec(heard);
  assert.ok(m, `the 50:50 was said as "${heard}"`);
  await waitFor(async () => (await buttonNames(game)).filter((n) => /^[A-D]: /.test(n)).join(' | '), `${m[1]} | ${m[2]}`,
    'the options left');
  assert.ok([m[1], m[2]].includes(optionName(q, q.right, row)), 'the 50:50 took the right answer');
  const stray = (await mirrorTexts(game)).filter((t) => /^[A-D]:?$/.test(t.trim()));
  assert.deepEqual(stray, [], 'the options the 50:50 took left texts behind');
  assertClean(game);
});

test('the buttons are a toolbar in an application region, which its description says takes its own keys', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  const nodes = await accessibilityNodes(game, { all: true });
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const play = nodes.find((n) => n.role?.value === 'button' && n.name?.value === 'Play');
  const around = [];
  for (let n = byId.get(play.parentId); n; n = byId.get(n.parentId)) if (!n.ignored) around.push(n);
  const roles = around.map((n) => n.role?.value);
  assert.ok(roles.includes('toolbar') && roles.includes('application'), `Play is in ${roles.join(' < ')}`);
  const description = around.find((n) => n.role?.value === 'application').description?.value ?? '';
  assert.match(description, /take their own keys/, 'the application region\'s description');
  assertClean(game);
});

test('axe-core finds no violation on the menu, a question, a popup and the end popup', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  const check = async (where) => assert.deepEqual(await axeViolations(game), [], `axe on ${where}`);
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  await check('the main menu');
  const q = await play(game);
  await mirrorButton(game, optionName(q, q.right, bankRow(game, q))).waitFor({ state: 'attached', timeout: 15000 });
  await check('a question');
  await pressButton(game, 'Audience poll', added('AudiencePoll'));
  await mirrorButton(game, 'Close').waitFor({ state: 'attached', timeout: 15000 });
  await check('the audience poll');
  await pressButton(game, 'Close', removed('AudiencePoll'));
  const wrong = (q.right + 1) % 4;
  const verdict = await pressButton(game, optionName(q, wrong, bankRow(game, q)), VERDICT);
  assert.equal(verdict.text, 'wrong Ans');
  await mirrorButton(game, 'Home').waitFor({ state: 'attached', timeout: 15000 });
  await check('the end-of-game popup');
  assertClean(game);
});

test('a whole game won through the accessible buttons alone, with what a listener hears on the way', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  await listen(game);
  let q = await play(game);
  for (let n = 1; n <= 16; ++n) {
    const row = bankRow(game, q);
    const right = optionName(q, q.right, row);
    const from = game.lines.length;
    // The countdown is on the screen for the first ten questions only (then
    // its frame is parked far away): so is its text.
    await mirrorButton(game, right).waitFor({ state: 'attached', timeout: 15000 });
    const countdown = (await mirrorTexts(game)).filter((t) => /^\d{1,2}$/.test(t));
    assert.equal(countdown.length, n <= 10 ? 1 : 0, `question ${n}: the countdown's texts are ${JSON.stringify(countdown)}`);
    if (n === 2) {
      // The audience poll: said with its figures, closed by its own button.
      await pressButton(game, 'Audience poll', added('AudiencePoll'));
      await waitToHear(game, /^Audience poll: A \d+ per cent, B \d+ per cent, C \d+ per cent, D \d+ per cent\.$/);
      await pressButton(game, 'Close', removed('AudiencePoll'));
    }
    const verdict = await pressButton(game, right, VERDICT);
    assert.equal(verdict.text, 'Ans Right', `question ${n}: "${right}" was not taken as right`);
    await waitToHear(game, new RegExp(`^Locked in: ${right.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`));
    if (n < 16) {
      q = await game.question(n + 1, from);
      await waitToHear(game, new RegExp(`^Question ${n + 1}\\b`));
    }
  }
  // The top prize: said, and home through its button.
  await game.waitForLine(added('WrongAns'), { timeout: 20000 });
  const end = await waitToHear(game, /You Won\(INR\) : 7,00,00,000/);
  assert.ok(!/Right answer is/.test(end), `the end was said as "${end}"`);
  const from = game.lines.length;
  const before = (await said(game)).length;
  await pressButton(game, 'Home', scene('LoadingScreen'));
  await game.waitForLine(scene('MainScreen'), { from, timeout: 15000 });
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  assert.ok((await said(game)).some((t) => /^Right answer! You have won 7,00,00,000 rupees\.$/.test(t)),
    'the last right answer was not said with its prize');
  // Each screen's arrival, once.
  await frames(game, 30);
  assert.deepEqual((await said(game)).slice(before), ['Loading', 'Main menu'], 'the way back to the menu was said so');
  assertClean(game);
});
