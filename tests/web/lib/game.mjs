// The game's page in a browser tab, driven as a player drives it: clicks or
// touches on design points, the game's own log lines on the console read to
// know what happened.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const probeScript = readFileSync(join(here, 'probe.js'), 'utf8');

export const DESIGN = { width: 1136, height: 640 };

// Where things rest (design units, origin bottom left).
export const AT = {
  play: [940, 355],
  sound: [1076, 580],
  option: [[281, 241], [855, 241], [281, 154], [855, 154]],
  poll: [438, 451],
  phone: [538, 451],
  fifty: [638, 451],
  quit: [93, 588],
  prizeButton: [1079, 457],
  home: [568, 196],
  quitYes: [383, 196],
  quitNo: [750, 196],
  pollClose: [568, 160],
  phoneClose: [568, 339],
};

// Console noise of the browser itself, not of the page.
export const harmless = [
  /ScriptProcessorNode is deprecated/i,
  /GPU stall due to ReadPixels/i,
  /Automatic fallback to software WebGL has been deprecated/i,
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Matchers of the game's events, for `find`, `waitForLine` and `pressUntil`.
export const scene = (name) => (ev) => ev?.ev === 'scene' && ev.name === name;
export const added = (cls) => (ev) => ev?.ev === 'added' && ev.class === cls;
export const removed = (cls) => (ev) => ev?.ev === 'removed' && ev.class === cls;
export const javaCall = (method) => (ev) => ev?.ev === 'java' && ev.method === method;
export const native = (method) => (ev) => ev?.ev === 'native' && ev.method === method;

export class GamePage {
  constructor(page) {
    this.page = page;
    this.lines = [];     // every console message: {type, text, at}
    this.errors = [];    // uncaught exceptions and console errors
    page.on('console', (msg) => {
      // The game writes each of its events as one JSON line (the headless
      // trace's form); its debug lines are the "log" events.
      const entry = { type: msg.type(), text: msg.text(), at: Date.now(), ev: null };
      if (entry.text.startsWith('{')) {
        try {
          const ev = JSON.parse(entry.text);
          if (ev && typeof ev.ev === 'string') {
            entry.ev = ev;
            if (ev.ev === 'log') entry.text = ev.text;
          }
        } catch { /* not one of the game's lines */ }
      }
      this.lines.push(entry);
      if (entry.type === 'error' && !harmless.some((re) => re.test(entry.text))) {
        this.errors.push(`console error: ${entry.text}`);
      }
    });
    page.on('pageerror', (error) => this.errors.push(`uncaught: ${error.stack || error.message}`));
    page.on('crash', () => this.errors.push('the tab crashed'));
  }

  // A new tab of `context` with the probe installed, opened at `url`.
  static async open(context, url, { firstFrame = true } = {}) {
    const page = await context.newPage();
    await page.addInitScript({ content: probeScript });
    const game = new GamePage(page);
    await game.goto(url, { firstFrame });
    return game;
  }

  async goto(url, { firstFrame = true } = {}) {
    this.mark = this.lines.length;
    await this.page.goto(url, { waitUntil: 'load' });
    if (firstFrame) await this.waitForFirstFrame();
  }

  async reload() {
    this.mark = this.lines.length;
    await this.page.reload({ waitUntil: 'load' });
    await this.waitForFirstFrame();
  }

  // Console errors and uncaught exceptions seen so far.
  problems() {
    return [...this.errors];
  }

  // Whether the page still runs its frames, for a timeout's message.
  async loopText() {
    const frame = () => this.page.evaluate(() => window.Browser?.mainLoop?.currentFrameNumber ?? null).catch(() => null);
    const first = await frame();
    await sleep(500);
    const second = await frame();
    if (first === null || second === null) return 'its frames could not be counted';
    return `${second - first} frames in 0.5 s`;
  }

  // The same, for a timeout's message: what went wrong is often why.
  errorsText() {
    return this.errors.length ? `\n  the page's errors:\n  ${this.errors.join('\n  ')}` : '';
  }

  async probe() {
    return this.page.evaluate(() => {
      const p = window.__quizzaroProbe;
      // The page's own report of its first drawn frame where it makes one.
      const page = typeof window.quizzaroFirstFrame === 'number' ? window.quizzaroFirstFrame : null;
      return { firstDraw: p.firstDraw, firstFrame: page ?? p.firstFrame, probeFirstFrame: p.firstFrame,
        audio: p.audio.map((c) => c.state) };
    });
  }

  // Waits for the page's first drawn frame; a page that failed says why.
  // The probe says it on the console: asking the page would be a user
  // gesture, which lets the page start sound (and more) before any player
  // did anything.
  async waitForFirstFrame(timeout = 20000) {
    const end = Date.now() + timeout;
    for (;;) {
      if (this.find(/^probe: first frame$/, this.mark ?? 0)) break;
      if (this.errors.length || Date.now() > end) {
        const tail = this.texts(Math.max(0, this.lines.length - 10)).join('\n  ');
        // How far the splash got ("Loading 40 %", "Starting 95 %").
        const splash = await this.page.locator('#splash-status').textContent({ timeout: 1000 }).catch(() => '?');
        throw new Error(`the page drew no frame${this.errors.length ? '' : ` within ${timeout} ms`} (the splash ` +
          `says "${splash}"):\n  ${this.errors.join('\n  ')}\n  last console lines:\n  ${tail}`);
      }
      await sleep(50);
    }
    this.firstFrameAt = Date.now();
  }

  // Console texts from index `from` on.
  texts(from = 0) {
    return this.lines.slice(from).map((l) => l.text);
  }

  // The first console line from index `from` on that `what` matches: a
  // regular expression tried on the text (a debug line's own text), or a
  // function given the game's event (null for other lines) and the entry.
  find(what, from = this.mark ?? 0) {
    for (let i = from; i < this.lines.length; ++i) {
      const line = this.lines[i];
      const m = what instanceof RegExp ? what.exec(line.text) : (what(line.ev, line) ? [line.text] : null);
      if (m) return { index: i, text: line.text, match: m, at: line.at, ev: line.ev };
    }
    return null;
  }

  // Every game event from index `from` on that `ok` accepts.
  events(ok = () => true, from = 0) {
    return this.lines.slice(from).filter((l) => l.ev && ok(l.ev)).map((l) => l.ev);
  }

  // Waits for a console line matching `re` at index `from` or later.
  async waitForLine(re, { from = this.mark ?? 0, timeout = 15000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const found = this.find(re, from);
      if (found) return found;
      if (Date.now() > end) {
        const tail = this.texts(Math.max(from, this.lines.length - 15)).join('\n  ');
        throw new Error(`no console line ${re} within ${timeout} ms; last lines:\n  ${tail}${this.errorsText()}`);
      }
      await sleep(50);
    }
  }

  async canvas() {
    const box = await this.page.locator('canvas').first().boundingBox();
    if (!box) throw new Error('the page shows no canvas');
    return box;
  }

  // A design point as a point of the page (CSS pixels).
  async pagePoint([x, y]) {
    const box = await this.canvas();
    return {
      x: box.x + (x / DESIGN.width) * box.width,
      y: box.y + ((DESIGN.height - y) / DESIGN.height) * box.height,
    };
  }

  async click(point) {
    const p = await this.pagePoint(point);
    await this.page.mouse.click(p.x, p.y);
  }

  async tap(point) {
    const p = await this.pagePoint(point);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  async press(point, { touch = false } = {}) {
    return touch ? this.tap(point) : this.click(point);
  }

  // Presses `point` every `every` ms until a console line matching `re`
  // comes (after the first press), or `timeout` passes. Presses that come
  // too early find the target not yet there or touches still off, which is
  // the game's own rule; once the line is there no more presses are made.
  // `also`: more points, pressed in turn with `point`. A press that takes
  // the browser more than 2 s (on a busy machine the page can stall for
  // tens of seconds) does not count against `timeout`: the game did not
  // have that time to answer.
  async pressUntil(point, re, { touch = false, every = 300, timeout = 15000, also = [] } = {}) {
    const from = this.lines.length;
    let end = Date.now() + timeout;
    const points = [...also, point];
    for (let k = 0; ; ++k) {
      const began = Date.now();
      await this.press(points[k % points.length], { touch });
      end += Math.max(0, Date.now() - began - 2000);
      const stop = Date.now() + every;
      while (Date.now() < stop) {
        const found = this.find(re, from);
        if (found) return found;
        await sleep(25);
      }
      if (Date.now() > end) {
        const tail = this.texts(Math.max(from, this.lines.length - 15)).join('\n  ');
        throw new Error(`pressing (${point}) never gave ${re} within ${timeout} ms (${await this.loopText()}); ` +
          `lines since:\n  ${tail}${this.errorsText()}`);
      }
    }
  }

  // From the main menu into a game: play, the loading screen, the play
  // screen's first question. Returns the question (see `question`).
  async startGame({ touch = false } = {}) {
    const from = this.lines.length;
    await this.pressUntil(AT.play, scene('LoadingScreen'), { touch, timeout: 20000 });
    return this.question(1, from);
  }

  // Question n as it comes on screen: its right option (0 to 3, read from
  // the "Final ANs= " line just before "Ans is : ") and when it came.
  async question(n, from = this.lines.length) {
    const found = await this.waitForLine(/^Ans is : /, { from, timeout: 30000 });
    let right = null;
    for (let i = found.index - 1; i >= from && right === null; --i) {
      const m = /Final ANs= (\d+)/.exec(this.lines[i].text);
      if (m) right = Number(m[1]);
    }
    if (right === null || right < 0 || right > 3) {
      throw new Error(`question ${n}: no "Final ANs" line before "${found.text}"`);
    }
    return { n, right, text: found.text.slice('Ans is : '.length), at: found.at, index: found.index };
  }

  // Answers question q with option `choice`; resolves on the game's verdict
  // line ("Ans Right" or "wrong Ans").
  // `also`: points pressed in turn with the option (a popup's close).
  async answer(q, choice, { touch = false, also = [] } = {}) {
    // Touches come on 6.4 s (first question) or 5.9 s (later ones) after
    // the question is built; start pressing a little before.
    const ready = q.at + (q.n === 1 ? 6400 : 5900) - 400;
    const wait = ready - Date.now();
    if (wait > 0) await sleep(wait);
    return this.pressUntil(AT.option[choice], /^(Ans Right|wrong Ans)$/, { touch, timeout: 20000, also });
  }

  // Answers right and returns the next question once it is built.
  async answerRight(q, options = {}) {
    const from = this.lines.length;
    const verdict = options.verdict ?? await this.answer(q, q.right, options);
    if (verdict.text !== 'Ans Right') throw new Error(`question ${q.n}: "${verdict.text}" for the right option`);
    if (q.n === 16) return null;
    return this.question(q.n + 1, from);
  }

  async storage() {
    return this.page.evaluate(() => {
      const out = {};
      for (let i = 0; i < localStorage.length; ++i) {
        const k = localStorage.key(i);
        out[k] = localStorage.getItem(k);
      }
      return out;
    });
  }
}

// The game's settings as the page stored them: either one stored value
// holding them all (a JSON object), or one stored value a setting.
export function settingsIn(storage) {
  const known = ['DayChange', 'VideoAdshow_0', 'VideoAdshow_1', 'isVideoClosed'];
  const parse = (v) => {
    try { return JSON.parse(v); } catch { return v; }
  };
  const values = 'quizzaro.settings' in storage ? [storage['quizzaro.settings']] : Object.values(storage);
  for (const value of values) {
    const v = parse(value);
    if (v && typeof v === 'object' && known.some((k) => k in v)) return v.values && typeof v.values === 'object' ? v.values : v;
  }
  const out = {};
  for (const [k, value] of Object.entries(storage)) {
    const name = known.find((n) => k === n || k.endsWith(`/${n}`) || k.endsWith(`.${n}`) || k.endsWith(`:${n}`));
    if (name) out[name] = parse(value);
  }
  return out;
}

// Waits until the stored settings satisfy `ok`; returns them.
export async function waitForSettings(game, ok, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = settingsIn(await game.storage());
    if (ok(s)) return s;
    if (Date.now() > end) throw new Error(`the stored settings never became as expected: ${JSON.stringify(s)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
