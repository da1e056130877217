// The page as a phone's browser runs it: turned upright it waits as an app in
// the background, the canvas keeps clear of the notch, the browser's back is
// the game's back key, sound starts on whatever gesture comes first, the exit
// dialog's keys are its own, and faults of the storage lose nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sleep } from './lib/flows.mjs';
import { AT, GamePage, native, probeScript, scene } from './lib/game.mjs';
import { assertClean, useBrowser } from './lib/setup.mjs';
import { hidingScript, setHidden } from './lib/visibility.mjs';

const web = useBrowser();
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const landscape = { width: 844, height: 390 };
const upright = { width: 390, height: 844 };
const dialogShown = (ev) => ev?.ev === 'dialog';
const paused = (ev) => ev?.ev === 'pause';
const resumed = (ev) => ev?.ev === 'resume';

// A phone's page, to be hidden and shown as the browser does it.
async function phonePage() {
  const context = await web.context({ ...phone, viewport: landscape });
  await context.addInitScript({ content: hidingScript });
  return { context, game: await web.open(context) };
}

test('upright mid-question the game waits: 10 s later the countdown is where it was; hidden and upright resume only together', async () => {
  const { game } = await phonePage();
  const q = await game.startGame({ touch: true });
  await sleep(Math.max(0, q.at + 7000 - Date.now()));

  const from = game.lines.length;
  await game.page.setViewportSize(upright);
  const pause = await game.waitForLine(paused, { from, timeout: 3000 });
  // Touches behind the notice are not the game's.
  await game.page.touchscreen.tap(195, 422);
  await sleep(10000);
  await setHidden(game, true);
  await setHidden(game, false);
  await sleep(500);
  assert.equal(game.find(resumed, from), null, 'shown again while upright: the game resumed behind the notice');
  await game.page.setViewportSize(landscape);
  const resume = await game.waitForLine(resumed, { from, timeout: 3000 });
  assert.equal(resume.ev.t, pause.ev.t, `the game clock ran ${(resume.ev.t - pause.ev.t).toFixed(2)} s behind the notice`);
  assert.equal(game.find(/^(Ans Right|wrong Ans)$/, from), null, 'the question was decided behind the notice');
  const verdict = await game.answer(q, q.right, { touch: true });
  assert.equal(verdict.text, 'Ans Right');
  assertClean(game);
});

test('hidden, turned upright and shown again: the game stays in the background, not a frame of it resumes', async () => {
  const { game } = await phonePage();
  await sleep(1500);
  const from = game.lines.length;
  await setHidden(game, true);
  await game.waitForLine(paused, { from, timeout: 3000 });
  // Turned while hidden: the page draws no frame before it is shown.
  await game.page.setViewportSize(upright);
  await setHidden(game, false);
  await sleep(1000);
  assert.equal(game.find(resumed, from), null, 'shown upright: the game resumed');
  await game.page.setViewportSize(landscape);
  await game.waitForLine(resumed, { from, timeout: 3000 });
  assert.equal(game.events(paused, from).length, 1, 'the game paused more than once');
  assertClean(game);
});

