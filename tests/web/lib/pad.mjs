// A game controller for the page, as the browser's Gamepad API shows one.

// A pad in the browser's Gamepad API, as the page's script sees it: the
// standard mapping, buttons changed by the test (each change a new time
// stamp, as a real pad's state has).
export const fakePads = `(() => {
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let plugged = true;
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => [plugged ? pad : null] });
  const event = (type) => {
    const e = new Event(type);
    Object.defineProperty(e, 'gamepad', { value: pad });
    window.dispatchEvent(e);
  };
  window.__pad = {
    set(button, down) {
      pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
    plug(on) {
      plugged = on;
      pad.connected = on;
      pad.timestamp += 1;
      event(on ? 'gamepadconnected' : 'gamepaddisconnected');
    },
  };
})();`;
export const PAD = { a: 0, b: 1, up: 12, down: 13, left: 14, right: 15 };

// Frames the page has drawn from now on: after two, the game has had a
// frame of its own to take what came before.
export const frames = (game, n = 2) => game.page.evaluate((count) => new Promise((resolve) => {
  const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
  next(count);
}), n);

// The pad's button `name` (of PAD) held down for a frame of the game's, then let go.
export async function padPress(game, name) {
  await game.page.evaluate((b) => window.__pad.set(b, true), PAD[name]);
  await frames(game);
  await game.page.evaluate((b) => window.__pad.set(b, false), PAD[name]);
  await frames(game);
}
