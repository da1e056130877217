"use strict";
// The game for a screen reader: beside the canvas, a mirror in real HTML of
// what a tap could reach right now (one button per focusable node, laid over
// the node's box so that touch exploration finds it where it is drawn), the
// texts on screen (the question, a popup's lines) and a live region that
// says what the game announces and where its own focus moves. The mirror is
// invisible; a button that gets the keyboard focus shows an outline over its
// node.
//
// Keys: while the focus is in the mirror, the browser's own keys work there
// (Tab moves between its buttons, Enter and Space press them) and the game
// sees only Escape (the back key) and the option keys 1 to 4 and A to D;
// elsewhere every key is the game's (Tab and the arrows move its own focus,
// drawn on the canvas). Console lines: see docs/web.md.
var quizzaroAccess = (function () {
  var DESIGN_W = 1136, DESIGN_H = 640;
  // The mirror is compared with the game's state this often (frames).
  var POLL_FRAMES = 6;
  // At most this many announcements stay in the live region.
  var KEEP_SAID = 4;

  var canvas = document.getElementById("canvas");
  var root = document.getElementById("access");
  var textsBox = document.getElementById("access-texts");
  var buttonsBox = document.getElementById("access-buttons");
  var live = document.getElementById("access-live");

  var state = { focus: null, targets: [], texts: [] };
  var shape = "[]";     // the button names the DOM was last built from
  var inMirror = false; // the player's keyboard focus is in the mirror
  var lastFocus = null; // the name of the mirror's last focused button

  // Each element over its box of the game's design space (origin bottom
  // left), in page pixels.
  function placeAll() {
    var r = canvas.getBoundingClientRect();
    var sx = r.width / DESIGN_W, sy = r.height / DESIGN_H;
    function place(el, box) {
      if (!box) return;
      el.style.left = (r.left + box[0] * sx) + "px";
      el.style.top = (r.top + (DESIGN_H - box[1] - box[3]) * sy) + "px";
      el.style.width = Math.max(1, box[2] * sx) + "px";
      el.style.height = Math.max(1, box[3] * sy) + "px";
    }
    Array.prototype.forEach.call(buttonsBox.children, function (b, i) { place(b, state.targets[i] && state.targets[i].box); });
    Array.prototype.forEach.call(textsBox.children, function (p, i) { place(p, state.texts[i] && state.texts[i].box); });
  }

  function press(index, name) {
    var ok = Module.ccall("quizzaro_access_activate", "number", ["number", "string"], [index, name]);
    if (!ok) console.log("page: access button " + JSON.stringify(name) + " is not there any more");
  }

  // The texts change in place (a countdown ticks without disturbing anyone);
  // the buttons are built again only when their names change.
  function syncTexts() {
    var ps = textsBox.children;
    state.texts.forEach(function (t, i) {
      var p = ps[i];
      if (!p) {
        p = document.createElement("p");
        textsBox.appendChild(p);
      }
      if (p.textContent !== t.text) p.textContent = t.text;
    });
    while (ps.length > state.texts.length) textsBox.removeChild(textsBox.lastChild);
  }

  // A button's name is the game's, with the state the picture shows; a
  // switch says whether it is on.
  function dress(b, t) {
    var text = t.state ? t.name + ", " + t.state : t.name;
    if (b.firstChild.textContent !== text) b.firstChild.textContent = text;
    var pressed = typeof t.pressed === "boolean" ? String(t.pressed) : null;
    if (b.getAttribute("aria-pressed") !== pressed) {
      if (pressed === null) b.removeAttribute("aria-pressed");
      else b.setAttribute("aria-pressed", pressed);
    }
  }

  var rebuilding = false;
  function buildButtons() {
    var focused = inMirror && root.contains(document.activeElement) ? document.activeElement.dataset.name : null;
    rebuilding = true;
    buttonsBox.textContent = "";
    rebuilding = false;
    state.targets.forEach(function (t, i) {
      var b = document.createElement("button");
      b.type = "button";
      b.dataset.name = t.name;
      var label = document.createElement("span");
      label.textContent = t.name;
      b.appendChild(label);
      b.addEventListener("click", function (e) {
        e.stopPropagation();
        press(i, t.name);
      });
      buttonsBox.appendChild(b);
    });
    keepFocus(focused);
  }

  // A player in the mirror stays there when it changes: on the button of
  // the same name if there still is one (or once it is back, after a popup
  // or a dialog), else on the mirror itself, from where Tab goes on. Taking
  // the focus to another button would cut off what the live region says.
  function keepFocus(name) {
    if (!inMirror) return;
    var active = document.activeElement;
    // On a button of the mirror, or in a dialog of the page: left there.
    if (active && active !== document.body && active !== root) return;
    var want = name || lastFocus;
    var to = Array.prototype.find.call(buttonsBox.children, function (b) { return b.dataset.name === want; }) || root;
    if (to !== active) to.focus({ preventScroll: true });
  }

  // Where an event happened: in the mirror, or in an element `selector`
  // finds (events may come to the window or the document itself).
  function inRoot(target) { return target instanceof Node && root.contains(target); }
  function within(target, selector) { return target instanceof Element && target.closest(selector) !== null; }

  // Out of the page (Tab past the last button, another window): the mirror
  // lets it go. A button taken out in a rebuild is no way out.
  document.addEventListener("focusout", function (e) {
    if (!rebuilding && inRoot(e.target) && e.relatedTarget === null) inMirror = false;
  });

  document.addEventListener("focusin", function (e) {
    // The page's own dialog is a detour: the player comes back to the mirror.
    if (within(e.target, "#dialog")) return;
    inMirror = inRoot(e.target);
    if (inMirror && e.target.dataset && e.target.dataset.name) lastFocus = e.target.dataset.name;
    // The game's own highlight would show a second focus.
    if (inMirror && Module._quizzaro_access_hide_focus) Module._quizzaro_access_hide_focus();
  });

  // Keys while the focus is in the mirror are the browser's; the game gets
  // the back key and the option keys only.
  var gameKeys = /^(Escape|[1-4]|[a-dA-D])$/;
  function mirrorKeys(e) {
    if (!inRoot(e.target) || gameKeys.test(e.key)) return;
    e.stopImmediatePropagation();
  }
  window.addEventListener("keydown", function (e) {
    mirrorKeys(e);
    // Elsewhere Tab is the game's, not the browser's way out of the canvas.
    if (e.key === "Tab" && !inRoot(e.target) && !within(e.target, "#dialog, #ended")) e.preventDefault();
  }, true);
  window.addEventListener("keyup", mirrorKeys, true);
  // A button presses on Enter's keypress, which the game's text input would
  // cancel: keypresses on the page's own buttons (the mirror's, a dialog's)
  // stay theirs.
  window.addEventListener("keypress", function (e) {
    if (within(e.target, "#access, #dialog")) e.stopImmediatePropagation();
  }, true);

  function say(text) {
    var p = document.createElement("p");
    p.textContent = text;
    live.appendChild(p);
    while (live.children.length > KEEP_SAID) live.removeChild(live.firstChild);
  }

  // The game's state: {"focus": name or null, "targets": [{"name", "box",
  // "pressed"?, "state"?}], "texts": [{"text", "box"}]}, boxes [x, y, w, h]
  // in design units.
  function update(json) {
    var next;
    try { next = JSON.parse(json); } catch (e) { return; }
    var was = state.focus;
    state = next;
    var names = JSON.stringify(state.targets.map(function (t) { return t.name; }));
    if (names !== shape) {
      shape = names;
      buildButtons();
    }
    Array.prototype.forEach.call(buttonsBox.children, function (b, i) { dress(b, state.targets[i]); });
    syncTexts();
    placeAll();
    // The game's own focus moved (keys on the canvas): its name is said.
    if (state.focus && state.focus !== was) say(state.focus);
  }

  var frames = 0;
  function tick() {
    if (window.Module && Module.calledRun && Module._quizzaro_access_poll && ++frames % POLL_FRAMES === 0) {
      Module._quizzaro_access_poll();
      keepFocus(null);
    }
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
  window.addEventListener("resize", placeAll);

  return {
    update: update,
    announce: function (text) { say(text); }
  };
})();
