// Compares a picture of the canvas with a reference picture, in a blank
// browser tab (the browser decodes and scales both).
//
// The comparison is by blocks of 8 x 8 design pixels: a block differs when
// its mean colour is off by more than `channel` in any channel. This holds
// for GPU and software drawing alike (filtering and blending rounding move
// single pixels, not block means), and for animation in small parts of the
// screen (a blinking badge, a wobbling button), while a wrong screen, a
// shifted or mis-scaled frame or missing text changes many blocks.
import { writeFileSync } from 'node:fs';

//
// `region` ([x, y, width, height] in design pixels from the top left, on
// the blocks' grid) compares only the blocks inside it: a small part of the
// screen whose loss the whole picture's share would hide.
export async function comparePictures(context, actualPng, referencePng,
  { channel = 40, differing = 0.08, diffFile, region = [0, 0, 1136, 640] } = {}) {
  const page = await context.newPage();
  try {
    const result = await page.evaluate(async ({ actual, reference, channel, region }) => {
      const W = 1136, H = 640, B = 8;
      const load = async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(W, H);
        const g = canvas.getContext('2d');
        g.imageSmoothingQuality = 'high';
        g.drawImage(bitmap, 0, 0, W, H);
        return { data: g.getImageData(0, 0, W, H).data, size: [bitmap.width, bitmap.height], canvas, g };
      };
      const a = await load(actual);
      const r = await load(reference);
      // The region's first block and its size, in blocks.
      const [rx, ry, bw, bh] = region.map((v) => Math.round(v / B));
      let differingBlocks = 0, sum = 0;
      const bad = [];
      for (let by = ry; by < ry + bh; ++by) {
        for (let bx = rx; bx < rx + bw; ++bx) {
          const m = [0, 0, 0, 0, 0, 0];
          for (let y = by * B; y < (by + 1) * B; ++y) {
            for (let x = bx * B; x < (bx + 1) * B; ++x) {
              const i = (y * W + x) * 4;
              for (let c = 0; c < 3; ++c) {
                m[c] += a.data[i + c];
                m[3 + c] += r.data[i + c];
              }
            }
          }
          let worst = 0;
          for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(m[c] - m[3 + c]) / (B * B));
          sum += worst;
          if (worst > channel) {
            ++differingBlocks;
            bad.push([bx, by]);
          }
        }
      }
      // A picture for a person: the actual frame dimmed, differing blocks red.
      const g = a.g;
      g.fillStyle = 'rgba(0,0,0,0.5)';
      g.fillRect(0, 0, W, H);
      g.fillStyle = 'rgba(255,0,0,0.8)';
      for (const [bx, by] of bad) g.fillRect(bx * B, by * B, B, B);
      const blob = await a.canvas.convertToBlob({ type: 'image/png' });
      const buf = new Uint8Array(await blob.arrayBuffer());
      let bin = '';
      for (let i = 0; i < buf.length; i += 0x8000) bin += String.fromCharCode(...buf.subarray(i, i + 0x8000));
      return {
        blocks: bw * bh, differingBlocks, meanBlockDifference: sum / (bw * bh),
        actualSize: a.size, referenceSize: r.size, diff: btoa(bin),
      };
    }, { actual: actualPng.toString('base64'), reference: referencePng.toString('base64'), channel, region });
    const share = result.differingBlocks / result.blocks;
    const same = share <= differing;
    if (!same && diffFile) writeFileSync(diffFile, Buffer.from(result.diff, 'base64'));
    delete result.diff;
    return { ...result, share, same };
  } finally {
    await page.close();
  }
}

// A picture of exactly the canvas's device pixels, as the page shows them
// (an element screenshot rounds its box out to whole CSS pixels, taking in
// the page beside the canvas at a ratio like 2.625).
export async function canvasPicture(game) {
  const page = game.page;
  const { box, ratio } = await page.locator('#canvas').evaluate((c) => {
    const r = c.getBoundingClientRect();
    return { box: { x: r.left, y: r.top, width: r.width, height: r.height }, ratio: window.devicePixelRatio };
  });
  const cdp = await page.context().newCDPSession(page);
  try {
    const { data } = await cdp.send('Page.captureScreenshot', { format: 'png', clip: { ...box, scale: ratio } });
    return Buffer.from(data, 'base64');
  } finally {
    await cdp.detach();
  }
}

// The edges of a picture of the canvas against a reference: the mean colour
// of each 8-pixel stretch of a band `band` design pixels deep along each of
// the four edges (both pictures scaled to the design's 1136 x 640). A frame
// drawn a few pixels short of the canvas, shifted or squashed leaves a band
// of another colour there, which block means over the whole picture hide.
// Returns the largest difference in a channel (0..255) for each edge.
export async function compareEdges(context, actualPng, referencePng, { band = 2 } = {}) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async ({ actual, reference, band }) => {
      const W = 1136, H = 640, S = 8;
      const load = async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(W, H);
        const g = canvas.getContext('2d');
        g.imageSmoothingQuality = 'high';
        g.drawImage(bitmap, 0, 0, W, H);
        return g.getImageData(0, 0, W, H).data;
      };
      const a = await load(actual);
      const r = await load(reference);
      // The largest difference of the mean colours over the stretches of a band.
      const worst = (x0, y0, w, h, alongX) => {
        let most = 0;
        for (let k = 0; k < (alongX ? w : h); k += S) {
          const m = [0, 0, 0, 0, 0, 0];
          let n = 0;
          for (let y = y0 + (alongX ? 0 : k); y < y0 + (alongX ? h : Math.min(h, k + S)); ++y) {
            for (let x = x0 + (alongX ? k : 0); x < x0 + (alongX ? Math.min(w, k + S) : w); ++x) {
              const i = (y * W + x) * 4;
              for (let c = 0; c < 3; ++c) {
                m[c] += a[i + c];
                m[3 + c] += r[i + c];
              }
              ++n;
            }
          }
          for (let c = 0; c < 3; ++c) most = Math.max(most, Math.abs(m[c] - m[3 + c]) / n);
        }
        return Math.round(most);
      };
      return {
        top: worst(0, 0, W, band, true),
        bottom: worst(0, H - band, W, band, true),
        left: worst(0, 0, band, H, false),
        right: worst(W - band, 0, band, H, false),
      };
    }, { actual: actualPng.toString('base64'), reference: referencePng.toString('base64'), band });
  } finally {
    await page.close();
  }
}
