// The page as a screen reader meets it: the accessible mirror's buttons
// (pressed as a screen reader presses them: a click event on the element,
// no pointer anywhere), what its live region said, the browser's own
// accessibility tree and axe-core's verdict; and the question bank, to know
// what a question's text is without asking the page.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { sleep } from './flows.mjs';
import { root } from './setup.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const LETTERS = ['A', 'B', 'C', 'D'];

// The question bank's rows: [question, option 1, ..., option 4, right 1..4].
let bank = null;
export function questionBank() {
  if (!bank) {
    bank = readFileSync(join(root, 'game/questions/questions.inc'), 'utf8').split('\n')
      .filter((line) => line.trim().startsWith('{'))
      .map((line) => JSON.parse(`[${line.trim().replace(/^\{/, '').replace(/\},?$/, '')}]`));
  }
  return bank;
}

// The bank row of question q: the last "Current Question No = N" line
// before its "Ans is : " line.
export function bankRow(game, q) {
  for (let i = q.index - 1; i >= 0; --i) {
    const m = /^Current Question No = (\d+)$/.exec(game.lines[i].text);
    if (m) return questionBank()[Number(m[1])];
  }
  throw new Error(`question ${q.n}: no "Current Question No" line before it`);
}

// The name of option k of question q as the game names its button.
export const optionName = (q, k, row) => `${LETTERS[k]}: ${k === q.right ? q.text : row[k + 1]}`;

// Everything the live region says from now on, in order (a list that grows).
export async function listen(game) {
  await game.page.evaluate(() => {
    window.__said = [];
    new MutationObserver((changes) => {
      for (const c of changes) for (const n of c.addedNodes) window.__said.push(n.textContent);
    }).observe(document.getElementById('access-live'), { childList: true });
  });
}
export const said = (game) => game.page.evaluate(() => window.__said.slice());

// Waits until the live region has said something `re` matches; returns it.
export async function waitToHear(game, re, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const heard = (await said(game)).find((text) => re.test(text));
    if (heard !== undefined) return heard;
    if (Date.now() > end) throw new Error(`the live region never said ${re}; it said:\n  ${(await said(game)).join('\n  ')}`);
    await sleep(100);
  }
}

// The mirror's button of that exact name.
export const mirrorButton = (game, name) => game.page.getByRole('button', { name, exact: true });

// The mirror's texts and buttons' names as they are now.
export const mirrorTexts = (game) => game.page.locator('#access-texts p').evaluateAll((ps) => ps.map((p) => p.textContent));
export const buttonNames = (game) => game.page.locator('#access-buttons button').evaluateAll((bs) => bs.map((b) => b.dataset.name));

// Every element that takes the page's focus from now on, by its button's
// name or its id or tag (a list that grows).
export async function watchFocus(game) {
  await game.page.evaluate(() => {
    window.__focused = [];
    document.addEventListener('focusin', (e) => window.__focused.push(e.target.dataset?.name ?? (e.target.id || e.target.tagName)));
  });
}
export const focused = (game) => game.page.evaluate(() => window.__focused.slice());

// Presses the mirror's button `name` once, as soon as there is one.
export async function pressOnce(game, name, timeout = 15000) {
  const button = mirrorButton(game, name);
  await button.waitFor({ state: 'attached', timeout });
  await button.dispatchEvent('click');
}

// Where the page's focus is: a mirror button's name, else the element's id
// or tag.
export const pageFocus = (game) => game.page.evaluate(() => {
  const el = document.activeElement;
  return el?.dataset?.name ?? (el?.id || el?.tagName);
});

// The name the game's own highlight shows on (its last focus event in the
// trace), or null while it is hidden.
export function gameFocus(game) {
  for (let i = game.lines.length - 1; i >= 0; --i) {
    const ev = game.lines[i].ev;
    if (ev?.ev === 'focus') return ev.name ?? null;
  }
  return null;
}

// Waits until `read()` gives `want`; says what it gave instead.
export async function waitFor(read, want, what, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const got = await read();
    if (got === want) return;
    if (Date.now() > end) throw new Error(`${what} is ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    await sleep(25);
  }
}

// The page's next `n` drawn frames: the mirror compares itself with the
// game every 6 of them.
export const frames = (game, n) => game.page.evaluate((count) => new Promise((resolve) => {
  const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
  next(count);
}), n);

// Presses the mirror's button `name` as soon as there is one, again every
// `every` ms while the game's line `until` has not come (a press in the
// moment a node stops being reachable finds it gone, as a tap would).
export async function pressButton(game, name, until, { every = 1500, timeout = 20000 } = {}) {
  const from = game.lines.length;
  const end = Date.now() + timeout;
  const button = mirrorButton(game, name);
  for (;;) {
    if (await button.count() > 0) {
      await button.dispatchEvent('click').catch(() => {});
      const stop = Date.now() + every;
      while (Date.now() < stop) {
        const found = game.find(until, from);
        if (found) return found;
        await sleep(25);
      }
    } else {
      await sleep(50);
    }
    const found = game.find(until, from);
    if (found) return found;
    if (Date.now() > end) {
      const names = await game.page.locator('#access-buttons button').evaluateAll((bs) => bs.map((b) => b.dataset.name));
      throw new Error(`pressing the button "${name}" never gave ${until} within ${timeout} ms; ` +
        `the buttons are ${JSON.stringify(names)}; lines since:\n  ${game.texts(Math.max(from, game.lines.length - 15)).join('\n  ')}`);
    }
  }
}

// The browser's accessibility tree, as a screen reader reads it: the
// nodes not ignored (CDP's AXNode; `all`: the ignored ones too, which link
// the others to their parents), and as [role, name].
export async function accessibilityNodes(game, { all = false } = {}) {
  const cdp = await game.page.context().newCDPSession(game.page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return all ? nodes : nodes.filter((n) => !n.ignored);
  } finally {
    await cdp.detach();
  }
}
export const accessibilityTree = async (game) =>
  (await accessibilityNodes(game)).map((n) => [n.role?.value ?? '', n.name?.value ?? '']);

// axe-core's violations on the page as it is now (all of its rules but the
// experimental ones), as readable lines.
export async function axeViolations(game) {
  await game.page.evaluate(axeSource);
  const violations = await game.page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.html) })));
  return violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ${v.nodes.join(' | ')}`);
}
