"use strict";
// The page around the game: layout, the portrait notice, the app's Java part
// (dialogs, vibration), the first tap (fullscreen, landscape, sound) and the
// end page. Console lines: see docs/web.md.
var quizzaroPage = (function () {
  var DESIGN_W = 1136, DESIGN_H = 640;
  var canvas = document.getElementById("canvas");
  var say = function (text) { console.log("page: " + text); };

  // The largest 1136:640 rectangle in the viewport, on whole device pixels.
  var portrait = null;
  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight, dpr = window.devicePixelRatio || 1;
    var w = Math.floor(Math.min(vw * dpr, vh * dpr * DESIGN_W / DESIGN_H));
    var h = Math.floor(w * DESIGN_H / DESIGN_W);
    canvas.style.width = (w / dpr) + "px";
    canvas.style.height = (h / dpr) + "px";
    canvas.style.left = ((vw - w / dpr) / 2) + "px";
    canvas.style.top = ((vh - h / dpr) / 2) + "px";
    var now = vh > vw;
    if (now !== portrait) {
      portrait = now;
      document.body.classList.toggle("portrait", now);
      say(now ? "portrait: the turn-your-phone notice is shown" : "landscape");
    }
  }
  window.addEventListener("resize", layout);
  layout();

  // The browser's own gestures on the canvas (scrolling, zooming, and mouse
  // events made up from touches) would act on the page or count a tap twice.
  ["touchstart", "touchmove", "touchend", "touchcancel"].forEach(function (type) {
    canvas.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  // Sound may start only after a gesture; fullscreen and landscape only on a
  // tap, and only where the browser allows it.
  var tapped = false;
  function resumeAudio() {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") {
      sdl.audioContext.resume().then(function () { say("audio running"); }, function () {});
    }
  }
  function firstTap() {
    if (tapped) return;
    tapped = true;
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      Promise.resolve(request.call(root, { navigationUI: "hide" })).then(function () {
        say("fullscreen");
        if (screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock("landscape").then(function () { say("landscape locked"); });
        }
      }).catch(function (e) { say("fullscreen or landscape lock refused (" + (e && e.name) + ")"); });
    } catch (e) { say("fullscreen refused (" + (e && e.name) + ")"); }
  }
  document.addEventListener("touchend", function () { resumeAudio(); firstTap(); }, true);
  ["mousedown", "keydown", "pointerup"].forEach(function (type) { document.addEventListener(type, resumeAudio, true); });

  // The app's Java part.
  var dialogs = [], shown = null;
  var dialogBox = document.getElementById("dialog");
  function showNext() {
    if (shown || dialogs.length === 0) return;
    shown = dialogs.shift();
    document.getElementById("dialog-title").textContent = shown.title;
    document.getElementById("dialog-message").textContent = shown.message;
    var row = document.getElementById("dialog-buttons");
    row.textContent = "";
    // button1 answers -2, button2 -1, button3 0 (as the phone's dialog).
    [[0, -2], [1, -1], [2, 0]].forEach(function (pair) {
      var label = shown.buttons[pair[0]];
      if (!label) return;
      var b = document.createElement("button");
      b.type = "button";
      b.id = "dialog-button" + (pair[0] + 1);
      b.textContent = label;
      b.dataset.which = String(pair[1]);
      b.addEventListener("click", function (e) { e.stopPropagation(); answer(pair[1]); });
      row.appendChild(b);
    });
    dialogBox.classList.add("open");
    say("dialog " + shown.id + " shown: " + JSON.stringify({ title: shown.title, message: shown.message, buttons: shown.buttons }));
    var first = row.querySelector("#dialog-button2") || row.querySelector("button");
    if (first) first.focus();
  }
  function answer(which) {
    if (!shown) return;
    var id = shown.id;
    shown = null;
    dialogBox.classList.remove("open");
    say("dialog " + id + " answered " + which);
    Module.ccall("quizzaro_dialog_answered", null, ["string", "number"], [id, which]);
    showNext();
  }
  // While a dialog is open its keys are its own: Escape closes it without a
  // button (as the phone's back key does), and the game does not see them.
  window.addEventListener("keydown", function (e) {
    if (!shown) return;
    if (e.key === "Escape") answer(0);
    e.stopImmediatePropagation();
  }, true);
  window.addEventListener("keyup", function (e) { if (shown) e.stopImmediatePropagation(); }, true);
  ["mousedown", "mouseup", "touchstart", "touchend"].forEach(function (type) {
    dialogBox.addEventListener(type, function (e) { e.stopPropagation(); });
  });

  document.getElementById("restart").addEventListener("click", function () { location.reload(); });

  return {
    designWidth: DESIGN_W,
    designHeight: DESIGN_H,
    // A point of the game's design space (origin bottom left, as in the
    // headless scripts) in the page's CSS pixels.
    clientPoint: function (x, y) {
      var r = canvas.getBoundingClientRect();
      return { x: r.left + x / DESIGN_W * r.width, y: r.top + (1 - y / DESIGN_H) * r.height };
    },
    showDialog: function (id, title, message, buttons) {
      dialogs.push({ id: id, title: title, message: message, buttons: buttons });
      showNext();
    },
    javaCall: function (method) { say("java " + method); },
    vibrate: function (ms) {
      var ok = typeof navigator.vibrate === "function" && navigator.vibrate(ms);
      say("vibrate " + ms + (ok ? "" : " (not in this browser)"));
    },
    ready: function () { window.quizzaroReady = performance.now(); say("ready"); },
    firstFrame: function () {
      window.quizzaroFirstFrame = performance.now();
      say("first frame drawn at " + Math.round(window.quizzaroFirstFrame) + " ms");
      quizzaroLoader.started();
    },
    ended: function () {
      dialogBox.classList.remove("open");
      canvas.style.display = "none";
      document.getElementById("ended").classList.add("open");
      say("game ended");
    }
  };
})();

var Module = {
  canvas: document.getElementById("canvas")
  // (its printing, abort report and loading: loader.js)
};

// The context menu would open on a long press or a right click.
document.getElementById("canvas").addEventListener("contextmenu", function (e) { e.preventDefault(); });
