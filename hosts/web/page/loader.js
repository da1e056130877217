"use strict";
// Starts the game: the runtime's files fetched and checked against the size
// and SHA-256 the build wrote (the <meta name="quizzaro-build"> of
// index.html), the WebAssembly compiled, then, once the page's other scripts
// have run, quizzaro.js (its hash checked by the browser too). The splash
// (splash.js) shows the progress, and any failure as a message with "Try
// again". Once the game draws, the splash goes and the offline worker (sw.js)
// is registered.
//
// What only one language needs (the Hindi font and images) is a package of
// its own, fetched with the rest when the page starts in that language, and
// otherwise when the game asks for it (quizzaroLoader.languagePackage) as the
// player switches to it.
var quizzaroLoader = (function () {
  var splash = window.quizzaroSplash;
  // (without the splash's script nothing could say what goes wrong: the
  // page's style sheet says it)
  if (!splash) return null;
  var STALL_MS = 15000;
  var say = function (text) { console.log("page: " + text); };
  var started = false;
  var controllers = [], received = {}, expected = 0, pending = 0, stallTimer = 0;

  // The build's own record of its files: {version, files: {name: {url, size, sha256}}}.
  // A page that was not stamped by tools/web/build.sh loads its files unchecked.
  var build = null;
  try {
    var meta = document.querySelector('meta[name="quizzaro-build"]');
    if (meta && meta.content) build = JSON.parse(meta.content);
  } catch (e) { build = null; }
  var fileInfo = function (name) {
    return (build && build.files[name]) || { url: name, size: 0, sha256: "" };
  };

  // The trace and the game's debug lines name every right answer: they reach
  // the console only when the address asks for them.
  var trace = new URLSearchParams(location.search).has("trace");

  // After "Try again" the files are fetched past the browser's cache, which
  // may hold the damaged copy.
  var retried = splash.retried;

  // --- Failure -----------------------------------------------------------------
  var fail = splash.fail;
  splash.onFail(function () {
    controllers.forEach(function (c) { c.abort(); });
    clearTimeout(stallTimer);
  });
  var t = quizzaroWords.t;

  window.addEventListener("quizzaro-launch", function (e) {
    var d = e.detail || {};
    if (!(d.total > 0)) return;
    var share = Math.min(1, Math.max(0, d.done / d.total));
    splash.starting(share);
  });

  // --- Downloads with progress and a watch for stalls ----------------------------
  function showProgress() {
    var got = 0;
    Object.keys(received).forEach(function (k) { got += received[k]; });
    var share = expected ? Math.min(1, got / expected) : 0;
    splash.downloading(share);
  }
  function watchStall() {
    clearTimeout(stallTimer);
    stallTimer = setTimeout(function () {
      fail(t("stalled", STALL_MS / 1000));
    }, STALL_MS);
  }
  function sizeText(n) { return n.toLocaleString("en"); }

  // Fetches a file of the build whole; resolves to {bytes, type}, having
  // checked its status, size and hash. Rejects with a message for the player.
  function download(name, controller) {
    var info = fileInfo(name);
    if (controller === undefined) controller = typeof AbortController === "function" ? new AbortController() : null;
    if (controller) controllers.push(controller);
    received[name] = 0;
    ++pending;
    watchStall();
    var options = { signal: controller ? controller.signal : undefined, cache: retried ? "reload" : "default" };
    return fetch(info.url, options).catch(function () { throw { message: t("lost"), detail: name }; }).then(function (response) {
      if (!response.ok) {
        throw { message: t("missing") + " (" + name + ": " + response.status + " " + response.statusText + ").", detail: name };
      }
      var type = (response.headers.get("Content-Type") || "").split(";")[0].trim().toLowerCase();
      var size = info.size || Number(response.headers.get("Content-Length")) || 0;
      if (!info.size) expected += size;  // (an unstamped page: as the server says)
      var chunks = [], length = 0;
      var reader = response.body && response.body.getReader();
      var headers = response.headers;
      if (!reader) return response.arrayBuffer().then(function (b) { return { bytes: new Uint8Array(b), type: type, headers: headers }; });
      function pump() {
        return reader.read().then(function (part) {
          if (part.done) return;
          chunks.push(part.value);
          length += part.value.length;
          received[name] = Math.min(length, size || length);
          watchStall();
          showProgress();
          return pump();
        });
      }
      return pump().catch(function () { throw { message: t("lost"), detail: name }; }).then(function () {
        var bytes = new Uint8Array(length), at = 0;
        chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
        return { bytes: bytes, type: type, headers: headers };
      });
    }).then(function (file) {
      // (all bytes in: what follows is checking and compiling, not waiting)
      if (--pending === 0) clearTimeout(stallTimer);
      if (!info.sha256) return file;
      if (file.bytes.length < info.size) {
        throw { message: t("cut") + " (" + name + ": " + t("bytesOf", sizeText(file.bytes.length), sizeText(info.size)) + ").", detail: name };
      }
      if (file.bytes.length !== info.size) {
        throw { message: t("damaged") + " (" + name + " " + t("notThisVersion") + ").", detail: "size " + file.bytes.length };
      }
      return sha256(file.bytes).then(function (hex) {
        if (hex !== info.sha256) {
          throw { message: t("damaged") + " (" + name + " " + t("notThisVersion") + ").", detail: "hash " + hex };
        }
        return file;
      });
    });
  }

  // --- SHA-256 -------------------------------------------------------------------
  // The browser's own where it has it (secure contexts), else a plain one.
  function hexOf(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b + 256).toString(16).slice(1); }).join("");
  }
  function sha256(bytes) {
    if (window.crypto && crypto.subtle) return crypto.subtle.digest("SHA-256", bytes).then(hexOf);
    return Promise.resolve(sha256Plain(bytes));
  }
  function sha256Plain(bytes) {
    var K = [], H = [], n = 0, p = 2;
    var frac = function (x) { return ((x - Math.floor(x)) * 4294967296) | 0; };
    for (; n < 64; ++p) {
      var prime = true;
      for (var d = 2; d * d <= p; ++d) if (p % d === 0) { prime = false; break; }
      if (!prime) continue;
      if (n < 8) H[n] = frac(Math.sqrt(p));
      K[n++] = frac(Math.cbrt(p));
    }
    var bits = bytes.length * 8, total = ((bytes.length + 9 + 63) >> 6) << 6;
    var m = new Uint8Array(total);
    m.set(bytes);
    m[bytes.length] = 0x80;
    var view = new DataView(m.buffer);
    view.setUint32(total - 8, Math.floor(bits / 4294967296));
    view.setUint32(total - 4, bits >>> 0);
    var w = new Int32Array(64);
    var rotr = function (x, r) { return (x >>> r) | (x << (32 - r)); };
    for (var off = 0; off < total; off += 64) {
      for (var i = 0; i < 16; ++i) w[i] = view.getInt32(off + i * 4);
      for (i = 16; i < 64; ++i) {
        var a0 = w[i - 15], a1 = w[i - 2];
        w[i] = (w[i - 16] + (rotr(a0, 7) ^ rotr(a0, 18) ^ (a0 >>> 3)) + w[i - 7] + (rotr(a1, 17) ^ rotr(a1, 19) ^ (a1 >>> 10))) | 0;
      }
      var s = H.slice();
      for (i = 0; i < 64; ++i) {
        var t1 = (s[7] + (rotr(s[4], 6) ^ rotr(s[4], 11) ^ rotr(s[4], 25)) + ((s[4] & s[5]) ^ (~s[4] & s[6])) + K[i] + w[i]) | 0;
        var t2 = ((rotr(s[0], 2) ^ rotr(s[0], 13) ^ rotr(s[0], 22)) + ((s[0] & s[1]) ^ (s[0] & s[2]) ^ (s[1] & s[2]))) | 0;
        s.pop();
        s.unshift((t1 + t2) | 0);
        s[4] = (s[4] + t1) | 0;
      }
      for (i = 0; i < 8; ++i) H[i] = (H[i] + s[i]) | 0;
    }
    return H.map(function (x) { return (x >>> 0).toString(16).padStart(8, "0"); }).join("");
  }
  function base64OfHex(hex) {
    var text = "";
    for (var i = 0; i < hex.length; i += 2) text += String.fromCharCode(parseInt(hex.slice(i, i + 2), 16));
    return btoa(text);
  }

  // --- The runtime -----------------------------------------------------------------
  // Its hooks, in the Module that page.js made.
  var aborted = false;
  function onAbort(what) {
    // The runtime may report one abort twice (a bad WebAssembly file does).
    if (aborted) return;
    aborted = true;
    if (!started) {
      fail(t("stoppedTryAgain"), String(what));
      return;
    }
    console.error("page: the game stopped: " + what);
    var turn = document.getElementById("turn");
    if (turn) turn.remove();
    var ended = document.getElementById("ended");
    ended.querySelector("h1").setAttribute("data-words", "stoppedByError");
    ended.querySelector("h1").textContent = t("stoppedByError");
    ended.querySelector("p").textContent = String(what);
    ended.classList.add("open");
  }

  // --- The languages' packages -----------------------------------------------------
  // {code: {file, names}} from the build; each one's state here: "waiting"
  // (on its way), {bytes} (in, not yet taken), "taken", or {failed: message}.
  var languages = (build && build.languages) || {};
  var packages = {};
  // Fetched after the start: the splash's watch for stalls is over then, so
  // it has one of its own; what fails is said in a notice over the game
  // (the game goes on, and asking again fetches again).
  function fetchLanguage(code) {
    var name = languages[code].file;
    packages[code] = "waiting";
    var controller = typeof AbortController === "function" ? new AbortController() : null;
    var last = -1, quiet = 0;
    var watch = setInterval(function () {
      if (received[name] !== last) {
        last = received[name];
        quiet = 0;
      } else if ((quiet += 1000) >= STALL_MS && controller) {
        controller.abort();
      }
    }, 1000);
    if (!started) expected += fileInfo(name).size;
    return download(name, controller).then(function (file) {
      clearInterval(watch);
      if (!started) keep(name, file);
      packages[code] = { bytes: file.bytes };
    }, function (problem) {
      clearInterval(watch);
      var message = quiet >= STALL_MS ? t("stalled", STALL_MS / 1000) : (problem && problem.message || String(problem));
      if (!started) {
        fail(message, problem && problem.detail);
        return;
      }
      packages[code] = { failed: message };
      say("the " + code + " package could not be loaded: " + message);
      if (window.quizzaroPage) quizzaroPage.notice(t("languageFailed", message), 8000);
    });
  }

  var names = ["quizzaro.wasm", "quizzaro.data", "quizzaro.js"];
  names.forEach(function (name) { expected += fileInfo(name).size; });
  // The page starts in the language it guesses the game will (quizzaroWords):
  // that language's package comes with the rest.
  var firstLanguage = languages[quizzaroWords.language()] ? quizzaroWords.language() : null;
  if (firstLanguage) expected += fileInfo(languages[firstLanguage].file).size;
  showProgress();
  function downloads() {
    var wasm = download("quizzaro.wasm").then(function (file) {
      if (file.type !== "application/wasm") {
        throw { message: t("wrongType") + " (quizzaro.wasm as \"" +
          (file.type || "no type") + "\", not \"application/wasm\").", detail: "wrong type" };
      }
      keep("quizzaro.wasm", file);
      return WebAssembly.compile(file.bytes).catch(function (e) {
        throw { message: t("cannotRun") + " (" + (e && e.message || e) + ").", detail: "compile" };
      });
    });
    var data = download("quizzaro.data").then(function (file) { keep("quizzaro.data", file); return file.bytes; });
    var script = download("quizzaro.js").then(function (file) { keep("quizzaro.js", file); });
    var parts = [wasm, data, script];
    if (firstLanguage) {
      packages[firstLanguage] = "waiting";
      parts.push(download(languages[firstLanguage].file).then(function (file) {
        keep(languages[firstLanguage].file, file);
        packages[firstLanguage] = { bytes: file.bytes };
      }));
    }
    return Promise.all(parts);
  }

  // `f` once the splash is on the screen, its picture too (waited for half
  // a second at most; at once in a hidden page, which paints nothing): the
  // large downloads never hold up the splash, nor compete with its picture
  // for the connection. (These scripts are all asked for at once with the
  // page; this one runs as soon as they are in.)
  var PICTURE_MS = 500;
  function afterFirstPaint(f) {
    var done = false;
    var once = function () {
      if (done) return;
      done = true;
      f();
    };
    if (document.visibilityState === "hidden") {
      once();
      return;
    }
    document.addEventListener("visibilitychange", function () { if (document.visibilityState === "hidden") once(); });
    var painted = function () { requestAnimationFrame(function () { setTimeout(once, 0); }); };
    var art = document.getElementById("splash-art");
    if (!art || art.complete) {
      painted();
      return;
    }
    var waited = false;
    var go = function () {
      if (waited) return;
      waited = true;
      painted();
    };
    art.addEventListener("load", go);
    art.addEventListener("error", go);
    setTimeout(go, PICTURE_MS);
  }

  // The canvas's WebGL context, made while the files download, a step a
  // task (on a phone it is one of the launch's longest parts): first the
  // context, then its extensions a few at a time, all of those the runtime
  // turns on when it takes the context (every one but lose_context and the
  // debug ones; each is slow only the first time). The renderer takes the
  // context as it is, so these are the attributes it asks for (WebHost.cpp:
  // no depth or stencil buffer; SDL's defaults: no alpha, no antialiasing).
  // Where there is none the renderer tries itself.
  var glContext = null;
  var SLICE_MS = 6;
  function makeContext() {
    if (splash.failed()) return;
    try {
      glContext = document.getElementById("canvas").getContext("webgl",
        { alpha: false, depth: false, stencil: false, antialias: false });
    } catch (e) { glContext = null; }
    if (!glContext) return;
    var extensions = (glContext.getSupportedExtensions() || []).filter(function (name) {
      return name.indexOf("lose_context") < 0 && name.indexOf("debug") < 0;
    });
    var next = function () {
      var until = performance.now() + SLICE_MS;
      while (extensions.length && performance.now() < until) glContext.getExtension(extensions.shift());
      if (extensions.length) setTimeout(next, 0);
    };
    setTimeout(next, 0);
  }

  // The browser's audio system, started while the files download: asked
  // for its devices (an answer not waited for, and no permission asked),
  // Chromium gets its sound output ready in the background, which opening
  // the game's sound in the launch would otherwise wait for on the page's
  // own thread (30 to 70 ms on a desktop).
  function wakeAudio() {
    try {
      if (navigator.mediaDevices && navigator.mediaDevices.enumerateDevices) {
        Promise.resolve(navigator.mediaDevices.enumerateDevices()).catch(function () {});
      }
    } catch (e) { /* not here: the launch waits for it then */ }
  }

  var files = new Promise(function (resolve) {
    afterFirstPaint(function () {
      resolve(downloads());
      wakeAudio();
      setTimeout(makeContext, 0);
    });
  });

  // The runtime runs once its files are in and the page's other scripts have run.
  var scriptsRan = new Promise(function (resolve) { splash.whenReady(resolve); });
  Promise.all([files, scriptsRan]).then(function (ready) {
    if (splash.failed()) return;
    var parts = ready[0];
    clearTimeout(stallTimer);
    splash.starting(0);
    var module = parts[0], packed = parts[1];
    Module.print = trace ? function (text) { console.log(text); } : function () {};
    // Standard error carries the program's own reports, which are warnings in a page.
    Module.printErr = function (text) { console.warn(text); };
    Module.onAbort = onAbort;
    if (glContext) Module.preinitializedWebGLContext = glContext;
    Module.instantiateWasm = function (imports, receive) {
      WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); }, function (e) {
        fail(t("cannotRun") + " (" + (e && e.message || e) + ").", "instantiate");
      });
      return {};
    };
    Module.getPreloadedPackage = function () {
      var buffer = packed.buffer;
      packed = null;
      return buffer;
    };
    var info = fileInfo("quizzaro.js");
    var tag = document.createElement("script");
    tag.src = info.url;
    if (info.sha256) tag.integrity = "sha256-" + base64OfHex(info.sha256);
    tag.addEventListener("error", function () { fail(t("damaged") + " (quizzaro.js)."); });
    document.body.appendChild(tag);
  }, function (problem) {
    fail(problem && problem.message || String(problem), problem && problem.detail);
  });

  // --- Offline -------------------------------------------------------------------------
  // On a first visit the checked files go straight into the offline worker's
  // cache for this version, so that it need not fetch them again.
  var kept = [];
  // What the host said about the file (its type, policy, nosniff, ...), as
  // the worker keeps it: less what only described the transfer.
  var TRANSFER = ["content-encoding", "content-length", "transfer-encoding", "connection", "keep-alive", "date", "age", "set-cookie"];
  function keptHeaders(headers) {
    var out = new Headers();
    headers.forEach(function (value, name) { if (TRANSFER.indexOf(name.toLowerCase()) < 0) out.append(name, value); });
    if (!out.has("Content-Type")) out.set("Content-Type", "application/octet-stream");
    return out;
  }
  function keep(name, file) {
    if (build && window.caches && navigator.serviceWorker && !navigator.serviceWorker.controller) {
      kept.push({ url: fileInfo(name).url, file: file });
    }
  }
  function offline() {
    if (!build || !("serviceWorker" in navigator)) {
      say("offline play is not available in this browser");
      return;
    }
    var store = Promise.resolve();
    if (kept.length && window.caches) {
      store = caches.open("quizzaro-" + build.version).then(function (cache) {
        return Promise.all(kept.map(function (k) {
          return cache.put(k.url, new Response(k.file.bytes, { headers: keptHeaders(k.file.headers) }));
        }));
      }).catch(function () {});
    }
    // A worker that could not make its copy says why, once per install.
    var told = false;
    navigator.serviceWorker.addEventListener("message", function (e) {
      var m = e.data;
      if (told || !m || m.quizzaro !== "install-failed") return;
      told = true;
      // (under an older build's worker, offline play goes on with that build)
      if (navigator.serviceWorker.controller) say("the offline copy of a newer build could not be made (" + m.why + ")");
      else say("offline play is not available here (the offline copy could not be made: " + m.why + ")");
    });
    store.then(function () {
      kept = [];
      return navigator.serviceWorker.register("sw.js");
    }).then(function (registration) {
      // A newer build waits until this page has all it needs; then it takes
      // over, for the next start.
      var take = function (worker) {
        if (!worker) return;
        var now = function () {
          if (worker.state === "installed" && navigator.serviceWorker.controller) worker.postMessage("take-over");
        };
        worker.addEventListener("statechange", now);
        now();
      };
      take(registration.waiting);
      take(registration.installing);
      registration.addEventListener("updatefound", function () { take(registration.installing); });
      // Each start looks for a newer build (in the background). Not on a
      // first visit: an update asked for while the worker still installs
      // holds up the browser's next registration for a minute.
      if (navigator.serviceWorker.controller && !registration.installing) registration.update().catch(function () {});
    }).catch(function (e) { say("offline play is not available here (" + (e && e.name) + ")"); });
  }

  return {
    // The game's first drawn frame: the splash gives way to it.
    started: function () {
      if (started || !splash.started()) return;
      started = true;
      offline();
    },
    // The names of the files in a language's package, or null when the
    // build has none for it.
    languageNames: function (code) { return languages[code] ? languages[code].names.slice() : null; },
    // What the game asks while it needs a language's package: null while it
    // is on its way (`ask`: asked for now if it was not; else only what the
    // page brought with the rest), its bytes once when it is in (they are
    // the game's from then on), or {failed: message} once after a failure
    // (the page has said it; asking again fetches again).
    languagePackage: function (code, ask) {
      if (!languages[code]) return { failed: "this build has no package for " + code };
      var p = packages[code];
      if (p === undefined || (p && p.failed !== undefined && p.told)) {
        if (ask) fetchLanguage(code);
        return null;
      }
      if (p === "waiting" || p === "taken") return null;
      if (p.failed !== undefined) {
        p.told = true;
        return { failed: p.failed };
      }
      packages[code] = "taken";
      return p.bytes;
    },
    version: build ? build.version : null,
    // Whether the page's address asks for the trace on the console.
    trace: trace
  };
})();
