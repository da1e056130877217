"use strict";
// The splash and its failure view, owned by the page's first script, which
// needs none of the others: it shows the loader's progress, and it says so
// when any of the page's own files does not run (missing on the server,
// blocked by its integrity check as a half-uploaded deploy leaves it, or
// throwing as it starts), with "Try again". Everything the loader finds
// wrong ends here too (quizzaroSplash.fail).
var quizzaroSplash = (function () {
  // The page's scripts and what each one leaves behind when it has run.
  var SCRIPTS = { "page.js": "quizzaroPage", "access.js": "quizzaroAccess", "loader.js": "quizzaroLoader" };
  // How long the server may take to say what became of a file that did not run.
  var ASK_MS = 4000;
  var splash = document.getElementById("splash");
  var bar = document.getElementById("splash-progress");
  var status = document.getElementById("splash-status");
  var retry = document.getElementById("splash-retry");
  var started = false, failed = false;
  var onFail = [], whenReady = [], ready = false, asking = 0;
  // (the page's style sheet shows a message of its own when this never runs)
  splash.classList.add("watched");

  var MISSING = "A file of the game is missing on the server";
  var LOST = "The connection was lost while the game was downloading. Check the connection and try again.";
  var DAMAGED = "A file of the game arrived damaged";

  // After "Try again" the loader fetches past the browser's cache, which
  // may hold the damaged copy.
  var retried = false;
  try {
    retried = sessionStorage.getItem("quizzaro.retry") === "1";
    sessionStorage.removeItem("quizzaro.retry");
  } catch (e) { /* no session storage: a plain reload */ }
  retry.addEventListener("click", function () {
    try { sessionStorage.setItem("quizzaro.retry", "1"); } catch (e) { /* a plain reload then */ }
    location.reload();
  });

  function fail(message, detail) {
    if (failed || started) return;
    failed = true;
    onFail.forEach(function (f) { try { f(); } catch (e) { /* stopping: nothing more to do */ } });
    console.error("page: the game could not start: " + message + (detail ? " (" + detail + ")" : ""));
    splash.classList.add("failed");
    // (also without the splash's style sheet, which may be the file that
    // failed: nothing else in the way of the message and its button)
    bar.hidden = true;
    status.hidden = true;
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.style.visibility = "hidden";
    splash.setAttribute("role", "alert");
    document.getElementById("splash-error").textContent = message;
    retry.hidden = false;
    retry.focus();
  }

  // The bar (0 to 100) and what the game is doing: the text says the bar's
  // own percentage.
  function show(value, doing) {
    if (failed || started) return;
    bar.value = Math.max(bar.value, Math.min(100, Math.max(0, Math.floor(value))));
    status.textContent = doing + " " + bar.value + " %";
  }

  // --- The page's own files ------------------------------------------------------
  var own = function (url) {
    try { return new URL(url, location.href).origin === location.origin; } catch (e) { return false; }
  };
  var nameOf = function (url) { return new URL(url, location.href).pathname.split("/").pop(); };
  // A script or style sheet that did not load: the server is asked what it
  // has there, to tell a missing file from a damaged one.
  var asked = {};
  function notLoaded(url) {
    if (!url || !own(url) || started || asked[url]) return;
    asked[url] = true;
    var name = nameOf(url);
    ++asking;
    var said = false;
    var say = function (message, detail) {
      if (said) return;
      said = true;
      fail(message, detail);
    };
    setTimeout(function () { say(MISSING + " or damaged (" + name + ").", "no answer"); }, ASK_MS);
    fetch(url, { method: "HEAD", cache: "no-store" }).then(function (response) {
      if (!response.ok) say(MISSING + " (" + name + ": " + response.status + " " + response.statusText + ").", name);
      else say(DAMAGED + " (" + name + " is not the one of this version).", name + " refused");
    }, function () { say(LOST, name); });
  }
  var sheets = function () { return Array.prototype.slice.call(document.querySelectorAll('link[rel~="stylesheet"]')); };
  window.addEventListener("error", function (e) {
    var el = e.target;
    if (!el || el === window || !el.tagName) {
      // Anything thrown by the page's files while the game starts is a failure to start.
      if (!started && (!e.filename || own(e.filename))) {
        fail("The game stopped while starting.", (e.message || "error") + (e.filename ? " at " + nameOf(e.filename) + ":" + e.lineno : ""));
      }
      return;
    }
    if (el.tagName === "SCRIPT") notLoaded(el.src);
    else if (sheets().indexOf(el) >= 0) notLoaded(el.href);
  }, true);
  // The style sheets before this script have loaded or failed by now (a
  // script waits for them); one that failed has no rules (none of the
  // page's is empty).
  var rules = function (sheet) {
    try { return sheet ? sheet.cssRules.length : 0; } catch (e) { return 0; }
  };
  sheets().forEach(function (link) { if (!rules(link.sheet)) notLoaded(link.href); });

  // Once every script has had its turn, each must have run.
  function check() {
    if (failed) return;
    var missing = Object.keys(SCRIPTS).filter(function (name) { return !window[SCRIPTS[name]]; });
    if (missing.length) {
      // (a file that did not load is being asked about: its message follows)
      if (!asking) fail("A file of the game did not run (" + missing.join(", ") + ").", "not run");
      return;
    }
    ready = true;
    whenReady.splice(0).forEach(function (f) { f(); });
  }
  // (this script is one of the page's own, parsed into it: the event is still to come)
  document.addEventListener("DOMContentLoaded", check);

  return {
    fail: fail,
    // The download's share (0 to 1) fills the bar to 90 %, the launch's the rest.
    downloading: function (share) { show(share * 90, "Loading"); },
    starting: function (share) { show(90 + share * 10, "Starting"); },
    // The game's first drawn frame: the splash gives way to it.
    started: function () {
      if (started || failed) return false;
      started = true;
      bar.value = 100;
      splash.classList.add("gone");
      return true;
    },
    // `f` runs once every script of the page has run (at once if they have).
    whenReady: function (f) { if (ready) f(); else whenReady.push(f); },
    // `f` runs at a failure (to stop what is under way).
    onFail: function (f) { onFail.push(f); },
    failed: function () { return failed; },
    retried: retried
  };
})();
