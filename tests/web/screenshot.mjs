// Takes the README's picture of the game in Chromium: the first question of
// a game, every frame in place, in a phone-sized landscape page.
//
//   node tests/web/screenshot.mjs [OUTPUT.png]   (default docs/screenshots/web_question.png)
import { join } from 'node:path';

import { launchBrowser } from './lib/browser.mjs';
import { GamePage } from './lib/game.mjs';
import { serve } from './lib/server.mjs';
import { root, webDir } from './lib/setup.mjs';

const output = process.argv[2] || join(root, 'docs/screenshots/web_question.png');
const server = await serve(webDir);
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 852, height: 393 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const game = await GamePage.open(context, `${server.url}?trace`);
  const q = await game.startGame({ touch: true });
  await new Promise((r) => setTimeout(r, Math.max(0, q.at + 7000 - Date.now())));
  await game.page.screenshot({ path: output, scale: 'device' });
  console.log(`${output}: question 1, "${q.text}" is right`);
} finally {
  await browser.close();
  await server.close();
}
