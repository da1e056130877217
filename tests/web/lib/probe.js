// Installed in the page before its own scripts run. It changes nothing the
// game does; it only watches:
// - the first WebGL draw call and the end of the animation frame that made
//   it (the first drawn frame), in ms since navigation started;
// - how long each animation-frame callback ran (the page's frame work);
// - the audio contexts the page makes, to see them start after a gesture.
// It says the first drawn frame and each audio context's state on the
// console ("probe: ..."), so that a test can wait for them without asking
// the page: an evaluation from the test counts as a user gesture.
(() => {
  const probe = {
    firstDraw: null,
    firstFrame: null,
    frames: [],
    audio: [],
  };
  Object.defineProperty(window, '__quizzaroProbe', { value: probe });

  const noteDraw = () => {
    if (probe.firstDraw === null) probe.firstDraw = performance.now();
  };
  for (const proto of [window.WebGLRenderingContext?.prototype, window.WebGL2RenderingContext?.prototype]) {
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
      const original = proto[name];
      if (typeof original !== 'function') continue;
      proto[name] = function (...args) {
        noteDraw();
        return original.apply(this, args);
      };
    }
  }

  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const start = performance.now();
    try {
      callback(time);
    } finally {
      const end = performance.now();
      if (probe.frames.length >= 20000) probe.frames.splice(0, 10000);
      probe.frames.push([start, end - start]);
      if (probe.firstDraw !== null && probe.firstFrame === null) {
        probe.firstFrame = end;
        console.debug('probe: first frame');
      }
    }
  });

  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    const Watched = class extends Original {
      constructor(...args) {
        super(...args);
        probe.audio.push(this);
        const say = () => console.debug(`probe: audio ${this.state}`);
        this.addEventListener('statechange', say);
        say();
      }
    };
    window[name] = Watched;
  }
})();
