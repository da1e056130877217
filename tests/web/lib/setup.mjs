// What every browser test file shares: the built page served on 127.0.0.1,
// one Chromium, and the check that no page of the file logged a console
// error or threw an uncaught exception.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, afterEach, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './browser.mjs';
import { GamePage } from './game.mjs';
import { serve } from './server.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const webDir = resolve(process.env.QUIZZARO_WEB_DIR || join(root, 'build/web'));
// Pictures for a person to look at when a comparison fails.
export const outputDir = resolve(process.env.QUIZZARO_WEB_TEST_OUTPUT || join(root, 'build/web-test'));
export const referenceDir = join(root, 'tests/screens/reference');

// A desktop browser window a little larger than the design.
export const desktop = { viewport: { width: 1136, height: 640 }, deviceScaleFactor: 1 };

export function useBrowser() {
  const state = { server: null, browser: null, contexts: [] };
  before(async () => {
    assert.ok(existsSync(join(webDir, 'index.html')),
      `no web build in ${webDir}: build it first (bash tools/web/build.sh)`);
    mkdirSync(outputDir, { recursive: true });
    state.server = await serve(webDir);
    state.browser = await launchBrowser();
  });
  // Each test's tabs close with it: every open tab is a game drawing each
  // frame in software, and on two cores a few of them left running slow the
  // launches of the tests after them past their timeouts.
  afterEach(async () => {
    for (const c of state.contexts.splice(0)) await c.close().catch(() => {});
  });
  after(async () => {
    await state.browser?.close();
    await state.server?.close();
  });

  state.context = async (options = desktop) => {
    const context = await state.browser.newContext(options);
    state.contexts.push(context);
    return context;
  };
  // A new tab with the game, at its first drawn frame. "?trace" has the page
  // write the game's trace (its debug lines name the right answers).
  state.open = async (context, path = '?trace', options = {}) => {
    return GamePage.open(context, state.server.url + path, options);
  };
  return state;
}

// The end of every test: nothing went wrong on the page meanwhile.
export function assertClean(game) {
  assert.deepEqual(game.problems(), [], 'the page logged errors or threw');
}
