"use strict";
// The game for a screen reader: beside the canvas, a copy in real HTML of
// what a tap could reach right now (one button per focusable node, laid over
// the node's box so that touch exploration finds it where it is drawn), the
// texts on screen (the question, a popup's lines) and a live region that
// says what the game announces. The copy is invisible.
//
// One focus for both: a button that gets the page's focus (Tab, a screen
// reader) takes the game's highlight to its node, and when the player moves
// the highlight with the game's own keys (the arrows, a pad) the page's
// focus goes to that node's button. What the screen does by itself (a popup
// taking the highlight, buttons coming and going) moves neither focus and
// says nothing: a focused button whose node goes stays where it is, with
// the focus, until the focus leaves it (Tab goes on to the screen's first
// button) or its name is back; meanwhile the game's highlight is hidden.
//
// Keys: Tab is always the browser's, so the page can be left past the
// buttons. On a button, Enter and Space press it (the browser's click), the
// arrows move the game's highlight and the focus with it, and the game gets
// only Escape (the back key) and the option keys 1 to 4 and A to D;
// elsewhere every other key is the game's. The buttons are a toolbar in an
// application region, so that a screen reader leaves these keys to the page
// (Orca switches to its focus mode there by itself). Console lines: see
// docs/web.md.
var quizzaroAccess = (function () {
  var DESIGN_W = 1136, DESIGN_H = 640;
  // The copy is compared with the game's state this often (frames).
  var POLL_FRAMES = 6;
  // At most this many announcements stay in the live region.
  var KEEP_SAID = 4;

  var canvas = document.getElementById("canvas");
  var textsBox = document.getElementById("access-texts");
  var buttonsBox = document.getElementById("access-buttons");
  var liveRegion = document.getElementById("access-live");

  var state = { focus: null, moves: null, targets: [], texts: [] };
  var live = [];         // the buttons of the game's targets, in their order
  var stale = null;      // the focused button whose node went, while it keeps the focus
  var moves = null;      // the player's moves of the game's highlight, as last seen
  var follow = false;    // one of them has yet to land on a button (none was there)
  // While the page's own dialog has the focus, the name of the button it
  // came from.
  var back = null;

  function buttonOf(el) { return el instanceof Element && el.parentNode === buttonsBox ? el : null; }
  function within(el, selector) { return el instanceof Element && el.closest(selector) !== null; }
  function named(name) { return live.filter(function (b) { return b.dataset.name === name; })[0] || null; }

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
    live.forEach(function (b, i) { place(b, state.targets[i].box); });
    Array.prototype.forEach.call(textsBox.children, function (p, i) { place(p, state.texts[i] && state.texts[i].box); });
  }

  // The game's call `fn` for button `b` (its index in the list last sent,
  // and its name): 1 if its node was there.
  function call(fn, b) {
    return Module.ccall(fn, "number", ["number", "string"], [live.indexOf(b), b.dataset.name]);
  }
  function hideGameFocus() {
    if (window.Module && Module._quizzaro_access_hide_focus) Module._quizzaro_access_hide_focus();
  }

  // The texts change in place (a countdown ticks without disturbing anyone).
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

  function makeButton(name) {
    var b = document.createElement("button");
    b.type = "button";
    b.dataset.name = name;
    b.appendChild(document.createElement("span"));
    b.addEventListener("click", function (e) {
      e.stopPropagation();
      if (!call("quizzaro_access_activate", b)) {
        console.log("page: access button " + JSON.stringify(name) + " is not there any more");
      }
    });
    return b;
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

  // The buttons follow the game's targets, each kept while its node is one
  // (or, with the focus, until the focus leaves it): a screen reader hears
  // nothing of the buttons that come and go around the focus.
  function syncButtons() {
    var active = document.activeElement;
    var spare = new Map();
    live.concat(stale ? [stale] : []).forEach(function (b) {
      var list = spare.get(b.dataset.name) || [];
      list.push(b);
      spare.set(b.dataset.name, list);
    });
    live = state.targets.map(function (t) {
      var list = spare.get(t.name);
      return list && list.length ? list.shift() : makeButton(t.name);
    });
    live.forEach(function (b, k) { dress(b, state.targets[k]); });
    var was = stale;
    stale = null;
    spare.forEach(function (list) {
      list.forEach(function (b) {
        if (b === active) stale = b;
        else if (b.parentNode) buttonsBox.removeChild(b);
      });
    });
    // The focused button's node went: the game's highlight goes with it.
    if (stale && stale !== was) hideGameFocus();
    // Its name is back: so is the game's highlight, on its node.
    if (was && was === active && live.indexOf(was) >= 0) call("quizzaro_access_focus", was);
    order((stale ? [stale] : []).concat(live), active);
  }

  // Puts the buttons in that order without moving `keep` (a focused element
  // taken out and put back would lose the focus).
  function order(els, keep) {
    var at = els.indexOf(keep);
    if (at < 0) {
      els.forEach(function (b, i) {
        if (buttonsBox.children[i] !== b) buttonsBox.insertBefore(b, buttonsBox.children[i] || null);
      });
      return;
    }
    for (var i = at - 1; i >= 0; --i) {
      if (els[i].nextSibling !== els[i + 1]) buttonsBox.insertBefore(els[i], els[i + 1]);
    }
    for (var j = at + 1; j < els.length; ++j) {
      if (els[j - 1].nextSibling !== els[j]) buttonsBox.insertBefore(els[j], els[j - 1].nextSibling);
    }
  }

  document.addEventListener("focusin", function (e) {
    if (within(e.target, "#dialog")) {
      // The page's own dialog is a detour: the focus comes back after it.
      if (buttonOf(e.relatedTarget)) back = e.relatedTarget.dataset.name;
    } else {
      back = null;
    }
    if (stale && e.target !== stale) {
      buttonsBox.removeChild(stale);
      stale = null;
    }
    var b = buttonOf(e.target);
    if (b) {
      follow = false;  // the player went elsewhere meanwhile
      call("quizzaro_access_focus", b);
    }
  });
  document.addEventListener("focusout", function (e) {
    // Out of the game's buttons (past the last one, out of the window): the
    // game's highlight goes with the focus.
    if (buttonOf(e.target) && !buttonOf(e.relatedTarget) && !within(e.relatedTarget, "#dialog")) hideGameFocus();
  });

  // Keys on a button are the browser's, but for the game's back key and the
  // option keys; the arrows move the game's highlight at once, and the
  // page's focus with it, before the next key. Tab is the browser's
  // everywhere.
  var gameKeys = /^(Escape|[1-4]|[a-dA-D])$/;
  var arrows = { ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3 };
  function keys(e) {
    if (e.key === "Tab") {
      e.stopImmediatePropagation();
    } else if (buttonOf(e.target) && !gameKeys.test(e.key)) {
      e.stopImmediatePropagation();
      if (e.type === "keydown" && e.key in arrows && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        Module._quizzaro_access_move(arrows[e.key]);
        Module._quizzaro_access_poll();
      }
    }
  }
  window.addEventListener("keydown", keys, true);
  window.addEventListener("keyup", keys, true);
  // A button presses on Enter's keypress, which the game's text input would
  // cancel: keypresses on the page's own buttons (the copy's, a dialog's)
  // stay theirs.
  window.addEventListener("keypress", function (e) {
    if (within(e.target, "#access, #dialog")) e.stopImmediatePropagation();
  }, true);

  function say(text) {
    var p = document.createElement("p");
    p.textContent = text;
    liveRegion.appendChild(p);
    while (liveRegion.children.length > KEEP_SAID) liveRegion.removeChild(liveRegion.firstChild);
  }

  // The game's state: {"focus": name or null, "moves": the player's moves
  // so far, "targets": [{"name", "box", "pressed"?, "state"?}],
  // "texts": [{"text", "box"}]}, boxes [x, y, w, h] in design units.
  function update(json) {
    var next;
    try { next = JSON.parse(json); } catch (e) { return; }
    state = next;
    syncButtons();
    syncTexts();
    placeAll();
    // The player moved the game's highlight: the page's focus goes with it
    // (once it is on a button: a key pressed while there was none shows it
    // when the buttons come). Else the highlight stays on the focused
    // button's node (the screen never takes it from a node still there).
    if (moves !== null && state.moves !== moves) follow = true;
    moves = state.moves;
    var active = buttonOf(document.activeElement);
    if (follow && state.focus !== null) {
      follow = false;
      var to = named(state.focus);
      if (to && active !== to) to.focus({ preventScroll: true });
    } else if (active && active !== stale && state.focus !== null && state.focus !== active.dataset.name) {
      call("quizzaro_access_focus", active);
    }
  }

  // Back from the page's dialog to the button the player was on (if it is
  // still there; else to the screen's first).
  function backFromDialog() {
    if (back === null || document.activeElement !== document.body) return;
    var b = named(back) || live[0];
    back = null;
    if (b) b.focus({ preventScroll: true });
  }

  var frames = 0;
  function tick() {
    if (window.Module && Module.calledRun && Module._quizzaro_access_poll && ++frames % POLL_FRAMES === 0) {
      Module._quizzaro_access_poll();
      backFromDialog();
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