test('a notch: the canvas is the largest 1136:640 rectangle inside the safe area, its backbuffer exactly its device pixels', async () => {
  const context = await web.context({ ...phone, viewport: landscape });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  // Side insets of a notch and rounded corners, and a home bar below.
  const inset = { top: 10, left: 44, bottom: 21, right: 44 };
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {
    insets: { top: inset.top, topMax: inset.top, left: inset.left, leftMax: inset.left, bottom: inset.bottom,
      bottomMax: inset.bottom, right: inset.right, rightMax: inset.right },
  });
  await page.addInitScript({ content: probeScript });
  const game = new GamePage(page);
  await game.goto(web.server.url);
  const { box, backing } = await game.page.locator('#canvas').evaluate((c) => {
    const r = c.getBoundingClientRect();
    return { box: { x: r.left, y: r.top, width: r.width, height: r.height }, backing: [c.width, c.height] };
  });
  const right = landscape.width - inset.right, bottom = landscape.height - inset.bottom;
  assert.ok(box.x >= inset.left - 0.01 && box.x + box.width <= right + 0.01 &&
    box.y >= inset.top - 0.01 && box.y + box.height <= bottom + 0.01,
    `canvas ${JSON.stringify(box)}: not inside the safe area ${JSON.stringify(inset)}`);
  // The largest such rectangle, on whole device pixels (here the height
  // decides, and its size in points is not a whole number).
  const width = Math.floor(Math.min((right - inset.left) * 3, (bottom - inset.top) * 3 * 1136 / 640));
  const height = Math.floor(width * 640 / 1136);
  assert.ok(Math.abs(box.width * 3 - width) < 0.5 && Math.abs(box.height * 3 - height) < 0.5,
    `canvas ${box.width} x ${box.height} points, the largest is ${width / 3} x ${height / 3}`);
  assert.deepEqual(backing, [width, height], 'the backbuffer is not the canvas\'s device pixels');
  const sound = await game.pagePoint(AT.sound);
  assert.ok(sound.x < right && sound.y > inset.top, 'the sound button is under an inset');
  assertClean(game);
});

test('the browser\'s back is the back key: on the main menu the exit dialog; two backs in a row leave the page', async () => {
  const context = await web.context({ ...phone, viewport: landscape });
  const game = await web.open(context);
  const url = game.page.url();
  await sleep(1500);
  await game.tap([200, 560]);
  let from = game.lines.length;
  await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await game.waitForLine(dialogShown, { from, timeout: 5000 });
  assert.equal(game.page.url(), url, 'the back left the page');
  // NO is a gesture: the page holds its entry again.
  await game.page.getByRole('dialog').getByRole('button', { name: 'NO' }).tap();
  await game.waitForLine(native('alertDidDismiss'), { from });

  from = game.lines.length;
  await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await game.waitForLine(dialogShown, { from, timeout: 5000 });
  await game.page.goBack({ waitUntil: 'commit' });
  await game.page.waitForURL((u) => u.href !== url, { timeout: 5000 });
  assertClean(game);
});

// Goes back in the browser's history (on the page's own entry a back
// stays on the page; playwright may wait in vain for a load then).
const back = (game) => game.page.goBack({ waitUntil: 'commit', timeout: 3000 }).catch(() => {});

for (const [how, again] of [
  ['a reload', (game) => game.reload()],
  ['"Start again"', async (game) => {
    const from = game.lines.length;
    await game.page.keyboard.press('Escape');
    await game.waitForLine(dialogShown, { from });
    await game.page.getByRole('dialog').getByRole('button', { name: 'YES' }).tap();
    const restart = game.page.getByRole('button', { name: 'Start again' });
    await restart.waitFor({ state: 'visible', timeout: 10000 });
    game.mark = game.lines.length;
    await Promise.all([game.page.waitForEvent('load'), restart.tap()]);
    await game.waitForFirstFrame();
  }],
]) {
  test(`after ${how} the page's history entry is still one: a back opens the exit dialog, the next one leaves`, async () => {
    const context = await web.context({ ...phone, viewport: landscape });
    const game = await web.open(context);
    const url = game.page.url();
    await sleep(1500);
    await game.tap([200, 560]);
    await again(game);
    await game.waitForLine(scene('MainScreen'));
    await sleep(1500);
    await game.tap([200, 560]);
    const from = game.lines.length;
    await back(game);
    await game.waitForLine(dialogShown, { from, timeout: 5000 });
    assert.equal(game.page.url(), url, 'the back left the page');
    await back(game);
    await game.page.waitForURL((u) => u.href !== url, { timeout: 5000 });
    assertClean(game);
  });
}

