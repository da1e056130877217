// A page hidden and shown again as a phone's browser does it when the player
// switches apps: document.hidden and visibilityState change, visibilitychange
// is dispatched, and a hidden page gets no animation frames until it is
// shown (headless Chromium keeps every page visible, so the test plays the
// browser's part). Install `hidingScript` before the page's own scripts.

export const hidingScript = `(() => {
  const raf = window.requestAnimationFrame.bind(window);
  let hidden = false, held = [];
  window.requestAnimationFrame = (callback) => {
    if (!hidden) return raf(callback);
    held.push(callback);
    return 0;
  };
  Object.defineProperty(window, '__visibility', { value: (h) => {
    hidden = h;
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    if (!h) for (const callback of held.splice(0)) raf(callback);
  } });
})();`;

// Hides or shows the page (installed with `hidingScript`).
export async function setHidden(game, hidden) {
  await game.page.evaluate((h) => window.__visibility(h), hidden);
}
