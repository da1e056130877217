// A game lost in the browser: a wrong option clicked on the first question
// ends it in the end-of-game popup, home returns to the menu, and the next
// game starts again at the first question.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { added } from './lib/game.mjs';
import { homeToMenu, sleepUntil } from './lib/flows.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';

const web = useBrowser();

test('a wrong answer loses the game; home returns to the menu and a new game starts at question 1', async () => {
  const context = await web.context();
  const game = await web.open(context);
  let q = await game.startGame();
  q = await game.answerRight(q);
  const verdict = await game.answer(q, (q.right + 1) % 4);
  assert.equal(verdict.text, 'wrong Ans');
  // The end-of-game popup opens 2.6 s after the touch and drops in for 0.6 s.
  const popup = await game.waitForLine(added('WrongAns'), { from: verdict.index, timeout: 20000 });
  assert.ok(popup.at - verdict.at > 2000, 'the end-of-game popup came early');
  await sleepUntil(popup.at + 800);
  assert.equal(game.find(/^Ans is : /, verdict.index), null, 'a question came on after the wrong answer');
  await homeToMenu(context, game, 'menu_after_loss');

  // The next game is a new one: its first question, answered right.
  const first = await game.startGame();
  const next = await game.answerRight(first);
  assert.equal(next.n, 2);
  assertClean(game);
});