test('in a game a back does nothing: the page says the next one leaves, on the page and in the live region; the game goes on', async () => {
  const context = await web.context({ ...phone, viewport: landscape });
  const game = await web.open(context);
  const url = game.page.url();
  const notice = game.page.locator('#back-notice');
  const q = await game.startGame({ touch: true });
  await sleep(Math.max(0, q.at + 2000 - Date.now()));
  let from = game.lines.length;
  await back(game);
  await game.waitForLine(/^page: back: the next back leaves the game$/, { from, timeout: 5000 });
  assert.equal(game.page.url(), url, 'the back left the page');
  await notice.waitFor({ state: 'visible', timeout: 1000 });
  assert.match(await notice.innerText(), /back again.*leave/i);
  const live = await game.page.locator('#access-live').innerText();
  assert.ok(live.includes(await notice.innerText()), `the live region says "${live}"`);
  // For two seconds, while the question goes on.
  await notice.waitFor({ state: 'hidden', timeout: 5000 });
  assert.equal(game.find((ev) => ev?.ev === 'pause', from), null, 'the game paused');
  const verdict = await game.answer(q, q.right, { touch: true });
  assert.equal(verdict.text, 'Ans Right');

  // The touch held the page's entry again: a back is said again, and the
  // one after it leaves.
  from = game.lines.length;
  await back(game);
  await game.waitForLine(/^page: back: the next back leaves the game$/, { from, timeout: 5000 });
  await back(game);
  await game.page.waitForURL((u) => u.href !== url, { timeout: 5000 });
  assertClean(game);
});

for (const first of ['key', 'tap']) {
  test(`sound starts on a first ${first}, and the page says so once`, async () => {
    const context = await web.context({ ...phone, viewport: landscape });
    const game = await web.open(context);
    await sleep(1000);
    // As on a phone, no sound before the player's first gesture (read from
    // the probe's lines: asking the page would count as a gesture).
    assert.deepEqual(game.texts(0).filter((t) => t.startsWith('probe: audio')), ['probe: audio suspended'],
      'the sound ran before any gesture');
    if (first === 'key') {
      // Escape is no user activation: the browser refuses sound then, and
      // the next key must ask again.
      const from = game.lines.length;
      await game.page.keyboard.press('Escape');
      await game.waitForLine(dialogShown, { from });
      await game.page.keyboard.press('Escape');
      await game.waitForLine(native('alertDidDismiss'), { from });
      await sleep(300);
      assert.deepEqual(game.texts(0).filter((t) => t.startsWith('probe: audio')), ['probe: audio suspended'],
        'the sound ran after an Escape');
      await game.page.keyboard.press('Enter');
    } else {
      await game.tap([200, 560]);
    }
    await game.waitForLine(/^page: audio running$/, { from: 0, timeout: 5000 });
    assert.deepEqual((await game.probe()).audio, ['running']);
    await game.tap([300, 560]);
    await sleep(500);
    assert.equal(game.texts(0).filter((t) => t === 'page: audio running').length, 1, '"audio running" said more than once');
    assertClean(game);
  });
}

test('the exit dialog\'s keys: focus on NO, Enter and Space press it, a held Escape and quick Escapes open one dialog', async () => {
  const context = await web.context();
  const game = await web.open(context);
  const page = game.page;
  const dialog = page.getByRole('dialog');
  await sleep(1500);
  const dialogs = (from) => game.events(dialogShown, from).length;
  const answered = async (from, which) => {
    const line = await game.waitForLine(native('alertDidDismiss'), { from });
    assert.equal(line.ev.args[1], which);
    await dialog.waitFor({ state: 'hidden', timeout: 5000 });
  };

  for (const key of ['Enter', ' ']) {
    const from = game.lines.length;
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'NO');
    await page.keyboard.press(key);
    await answered(from, -2);
  }

  // Escape held on the dialog closes it on the key-down; its key-up is the
  // dialog's too and opens nothing.
  let from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  await page.keyboard.down('Escape');
  await answered(from, 0);
  await page.keyboard.up('Escape');
  await sleep(700);
  assert.equal(dialogs(from), 1, 'the key-up of the Escape that closed the dialog opened it again');

  // Three quick Escapes (in one frame): one dialog.
  from = game.lines.length;
  await page.evaluate(() => {
    for (let i = 0; i < 3; ++i) {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
      }
    }
  });
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  await sleep(700);
  assert.equal(dialogs(from), 1, 'quick Escapes queued more than one dialog');
  await page.keyboard.press('Enter');
  await answered(from, -2);

  // A press on the game released over a dialog still ends there: the next
  // click counts.
  const start = await game.pagePoint([200, 560]);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  from = game.lines.length;
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'visible', timeout: 10000 });
  await page.mouse.up();
  await dialog.getByRole('button', { name: 'NO' }).click();
  await answered(from, -2);
  // (past the menu's 0.4 s debounce, which a slow machine stretches)
  await sleep(1000);
  from = game.lines.length;
  await game.click(AT.play);
  await game.waitForLine(scene('LoadingScreen'), { from, timeout: 10000 });
  assertClean(game);
});

