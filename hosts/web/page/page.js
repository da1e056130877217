"use strict";
// The page around the game: layout, the portrait notice, the app's Java part
// (dialogs, vibration), the first tap (fullscreen, landscape, sound) and the
// end page. Console lines: see docs/web.md.
var quizzaroPage = (function () {
  var DESIGN_W = 1136, DESIGN_H = 640;
  // Every text the page shows or says itself is in quizzaroWords (splash.js).
  // How long the page's own notices stay (ms).
  var NOTICE_MS = 2000;
  var canvas = document.getElementById("canvas");
  var say = function (text) { console.log("page: " + text); };
  // Debug lines are for ?trace only: without it the console has just the
  // lines docs/web.md lists.
  var tracing = new URLSearchParams(location.search).has("trace");
  var on = function (target, types, handler, options) {
    types.forEach(function (type) { target.addEventListener(type, handler, options); });
  };

  // The safe area (clear of a notch and rounded corners) as the browser
  // gives it: the padding of an invisible element made of env() insets.
  var safeArea = document.createElement("div");
  safeArea.id = "safe-area";
  document.body.appendChild(safeArea);

  // The largest 1136:640 rectangle in the safe area, on whole device pixels;
  // the host makes the canvas's backbuffer exactly that many pixels.
  var portrait = null, backbuffer = { width: 0, height: 0 };
  // Upright as the window is now: a phone turned while the page was hidden
  // is shown before the browser's resize event comes.
  var upright = function () { return window.innerHeight > window.innerWidth; };
  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight, dpr = window.devicePixelRatio || 1;
    var inset = getComputedStyle(safeArea);
    var top = parseFloat(inset.paddingTop) || 0, right = parseFloat(inset.paddingRight) || 0;
    var bottom = parseFloat(inset.paddingBottom) || 0, left = parseFloat(inset.paddingLeft) || 0;
    var aw = Math.max(0, vw - left - right), ah = Math.max(0, vh - top - bottom);
    var w = Math.max(1, Math.floor(Math.min(aw * dpr, ah * dpr * DESIGN_W / DESIGN_H)));
    var h = Math.max(1, Math.floor(w * DESIGN_H / DESIGN_W));
    var changed = w !== backbuffer.width || h !== backbuffer.height;
    backbuffer = { width: w, height: h };
    canvas.style.width = (w / dpr) + "px";
    canvas.style.height = (h / dpr) + "px";
    canvas.style.left = (Math.round((left + (aw - w / dpr) / 2) * dpr) / dpr) + "px";
    canvas.style.top = (Math.round((top + (ah - h / dpr) / 2) * dpr) / dpr) + "px";
    var now = upright();
    if (now !== portrait) {
      portrait = now;
      document.body.classList.toggle("portrait", now);
      say(now ? "portrait: the turn-your-phone notice is shown" : "landscape");
    }
    return changed;
  }
  window.addEventListener("resize", layout);
  layout();
  // The insets can change without a resize (a phone turned the other way
  // round): the canvas's size then changes as if the window had, so that the
  // runtime measures it again.
  if (typeof ResizeObserver === "function") {
    new ResizeObserver(function () {
      if (layout()) window.dispatchEvent(new Event("resize"));
    }).observe(safeArea, { box: "border-box" });
  }

  // The browser's own gestures on the canvas (scrolling, zooming, and mouse
  // events made up from touches) would act on the page or count a tap twice.
  // A touchcancel cannot be cancelled: asking would only log an error.
  on(canvas, ["touchstart", "touchmove", "touchend", "touchcancel"], function (e) {
    if (e.cancelable) e.preventDefault();
  }, { passive: false });

  // Sound may start only after a gesture: every gesture asks until the
  // browser lets it run (a refusal is retried on the next one, and a context
  // made after the gesture asks at once).
  var audioSaid = false;
  function audioContext() {
    var sdl = window.Module && Module.SDL2;
    return sdl && sdl.audioContext;
  }
  function watchAudio(context) {
    if (context.quizzaroWatched) return;
    context.quizzaroWatched = true;
    var check = function () {
      if (context.state === "running" && !audioSaid) {
        audioSaid = true;
        say("audio running");
      }
    };
    context.addEventListener("statechange", check);
    check();
  }
  function resumeAudio() {
    var context = audioContext();
    if (!context) return;
    watchAudio(context);
    if (context.state !== "running" && context.state !== "closed") {
      Promise.resolve(context.resume()).catch(function () {});
    }
  }

  // Fullscreen and landscape only on a tap, and only where the browser allows it.
  var tapped = false;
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
    } catch (e) { say("fullscreen or landscape lock refused (" + (e && e.name) + ")"); }
  }

  // The browser's back (a phone's back gesture) is the game's back key: after
  // a gesture the page holds one history entry of its own (a reload lands
  // on it again and keeps it), and its popping is a back key press. Only a
  // later gesture renews it, so two backs in a row leave the page as the
  // player expects; when the game did nothing with a back, the page says
  // that the next one leaves.
  var onOwnEntry = function () { return !!(window.history && history.state && history.state.quizzaro === "back"); };
  var heldEntry = onOwnEntry(), backs = 0;
  function holdEntry() {
    if (heldEntry || !window.history || !history.pushState) return;
    try {
      history.pushState({ quizzaro: "back" }, "");
      heldEntry = true;
      hideNotice();
    } catch (e) { /* not allowed here: back leaves, as before */ }
  }
  window.addEventListener("popstate", function () {
    var was = heldEntry;
    heldEntry = onOwnEntry();
    if (!was || heldEntry) return;  // not off the page's own entry
    if (shown) answer(0);  // as the back key on a phone's dialog
    else backs += 1;
  });

  // A notice of the page's own, for a moment, over the bottom of the game,
  // said in the screen reader's live region too.
  var notice = document.createElement("div");
  notice.id = "back-notice";
  notice.setAttribute("aria-hidden", "true");
  document.body.appendChild(notice);
  var noticeTimer = 0;
  function showNotice(text, ms) {
    notice.textContent = text;
    notice.classList.add("shown");
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(hideNotice, ms || NOTICE_MS);
    if (window.quizzaroAccess) quizzaroAccess.announce(text);
  }
  function hideNotice() {
    clearTimeout(noticeTimer);
    notice.classList.remove("shown");
  }

  function gesture() {
    resumeAudio();
    holdEntry();
  }
  document.addEventListener("touchend", function () { gesture(); firstTap(); }, true);
  on(document, ["mousedown", "mouseup", "pointerup", "keydown", "keyup", "click"], gesture, true);

  // An overlay that is the page's only part while it is shown (a dialog, the
  // end page): everything else is inert (out of the accessibility tree, out
  // of reach of the focus, clicks and touches) until it goes.
  var madeInert = [];
  function onlyPart(overlay) {
    Array.prototype.forEach.call(document.body.children, function (el) {
      if (el === overlay || el.tagName === "SCRIPT" || el.inert) return;
      el.inert = true;
      madeInert.push(el);
    });
  }
  function allParts() {
    madeInert.splice(0).forEach(function (el) { el.inert = false; });
  }

  // The app's Java part.
  var dialogs = [], shown = null;
  var dialogBox = document.getElementById("dialog");
  // A screen reader says the dialog's question with its title.
  dialogBox.setAttribute("aria-describedby", "dialog-message");
  dialogBox.tabIndex = -1;
  var dialogButtons = function () { return Array.prototype.slice.call(dialogBox.querySelectorAll("button")); };
  // Tab and Shift+Tab go round the dialog's buttons (step 1 or -1).
  function dialogFocusStep(step) {
    var buttons = dialogButtons();
    if (buttons.length === 0) return;
    var at = buttons.indexOf(document.activeElement);
    var next = at < 0 ? (step > 0 ? 0 : buttons.length - 1) : (at + step + buttons.length) % buttons.length;
    buttons[next].focus();
  }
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
    // The focus starts on the safe answer, so a stray key never confirms.
    var buttons = dialogButtons();
    var safe = buttons.filter(function (b) { return /^(no|cancel|नहीं)$/i.test(b.textContent.trim()); })[0] || buttons[0];
    (safe || dialogBox).focus();
    onlyPart(dialogBox);
  }
  function answer(which) {
    if (!shown) return;
    var id = shown.id;
    shown = null;
    dialogBox.classList.remove("open");
    allParts();
    say("dialog " + id + " answered " + which);
    Module.ccall("quizzaro_dialog_answered", null, ["string", "number"], [id, which]);
    showNext();
  }
  // While a dialog is open its keys are its own and the game does not see
  // them: Escape closes it without a button (as the phone's back key does),
  // Enter and Space press the focused button. The key-up of a key the dialog
  // took is the dialog's too (else the game would take it as a new back
  // key), while a key that went down to the game comes up to the game.
  var taken = {};
  var keyName = function (e) { return e.code || e.key; };
  window.addEventListener("keydown", function (e) {
    var name = keyName(e);
    if (shown && e.key === "Tab") {
      // The focus stays in the dialog, held or not.
      e.stopImmediatePropagation();
      e.preventDefault();
      if (!e.repeat) taken[name] = true;
      dialogFocusStep(e.shiftKey ? -1 : 1);
      return;
    }
    if (taken[name]) {  // a repeat of a key the dialog took
      e.stopImmediatePropagation();
      e.preventDefault();
      return;
    }
    if (!shown) return;
    e.stopImmediatePropagation();
    // Held since before the dialog: the game saw it go down and sees it come up.
    if (e.repeat) return;
    taken[name] = true;
    if (e.key === "Escape") {
      e.preventDefault();
      answer(0);
    } else if (e.key === "Enter" || e.key === " " || e.key === "Spacebar") {
      e.preventDefault();
      var focused = document.activeElement;
      if (focused && focused.tagName === "BUTTON" && dialogBox.contains(focused)) focused.click();
    }
  }, true);
  window.addEventListener("keypress", function (e) {
    if (shown || taken[keyName(e)]) e.stopImmediatePropagation();
  }, true);
  window.addEventListener("keyup", function (e) {
    var name = keyName(e);
    if (!taken[name]) return;
    delete taken[name];
    e.stopImmediatePropagation();
    e.preventDefault();  // a Space's key-up would press the focused button again
  }, true);
  // A key-up lost to another window leaves nothing taken.
  window.addEventListener("blur", function () { taken = {}; });
  // Presses on the dialog are its own; the release of a press that began on
  // the game still reaches the game, or it would wait for it for ever.
  var pressOnDialog = false;
  dialogBox.addEventListener("mousedown", function (e) {
    pressOnDialog = true;
    e.stopPropagation();
    // Beside its buttons a press leaves the focus where it is.
    if (!(e.target instanceof Element && e.target.closest("button"))) e.preventDefault();
  });
  dialogBox.addEventListener("mouseup", function (e) {
    if (pressOnDialog) e.stopPropagation();
    pressOnDialog = false;
  });
  on(dialogBox, ["touchstart", "touchend"], function (e) { e.stopPropagation(); });
  // Behind the dialog the mirror is inert; a press that comes all the same
  // (a script's click) is not the game's either.
  window.addEventListener("click", function (e) {
    if (!shown || !(e.target instanceof Node) || dialogBox.contains(e.target)) return;
    e.stopImmediatePropagation();
    e.preventDefault();
  }, true);

  // The end page (the game's end, or the report of a stop that loader.js
  // shows in it) is all that is left: its button takes the focus, and every
  // key is the browser's from then on (Tab goes on past it as anywhere).
  var endPage = document.getElementById("ended"), over = false;
  var restart = document.getElementById("restart");
  restart.addEventListener("click", function () { location.reload(); });
  function endShown() {
    if (over || !endPage.classList.contains("open")) return;
    over = true;
    dialogs = [];
    shown = null;
    dialogBox.classList.remove("open");
    allParts();
    onlyPart(endPage);
    restart.focus();
  }
  new MutationObserver(endShown).observe(endPage, { attributes: true, attributeFilter: ["class"] });
  on(window, ["keydown", "keypress", "keyup"], function (e) { if (over) e.stopImmediatePropagation(); }, true);

  return {
    designWidth: DESIGN_W,
    designHeight: DESIGN_H,
    // A point of the game's design space (origin bottom left, as in the
    // headless scripts) in the page's CSS pixels.
    clientPoint: function (x, y) {
      var r = canvas.getBoundingClientRect();
      return { x: r.left + x / DESIGN_W * r.width, y: r.top + (1 - y / DESIGN_H) * r.height };
    },
    // What the host asks each frame: the backbuffer's size in device pixels,
    // whether the phone is upright now (the app then is in the background;
    // also asked the moment the page is shown), and how often the browser's
    // back was used since it last asked.
    backbuffer: function () { return backbuffer; },
    portrait: upright,
    takeBacks: function () {
      var n = backs;
      backs = 0;
      return n;
    },
    // The game did nothing with a back: the next one leaves the page, unless
    // a gesture has held a new entry since.
    backIgnored: function () {
      if (heldEntry || over) return;
      say("back: the next back leaves the game");
      showNotice(quizzaroWords.t("backAgain"));
    },
    // A notice of the page's own over the game for `ms` (a moment by default).
    notice: function (text, ms) { showNotice(text, ms); },
    // The game opened its sound output: a gesture may have come before it.
    audioOpened: function () {
      var context = audioContext();
      if (!context) return;
      watchAudio(context);
      if (navigator.userActivation && navigator.userActivation.hasBeenActive) resumeAudio();
    },
    // The launch's progress, in steps done of all: a splash can show it (the
    // "quizzaro-launch" event on window, detail {done, total}).
    progress: function (done, total) {
      window.dispatchEvent(new CustomEvent("quizzaro-launch", { detail: { done: done, total: total } }));
    },
    showDialog: function (id, title, message, buttons) {
      dialogs.push({ id: id, title: title, message: message, buttons: buttons });
      showNext();
    },
    // A game controller on the open dialog (the game gets none of it):
    // "next", "previous" (the D-pad), "press" (A), "back" (B, as Escape).
    dialogPad: function (action) {
      if (!shown) return;
      if (action === "next" || action === "previous") dialogFocusStep(action === "next" ? 1 : -1);
      else if (action === "back") answer(0);
      else if (action === "press" && dialogBox.contains(document.activeElement) &&
               document.activeElement.tagName === "BUTTON") document.activeElement.click();
    },
    javaCall: function (method) { say("java " + method); },
    debug: function (text) { if (tracing) say(text); },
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
      canvas.style.display = "none";
      endPage.classList.add("open");
      endShown();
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
