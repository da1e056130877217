"use strict";
// Every word the page shows or says itself, in the game's two languages, and
// the language in force: at first the stored choice, else the browser's
// first language the game has, else English; then the game's, as it tells
// (quizzaroWords.set). Elements of the page's own markup name their text by
// data-words (and data-words-label for an accessible name).
var quizzaroWords = (function () {
  var WORDS = {
    en: {
      loading: "Loading",
      starting: "Starting",
      tryAgain: "Try again",
      stuck: "The game could not start: a file of the page did not run.",
      missing: "A file of the game is missing on the server",
      lost: "The connection was lost while the game was downloading. Check the connection and try again.",
      damaged: "A file of the game arrived damaged",
      cut: "A file of the game arrived incomplete",
      stalled: "The download stopped: nothing arrived for {} seconds. Check the connection and try again.",
      stoppedStarting: "The game stopped while starting.",
      stoppedTryAgain: "The game stopped while starting. Try again; if it stops again, this browser cannot run it.",
      didNotRun: "A file of the game did not run",
      wrongType: "The server sent the game's program in a form the browser does not run",
      cannotRun: "This browser could not run the game's program",
      notThisVersion: "is not the one of this version",
      bytesOf: "{} of {} bytes",
      turn: "Turn your phone: Quizzaro plays in landscape.",
      ended: "The game has ended.",
      thanks: "Thank you for playing.",
      startAgain: "Start again",
      stoppedByError: "The game stopped because of an error.",
      backAgain: "Press back again to leave the game.",
      languageFailed: "The Hindi version could not be loaded: {} To try again, switch to English and back."
    },
    hi: {
      loading: "लोड हो रहा है",
      starting: "शुरू हो रहा है",
      tryAgain: "फिर कोशिश करें",
      stuck: "खेल शुरू नहीं हो सका: पेज की एक फ़ाइल नहीं चली।",
      missing: "सर्वर पर खेल की एक फ़ाइल नहीं है",
      lost: "खेल डाउनलोड होते समय कनेक्शन टूट गया। कनेक्शन जाँचें और फिर कोशिश करें।",
      damaged: "खेल की एक फ़ाइल खराब होकर पहुँची",
      cut: "खेल की एक फ़ाइल अधूरी पहुँची",
      stalled: "डाउनलोड रुक गया: {} सेकंड तक कुछ नहीं आया। कनेक्शन जाँचें और फिर कोशिश करें।",
      stoppedStarting: "खेल शुरू होते समय रुक गया।",
      stoppedTryAgain: "खेल शुरू होते समय रुक गया। फिर कोशिश करें; अगर यह फिर रुके, तो यह ब्राउज़र इसे नहीं चला सकता।",
      didNotRun: "खेल की एक फ़ाइल नहीं चली",
      wrongType: "सर्वर ने खेल का प्रोग्राम ऐसे रूप में भेजा जिसे ब्राउज़र नहीं चलाता",
      cannotRun: "यह ब्राउज़र खेल का प्रोग्राम नहीं चला सका",
      notThisVersion: "इस संस्करण की नहीं है",
      bytesOf: "{} में से {} बाइट",
      turn: "फ़ोन घुमाइए: Quizzaro आड़ी स्क्रीन पर खेला जाता है।",
      ended: "खेल समाप्त हो गया।",
      thanks: "खेलने के लिए धन्यवाद।",
      startAgain: "फिर से शुरू करें",
      stoppedByError: "एक गड़बड़ी के कारण खेल रुक गया।",
      backAgain: "खेल छोड़ने के लिए फिर से ‘वापस’ दबाएँ।",
      languageFailed: "हिन्दी संस्करण लोड नहीं हो सका: {} फिर कोशिश करने के लिए अंग्रेज़ी में जाकर वापस हिन्दी चुनें।"
    }
  };
  var listeners = [];

  // The language a tag names ("hi", "hi-IN", "en_GB"), or null.
  function named(tag) {
    var primary = String(tag || "").split(/[-_.@]/)[0].toLowerCase();
    return WORDS.hasOwnProperty(primary) ? primary : null;
  }
  function startLanguage() {
    try {
      var stored = JSON.parse(localStorage.getItem("quizzaro.settings") || "{}");
      if (stored && Object.prototype.hasOwnProperty.call(stored, "Language")) {
        return stored.Language === "hi" ? "hi" : "en";  // a value that names no language: English, as the game does
      }
    } catch (e) { /* unreadable or damaged: the game reports it; the browser's language then */ }
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language];
    for (var i = 0; i < list.length; i++) {
      if (named(list[i])) return named(list[i]);
    }
    return "en";
  }
  var language = startLanguage();

  // The word in the language in force, its "{}" filled in order.
  function t(key) {
    var text = (WORDS[language] && WORDS[language][key]) || WORDS.en[key] || key;
    var values = Array.prototype.slice.call(arguments, 1);
    return text.replace(/\{\}/g, function () { return values.length ? String(values.shift()) : "{}"; });
  }
  function apply() {
    document.documentElement.lang = language;
    // The mirror and its live region say the game's words: a screen reader picks its voice by this.
    ["access", "access-live"].forEach(function (id) {
      var el = document.getElementById(id);
      if (el) el.lang = language;
    });
    Array.prototype.forEach.call(document.querySelectorAll("[data-words]"), function (el) {
      el.textContent = t(el.getAttribute("data-words"));
    });
    Array.prototype.forEach.call(document.querySelectorAll("[data-words-label]"), function (el) {
      el.setAttribute("aria-label", t(el.getAttribute("data-words-label")));
    });
  }
  apply();

  return {
    t: t,
    language: function () { return language; },
    // The game's language ("en" or "hi") from now on.
    set: function (code) {
      var next = named(code);
      if (!next || next === language) return;
      language = next;
      apply();
      listeners.forEach(function (f) { try { f(language); } catch (e) { /* one listener's fault stays its own */ } });
    },
    onChange: function (f) { listeners.push(f); }
  };
})();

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

  var t = quizzaroWords.t;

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
    status.textContent = t(doing) + " " + bar.value + " %";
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
    setTimeout(function () { say(t("missing") + " (" + name + ").", "no answer"); }, ASK_MS);
    fetch(url, { method: "HEAD", cache: "no-store" }).then(function (response) {
      if (!response.ok) say(t("missing") + " (" + name + ": " + response.status + " " + response.statusText + ").", name);
      else say(t("damaged") + " (" + name + " " + t("notThisVersion") + ").", name + " refused");
    }, function () { say(t("lost"), name); });
  }
  var sheets = function () { return Array.prototype.slice.call(document.querySelectorAll('link[rel~="stylesheet"]')); };
  window.addEventListener("error", function (e) {
    var el = e.target;
    if (!el || el === window || !el.tagName) {
      // Anything thrown by the page's files while the game starts is a failure to start.
      if (!started && (!e.filename || own(e.filename))) {
        fail(t("stoppedStarting"), (e.message || "error") + (e.filename ? " at " + nameOf(e.filename) + ":" + e.lineno : ""));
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
      if (!asking) fail(t("didNotRun") + " (" + missing.join(", ") + ").", "not run");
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
    downloading: function (share) { show(share * 90, "loading"); },
    starting: function (share) { show(90 + share * 10, "starting"); },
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