// Faults of the browser's storage, each set up before the page's scripts.
const storageFaults = [
  {
    name: 'reading throws, writing works: the stored value is left as it is',
    setup: () => {
      localStorage.setItem('quizzaro.settings', '{"DayChange": 7, "isVideoClosed": true}');
      Storage.prototype.getItem = () => { throw new DOMException('the storage is unreadable', 'SecurityError'); };
    },
    check: async (game, warnings) => {
      assert.ok(warnings.some((w) => /cannot read "quizzaro\.settings"/.test(w)), warnings.join('\n'));
      const stored = await game.page.evaluate(() => JSON.stringify(Object.assign({}, localStorage)));
      assert.deepEqual(JSON.parse(stored), { 'quizzaro.settings': '{"DayChange": 7, "isVideoClosed": true}' });
    },
  },
  {
    name: 'getItem answers a number: the game starts on the defaults',
    setup: () => { Storage.prototype.getItem = () => 42; },
    check: async (game, warnings) => {
      assert.ok(warnings.some((w) => /not text/.test(w)), warnings.join('\n'));
    },
  },
  {
    name: 'a damaged value too big to copy aside: said once, and the settings are saved over it',
    setup: () => {
      const quota = 3 << 20;
      localStorage.clear();
      localStorage.setItem('quizzaro.settings', '{"DayChange": ' + '9'.repeat(2 << 20));
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        let used = String(value).length;
        for (let i = 0; i < this.length; ++i) if (this.key(i) !== key) used += this.getItem(this.key(i)).length;
        if (used > quota) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    },
    check: async (game, warnings) => {
      await game.startGame();
      assert.equal(warnings.filter((w) => /could not be kept aside \(/.test(w)).length, 1, warnings.join('\n'));
      assert.equal(warnings.filter((w) => /gave way to the game's settings/.test(w)).length, 1, warnings.join('\n'));
      const stored = await game.page.evaluate(() => localStorage.getItem('quizzaro.settings'));
      assert.ok(stored.length < 1000 && JSON.parse(stored).DayChange === new Date().getDate(), 'the settings were not saved');
    },
  },
  {
    name: 'a number of 4 million digits: the warning quotes a short excerpt',
    setup: () => { localStorage.setItem('quizzaro.settings', '{"DayChange": 1' + '7'.repeat(4e6) + 'x}'); },
    check: async (game, warnings) => {
      assert.ok(warnings.some((w) => /damaged/.test(w)), warnings.join('\n'));
    },
  },
];

test('faults of the storage: a read failure is not an empty store, odd values start the game, big damage is said once', async () => {
  for (const fault of storageFaults) {
    const context = await web.context();
    try {
      await context.addInitScript(`(${fault.setup})();`);
      const game = await web.open(context, '?trace', { firstFrame: true });
      await game.waitForLine(scene('MainScreen'), { from: 0 });
      await sleep(500);
      const warnings = game.lines.filter((l) => l.type === 'warning').map((l) => l.text);
      assert.ok(warnings.every((w) => w.length < 600), `a warning of ${Math.max(...warnings.map((w) => w.length))} characters`);
      await fault.check(game, warnings);
      assertClean(game);
    } catch (e) {
      e.message = `${fault.name}: ${e.message}`;
      throw e;
    } finally {
      await context.close();
    }
  }
});
