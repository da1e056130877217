// The page on a phone-like browser: touch only, a device pixel ratio of 3.
// Held in landscape it fills the largest 1136:640 rectangle, sharp, and a
// question is played by touch; held upright it asks to turn the phone. At
// the sizes and ratios of common phones the page draws what the native
// program draws, to the canvas's edges.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { pressButton } from './lib/access.mjs';
import { readyAt, sleepUntil } from './lib/flows.mjs';
import { added, scene } from './lib/game.mjs';
import { canvasPicture, compareEdges, comparePictures } from './lib/picture.mjs';
import { assertClean, outputDir, referenceDir, useBrowser } from './lib/setup.mjs';

const web = useBrowser();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The design points of the touches that ended since line `from`, rounded
// to 5 units (a point maps to a pixel and back).
function touchesSeen(game, from) {
  return game.texts(from).map((t) => /^Vec2\((-?\d+),(-?\d+)\)$/.exec(t)).filter(Boolean)
    .map((m) => [Math.round(Number(m[1]) / 5) * 5, Math.round(Number(m[2]) / 5) * 5]);
}
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const landscape = { ...phone, viewport: { width: 844, height: 390 } };
const portrait = { ...phone, viewport: { width: 390, height: 844 } };

test('landscape phone: the canvas fills the largest 1136:640 rectangle at 3 pixels a point; a question played by touch', async () => {
  const context = await web.context(landscape);
  const game = await web.open(context);
  const box = await game.canvas();
  const width = Math.min(844, 390 * 1136 / 640);
  const height = width * 640 / 1136;
  assert.ok(Math.abs(box.width - width) <= 2 && Math.abs(box.height - height) <= 2,
    `canvas ${box.width} x ${box.height}, expected ${width.toFixed(1)} x ${height.toFixed(1)}`);
  assert.ok(Math.abs(box.x - (844 - width) / 2) <= 2 && Math.abs(box.y - (390 - height) / 2) <= 2,
    `canvas at ${box.x}, ${box.y}: not centred`);
  const backing = await game.page.locator('canvas').first().evaluate((c) => [c.width, c.height]);
  assert.ok(Math.abs(backing[0] - width * 3) <= 4 && Math.abs(backing[1] - height * 3) <= 4,
    `the canvas draws ${backing[0]} x ${backing[1]} pixels for ${width.toFixed(1)} x ${height.toFixed(1)} points at ratio 3`);
  // Outside the canvas the page is black.
  const shot = await game.page.screenshot({ clip: { x: 0, y: 0, width: 20, height: 390 }, scale: 'css' });
  const outside = await game.page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let max = 0;
    for (let i = 0; i < d.length; i += 4) max = Math.max(max, d[i], d[i + 1], d[i + 2]);
    return max;
  }, shot.toString('base64'));
  assert.ok(outside <= 8, `the page beside the canvas is not black (brightest channel ${outside})`);

  // One touch is one touch to the game (every ended touch on the menu logs
  // its design point): not two, for the mouse event the browser makes from
  // it too, and a second finger is ignored.
  await sleep(1500);
  let from = game.lines.length;
  await game.tap([200, 560]);
  await sleep(500);
  assert.deepEqual(touchesSeen(game, from), [[200, 560]]);
  from = game.lines.length;
  const a = await game.pagePoint([150, 500]);
  const b = await game.pagePoint([700, 100]);
  const cdp = await context.newCDPSession(game.page);
  const point = (p, id) => ({ x: p.x, y: p.y, id });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(a, 1)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(a, 1), point(b, 2)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(a, 1)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(500);
  assert.deepEqual(touchesSeen(game, from), [[150, 500]], 'two fingers: only the first one is a touch');

  const q = await game.startGame({ touch: true });
  const verdict = await game.answer(q, q.right, { touch: true });
  assert.equal(verdict.text, 'Ans Right');
  const audio = (await game.probe()).audio;
  assert.ok(audio.includes('running'), `no audio running after the first touch (${audio.join(', ') || 'no audio context'})`);
  assertClean(game);
});

test('portrait phone: the page asks to turn the phone', async () => {
  const context = await web.context(portrait);
  const game = await web.open(context, '', { firstFrame: false });
  const notice = game.page.getByText(/turn your phone/i);
  await notice.first().waitFor({ state: 'visible', timeout: 5000 });
  assertClean(game);
});

// Phones held sideways: their pages' sizes in CSS pixels and their device
// pixel ratios, most of them no whole number of pixels a point.
const phones = [
  { width: 915, height: 412, ratio: 2.625 },
  { width: 851, height: 393, ratio: 2.75 },
  { width: 844, height: 390, ratio: 3 },
  { width: 800, height: 360, ratio: 2 },
];
// An edge band's colour may be off by this much (0..255) from the native
// picture's; a frame a few pixels short of the canvas is off by 25 to 130.
const EDGE_LEVELS = 10;

for (const { width, height, ratio } of phones) {
  test(`${width} x ${height} at ratio ${ratio}: the menu and the quit popup are the native pictures, to the canvas's edges`, async () => {
    const context = await web.context({ ...phone, deviceScaleFactor: ratio, viewport: { width, height } });
    const game = await web.open(context);
    const name = `phone_${width}x${height}`;
    // The picture `reference` shows, once the screen has come to it; its
    // edges as the native picture's.
    const expectPicture = async (reference, what) => {
      const native = readFileSync(join(referenceDir, `${reference}.png`));
      const diffFile = join(outputDir, `${name}_${reference}.diff.png`);
      const end = Date.now() + 10000;
      for (;;) {
        const shot = await canvasPicture(game);
        const whole = await comparePictures(context, shot, native, { diffFile: Date.now() > end ? diffFile : undefined });
        const edges = await compareEdges(context, shot, native);
        if (whole.same && Object.values(edges).every((d) => d <= EDGE_LEVELS)) return;
        if (Date.now() > end) {
          assert.fail(`${what} at ${width} x ${height}, ratio ${ratio}: ${whole.differingBlocks} of ${whole.blocks} blocks ` +
            `differ (see ${diffFile}); the edges are off by ${JSON.stringify(edges)} levels`);
        }
        await sleep(400);
      }
    };
    await game.waitForLine(scene('MainScreen'), { from: 0 });
    await sleep(1200);
    await expectPicture('main_menu', 'the main menu');

    // Pressed as a screen reader presses (a tap would ask for fullscreen,
    // where headless Chromium drops the emulated pixel ratio).
    const from = game.lines.length;
    await pressButton(game, 'Play', scene('LoadingScreen'));
    const q = await game.question(1, from);
    await sleepUntil(readyAt(q));
    await pressButton(game, 'Quit', added('ExitPopup'));
    // Dropped in after 1 s, as in the native picture.
    await sleep(1000);
    await expectPicture('quit_popup', 'the quit popup');
    assertClean(game);
  });
}
