// The page in Hindi: a browser whose language is Hindi starts the game in
// Hindi with the page's own words and language to match, the switch on the
// menu turns both to English and back, the live region speaks Hindi marked as
// Hindi, and axe-core finds nothing wrong in either language.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { axeViolations, listen, mirrorButton, pressButton, waitToHear } from './lib/access.mjs';
import { scene } from './lib/game.mjs';
import { assertClean, desktop, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const languageSet = (code) => (ev) => ev?.ev === 'setting' && ev.key === 'Language' && ev.value === code;
const pageLanguage = (game) => game.page.evaluate(() => ({
  html: document.documentElement.lang,
  live: document.getElementById('access-live').lang,
  ended: document.querySelector('#ended h1').textContent,
}));

test('a browser in Hindi starts the game in Hindi, the page in Hindi too, and the switch turns both to English', async () => {
  const context = await web.context({ ...desktop, locale: 'hi-IN' });
  const game = await web.open(context, '?trace');
  assert.deepEqual(await pageLanguage(game), { html: 'hi', live: 'hi', ended: 'खेल समाप्त हो गया।' });
  await mirrorButton(game, 'खेलें').waitFor({ state: 'attached', timeout: 15000 });
  await mirrorButton(game, 'Play in English').waitFor({ state: 'attached', timeout: 15000 });
  assert.deepEqual(await axeViolations(game), [], 'axe on the Hindi main menu');
  assert.equal(game.find(languageSet('hi')), null, 'following the browser stores nothing');

  await pressButton(game, 'Play in English', languageSet('en'));
  await mirrorButton(game, 'Play').waitFor({ state: 'attached', timeout: 15000 });
  await game.page.waitForFunction(() => document.documentElement.lang === 'en', null, { timeout: 5000 });
  assert.deepEqual(await pageLanguage(game), { html: 'en', live: 'en', ended: 'The game has ended.' });
  assertClean(game);
});

test('switched to Hindi, the game speaks Hindi in a live region marked Hindi, and a reload keeps the choice', async () => {
  const context = await web.context();
  const game = await web.open(context, '?trace');
  assert.equal((await pageLanguage(game)).html, 'en');
  await pressButton(game, 'हिन्दी में खेलें', languageSet('hi'));
  await game.page.waitForFunction(() => document.documentElement.lang === 'hi', null, { timeout: 5000 });
  await listen(game);
  const from = game.lines.length;
  await pressButton(game, 'खेलें', scene('LoadingScreen'));
  await game.question(1, from);
  const heard = await waitToHear(game, /^प्रश्न 1, 1,000 रुपये के लिए: /);
  assert.match(heard, / A: .+। B: .+। C: .+। D: .+।$/);
  assert.equal((await pageLanguage(game)).live, 'hi');
  assert.deepEqual(await axeViolations(game), [], 'axe on a Hindi question');

  // The stored choice: the page and the game both start in Hindi.
  await game.reload();
  assert.equal((await pageLanguage(game)).html, 'hi');
  await mirrorButton(game, 'खेलें').waitFor({ state: 'attached', timeout: 15000 });
  assertClean(game);
});
