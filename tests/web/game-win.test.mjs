// A whole game won in the browser by mouse clicks on the option centres,
// the right option read from the game's log lines; the audience poll opened
// and closed on the way; home leads back to the main menu.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { added } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';
import { homeToMenu, sleepUntil, useAudiencePoll } from './lib/flows.mjs';

const web = useBrowser();

test('sixteen right answers win the game; home returns to the menu', async () => {
  const context = await web.context();
  const game = await web.open(context);
  let q = await game.startGame();
  for (let n = 1; n <= 16; ++n) {
    const from = game.lines.length;
    const verdict = n === 2 ? await useAudiencePoll(game, q) : undefined;
    const next = await game.answerRight(q, { verdict });
    if (n < 16) {
      assert.equal(next.n, n + 1);
      q = next;
      continue;
    }
    // The top prize: the end-of-game popup drops in 3.3 s after the verdict
    // and its home button leads through the loading screen to the menu.
    const last = game.find(/^Ans Right$/, from);
    const popup = await game.waitForLine(added('WrongAns'), { from: last.index, timeout: 20000 });
    await sleepUntil(popup.at + 800);
    assert.equal(game.find(/^Ans is : /, last.index), null, 'a seventeenth question came on');
    await homeToMenu(context, game, 'menu_after_win');
  }
  assertClean(game);
});
