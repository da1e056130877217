#!/usr/bin/python3
"""Draws every image of Quizzaro into the assets folder.

Usage: draw_assets.py OUTDIR [NAME ...]
With names (e.g. PA_Bg.png) only those images are drawn, for quick looks.
All randomness comes from fixed seeds, so every run writes the same bytes.
Pictures listed in STORED_AS are written in another format under another
file name, and catalogue.txt (which the game's asset lookup reads) says so.
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops

import svgkit as K
from svgkit import Svg, STATES, BUTTONS, hex_points, chamfer_points, inset, path

W, H = 1136, 640
ARTS = {}

# Pictures the game names by one file but that are stored as another: the
# photograph-like stage background is a JPEG (about a fourteenth of its PNG).
# The game keeps its name; catalogue.txt maps it to the file.
STORED_AS = {
    "PA_Bg.png": "PA_Bg.jpg",
}
# Baseline (so that it decodes a band of rows at a time), quality 90, no
# chroma subsampling (4:4:4: the coloured glows keep their edges), optimised
# Huffman tables, no metadata. PIL's encoder is Debian's libjpeg-turbo, which
# writes the same bytes for the same pixels on every run.
JPEG_OPTIONS = dict(quality=90, subsampling=0, optimize=True, progressive=False)
CATALOGUE_HEAD = """\
# Assets stored under another file name than the one the game gives them:
# NAME FILE (see README.md). Written by source/draw_assets.py.
"""


def art(name):
    def reg(fn):
        ARTS[name] = fn
        return fn
    return reg


# Images with words on them are drawn twice: as named, in English, and with
# "_hi" before the extension, in Hindi (the game picks one by its language).
LANG = ["en"]
HINDI = {
    "QUIT": ("छोड़ें", 24),
    "HOME": ("मेन्यू", 30),
    "YES": ("हाँ", 32),
    "NO": ("नहीं", 32),
    "AUDIENCE POLL": ("दर्शकों की राय", 31),
    "YOUR FRIEND": ("आपका दोस्त", 18),
    "SAYS:": ("कहता है:", 22),
    "LIVE QUIZ": ("सीधा प्रसारण", 24),
}
# The Devanagari face for lettering (fonts-noto-core); it takes no letter spacing.
HINDI_FONT = "Noto Sans Devanagari"


def words(text, size, spacing):
    """The lettering in the language being drawn: (text, size, spacing)."""
    if LANG[0] == "en":
        return text, size, spacing
    hindi, hindi_size = HINDI[text]
    return hindi, hindi_size, 0


def worded(name):
    def reg(fn):
        ARTS[name] = fn
        base, ext = name.rsplit(".", 1)

        def hindi():
            LANG[0], font = "hi", K.FONT
            K.FONT = HINDI_FONT
            try:
                return fn()
            finally:
                LANG[0], K.FONT = "en", font
        ARTS["%s_hi.%s" % (base, ext)] = hindi
        return fn
    return reg


# ---------------------------------------------------------------- shared pieces

def glow_frame(s, pts, st, plate_alpha=1.0, glow_w=5.0, glow_sd=2.6, line_w=2.6,
               gloss=True):
    """A glossy frame with a glowing outline: halo, dark plate, inner light,
    top gloss, bright edge and a fine inner line."""
    d = path(pts)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    y0, y1 = min(ys), max(ys)
    x0, x1 = min(xs), max(xs)
    # halo outside the outline
    s.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
          'filter="%s" opacity="0.95"/>' % (d, st["glow"], glow_w, s.blur(glow_sd)))
    # plate
    plate = s.lin([(0, st["top"]), (0.5, st["mid"]), (1, st["bot"])],
                  0, y0, 0, y1, user=True)
    s.add('<path d="%s" fill="%s" fill-opacity="%s"/>' % (d, plate, plate_alpha))
    clip = s.clip('<path d="%s"/>' % d)
    s.add('<g clip-path="%s">' % clip)
    # light leaking inwards from the outline
    s.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" filter="%s" opacity="0.55"/>'
          % (d, st["core"], glow_w * 2.4, s.blur(glow_sd * 2.0)))
    if gloss:
        if gloss == "soft":
            # big panels: a gentle sheen that does not cut through the text
            gl = s.lin([(0, "#ffffff", 0.16), (0.5, "#ffffff", 0.0)], 0, y0, 0, y1, user=True)
        else:
            gl = s.lin([(0, "#ffffff", 0.30), (0.46, "#ffffff", 0.07), (0.5, "#ffffff", 0.0)],
                       0, y0, 0, y1, user=True)
        ip = inset(pts, line_w + 1.2)
        s.add('<path d="%s" fill="%s"/>' % (path(ip), gl))
        # faint reflected light at the bottom
        bl = s.lin([(0.75, st["core"], 0.0), (1, st["core"], 0.22)], 0, y0, 0, y1, user=True)
        s.add('<path d="%s" fill="%s"/>' % (path(ip), bl))
    s.add('</g>')
    # bright outline: metallic, lighter at top and bottom
    edge = s.lin([(0, st["edge"]), (0.45, st["core"]), (0.55, st["core"]), (1, st["edge"])],
                 0, y0, 0, y1, user=True)
    s.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
          % (d, edge, line_w))
    # hot white core of the outline
    s.add('<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="%s" '
          'stroke-linejoin="round"/>' % (d, line_w * 0.35))
    # fine inner line
    s.add('<path d="%s" fill="none" stroke="%s" stroke-opacity="0.45" stroke-width="1" '
          'stroke-linejoin="round"/>' % (path(inset(pts, line_w + 2.2)), st["edge"]))


def dither(img, seed, amount=2):
    """Adds a faint fixed noise so dark gradients show no bands."""
    rnd = random.Random(seed)
    w, h = img.size
    chans = []
    lut = [(v % (2 * amount + 1)) for v in range(256)]
    for c in range(3):
        n = Image.frombytes("L", (w, h), rnd.randbytes(w * h)).point(lut)
        chans.append(n)
    noise = Image.merge("RGB", chans)
    base = img.convert("RGB")
    out = ImageChops.subtract(ImageChops.add(base, noise),
                              Image.new("RGB", (w, h), (amount,) * 3))
    return out


# ---------------------------------------------------------------- full screen

@art("PA_Bg.png")
def bg():
    s = Svg(W, H)
    base = s.rad([(0, "#161358"), (0.30, "#0e0d45"), (0.62, "#070a2c"), (1, "#010208")],
                 cx=568, cy=330, r=780, user=True,
                 transform="translate(568 330) scale(1 0.8) translate(-568 -330)")
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, base))
    big = s.blur(70)
    # coloured light washes: purple from the left, blue from the right
    s.add('<ellipse cx="90" cy="40" rx="400" ry="230" fill="#8a2cf2" opacity="0.34" filter="%s"/>' % big)
    s.add('<ellipse cx="1046" cy="40" rx="400" ry="230" fill="#1f5cff" opacity="0.34" filter="%s"/>' % big)
    s.add('<ellipse cx="568" cy="680" rx="620" ry="150" fill="#4a2ad8" opacity="0.34" filter="%s"/>' % big)
    s.add('<ellipse cx="20" cy="620" rx="220" ry="170" fill="#1c48d8" opacity="0.20" filter="%s"/>' % big)
    s.add('<ellipse cx="1116" cy="620" rx="220" ry="170" fill="#8a2cf2" opacity="0.20" filter="%s"/>' % big)
    # a soft halo behind the middle of the stage
    s.add('<ellipse cx="568" cy="300" rx="420" ry="200" fill="#3340c0" opacity="0.13" filter="%s"/>' % big)
    # spotlight beams from the rig above the stage
    beams = [(70, 300, 170, 0.085, "#c4a4ff"), (300, 470, 150, 0.060, "#d8d0ff"),
             (568, 568, 190, 0.065, "#ffffff"), (836, 666, 150, 0.060, "#cfe4ff"),
             (1066, 836, 170, 0.085, "#9ccaff")]
    soft = s.blur(10)
    for ax, bx, half, op, col in beams:
        g = s.lin([(0, col, op * 3.2), (0.25, col, op * 1.4), (0.7, col, op * 0.5), (1, col, 0)],
                  0, -20, 0, 660, user=True)
        pts = [(ax - 8, -20), (ax + 8, -20), (bx + half, 660), (bx - half, 660)]
        s.add('<path d="%s" fill="%s" filter="%s" style="mix-blend-mode:screen"/>'
              % (path(pts), g, soft))
    # the lamps themselves, at the top edge
    for ax, _, _, _, col in beams:
        s.add('<ellipse cx="%d" cy="-4" rx="46" ry="14" fill="%s" opacity="0.50" filter="%s" '
              'style="mix-blend-mode:screen"/>' % (ax, col, s.blur(7)))
        s.add('<ellipse cx="%d" cy="-2" rx="18" ry="6" fill="#ffffff" opacity="0.75" filter="%s" '
              'style="mix-blend-mode:screen"/>' % (ax, s.blur(2.5)))
    # arena rings behind the middle of the stage
    ring = s.blur(1.8)
    for rx, ry, op, wdt in [(470, 300, 0.09, 2.5), (560, 350, 0.06, 2), (370, 235, 0.05, 2)]:
        s.add('<ellipse cx="568" cy="330" rx="%d" ry="%d" fill="none" stroke="#7fb0ff" '
              'stroke-width="%s" opacity="%s" filter="%s"/>' % (rx, ry, wdt, op, ring))
    # the stage floor: glowing elliptic rings
    for rx, ry, op in [(560, 70, 0.26), (430, 52, 0.20), (300, 36, 0.15), (170, 20, 0.12)]:
        s.add('<ellipse cx="568" cy="630" rx="%d" ry="%d" fill="none" stroke="#8fd0ff" '
              'stroke-width="2.5" opacity="%s" filter="%s"/>' % (rx, ry, op, s.blur(2.2)))
    s.add('<ellipse cx="568" cy="645" rx="360" ry="40" fill="#6a8cff" opacity="0.22" filter="%s" '
          'style="mix-blend-mode:screen"/>' % s.blur(24))
    # drifting bokeh
    rnd = random.Random(1136)
    cols = ["#8fb8ff", "#b58cff", "#6fd6ff", "#ffffff", "#ffd27a"]
    for _ in range(44):
        x = rnd.uniform(0, W)
        y = rnd.uniform(0, H)
        r = rnd.uniform(2, 15)
        op = rnd.uniform(0.04, 0.12)
        # keep the middle band (question and options) calmer
        if 110 < y < 500 and 120 < x < 1016:
            op *= 0.4
        s.add('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="%.3f" filter="%s"/>'
              % (x, y, r, rnd.choice(cols), op, s.blur(r * 0.35 + 0.6)))
    # fine dust
    for _ in range(110):
        x = rnd.uniform(0, W)
        y = rnd.uniform(0, H)
        op = rnd.uniform(0.12, 0.45)
        if 110 < y < 500 and 120 < x < 1016:
            op *= 0.35
        s.add('<circle cx="%.1f" cy="%.1f" r="%.2f" fill="#dfe8ff" opacity="%.3f"/>'
              % (x, y, rnd.uniform(0.5, 1.2), op))
    # lens glow of one lamp
    fl = s.rad([(0, "#ffffff", 0.45), (0.18, "#bcd6ff", 0.18), (1, "#6a8cff", 0)])
    s.add('<circle cx="836" cy="6" r="70" fill="%s" style="mix-blend-mode:screen"/>' % fl)
    for t, r, op in [(0.30, 12, 0.07), (0.55, 7, 0.07), (0.78, 20, 0.04)]:
        x = 836 + (568 - 836) * t
        y = 6 + (330 - 6) * t
        s.add('<circle cx="%.1f" cy="%.1f" r="%d" fill="#9fc0ff" opacity="%s" filter="%s"/>'
              % (x, y, r, op, s.blur(1.6)))
    # vignette
    vg = s.rad([(0, "#000000", 0), (0.6, "#000000", 0), (1, "#000000", 0.66)],
               cx=568, cy=320, r=700, user=True,
               transform="translate(568 320) scale(1 0.72) translate(-568 -320)")
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, vg))
    img = s.render()
    return dither(img, 640), True


@art("BGBlack.png")
def bg_black():
    s = Svg(W, H)
    vg = s.rad([(0, "#000000", 0.66), (0.6, "#000000", 0.70), (1, "#000000", 0.84)],
               cx=568, cy=320, r=660, user=True,
               transform="translate(568 320) scale(1 0.7) translate(-568 -320)")
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, vg))
    return s.render(), False


@art("BGFullBlack.png")
def bg_full_black():
    return Image.new("RGB", (W, H), (0, 0, 0)), True


# ---------------------------------------------------------------- play screen frames

def _ans_box(state):
    w, h = 540, 62
    s = Svg(w, h)
    pts = hex_points(4, 4, w - 4, h - 4, 24)
    glow_frame(s, pts, STATES[state])
    return s.render(), False


for _st in STATES:
    art("PA_AnsBox_%s.png" % _st)(lambda st=_st: _ans_box(st))


@art("PA_QuesBox.png")
def ques_box():
    w, h = 1080, 120
    s = Svg(w, h)
    pts = hex_points(5, 6, w - 5, h - 6, 46)
    glow_frame(s, pts, STATES["Blue"], glow_w=6, glow_sd=3.0, line_w=3.0)
    return s.render(), False


PRIZE = dict(edge="#fff3c4", core="#ffc21f", glow="#ff9a00",
             top="#1f1858", mid="#100b3a", bot="#06041e")


@art("PA_AnsBOXRound.png")
def ans_connector():
    w, h = 42, 20
    s = Svg(w, h)
    st = STATES["Blue"]
    line = s.lin([(0, st["core"], 0.9), (0.5, st["edge"], 1), (1, st["core"], 0.9)], 0, 0, w, 0, user=True)
    s.add('<rect x="0" y="8" width="%d" height="4" fill="%s" opacity="0.8" filter="%s"/>'
          % (w, st["glow"], s.blur(1.4)))
    s.add('<rect x="0" y="9" width="%d" height="2" fill="%s"/>' % (w, line))
    cx, cy, r = w / 2, h / 2, 7.5
    dia = [(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)]
    s.add('<path d="%s" fill="%s" opacity="0.9" filter="%s"/>' % (path(dia), K.GOLD, s.blur(1.6)))
    gem = s.lin([(0, "#fffbe6"), (0.45, K.GOLD), (1, K.GOLD_DEEP)], 0, cy - r, 0, cy + r, user=True)
    s.add('<path d="%s" fill="%s" stroke="#5a2e00" stroke-width="1"/>' % (path(dia), gem))
    s.add('<path d="M%s,%s L%s,%s L%s,%s Z" fill="#ffffff" opacity="0.7"/>'
          % (cx, cy - r + 2, cx + r - 3, cy, cx - r + 3, cy))
    return s.render(), False


@art("PA_Timer.png")
def timer():
    w, h = 170, 80
    s = Svg(w, h)
    pts = hex_points(56, 14, 168, 66, 16)
    glow_frame(s, pts, STATES["Blue"])
    # the stopwatch
    cx, cy, r = 36, 44, 30
    s.add('<circle cx="%s" cy="%s" r="%s" fill="#2a8cff" opacity="0.7" filter="%s"/>' % (cx, cy, r + 2, s.blur(3)))
    metal = s.lin([(0, K.GOLD_LIGHT), (0.3, K.GOLD), (0.6, K.GOLD_DEEP), (1, "#6a3800")],
                  0, 4, 0, 76, user=True)
    # crown and side button
    s.add('<rect x="%s" y="4" width="12" height="7" rx="2" fill="%s" stroke="#4a2600" stroke-width="1"/>'
          % (cx - 6, metal))
    s.add('<rect x="%s" y="9" width="6" height="6" fill="%s" stroke="#4a2600" stroke-width="1"/>' % (cx - 3, metal))
    s.add('<g transform="rotate(45 %s %s)"><rect x="%s" y="%s" width="8" height="6" rx="1.5" fill="%s" '
          'stroke="#4a2600" stroke-width="1"/></g>' % (cx, cy, cx - 4, cy - r - 4, metal))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="#4a2600" stroke-width="1.2"/>' % (cx, cy, r, metal))
    face = s.rad([(0, "#ffffff"), (0.7, "#eef3ff"), (1, "#aabbdd")], cx=cx, cy=cy - 6, r=28, user=True)
    s.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="#5a3000" stroke-width="1"/>' % (cx, cy, r - 5, face))
    for i in range(12):
        a = math.radians(i * 30)
        r0 = r - 8.5 if i % 3 else r - 11
        s.add('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="#1a2a5a" stroke-width="%s" '
              'stroke-linecap="round"/>' % (cx + r0 * math.sin(a), cy - r0 * math.cos(a),
                                           cx + (r - 7) * math.sin(a), cy - (r - 7) * math.cos(a),
                                           2 if i % 3 == 0 else 1.2))
    # a red sweep of the time already gone
    s.add('<path d="M%s,%s L%s,%s A15,15 0 0 1 %.2f,%.2f Z" fill="#ff6347" opacity="0.35"/>'
          % (cx, cy, cx, cy - 15, cx + 15 * math.sin(math.radians(110)), cy - 15 * math.cos(math.radians(110))))
    s.add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#1a2a5a" stroke-width="2.4" stroke-linecap="round"/>'
          % (cx, cy, cx, cy - 15))
    s.add('<line x1="%s" y1="%s" x2="%.2f" y2="%.2f" stroke="#e8322a" stroke-width="2" stroke-linecap="round"/>'
          % (cx, cy, cx + 17 * math.sin(math.radians(110)), cy - 17 * math.cos(math.radians(110))))
    s.add('<circle cx="%s" cy="%s" r="3" fill="#e8322a" stroke="#ffffff" stroke-width="1"/>' % (cx, cy))
    gl = s.lin([(0, "#ffffff", 0.7), (1, "#ffffff", 0)], 0, cy - r + 5, 0, cy, user=True)
    s.add('<ellipse cx="%s" cy="%s" rx="17" ry="10" fill="%s"/>' % (cx, cy - 12, gl))
    return s.render(), False


def pill_button(s, x0, y0, x1, y1, c, r=None):
    """A glossy rounded button body; returns its clip id for decorations."""
    if r is None:
        r = (y1 - y0) / 2.0
    wdt, hgt = x1 - x0, y1 - y0
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" opacity="0.8" filter="%s"/>'
          % (x0, y0, wdt, hgt, r, c["glow"], s.blur(2.6)))
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#02061e" opacity="0.7" '
          'transform="translate(0 3)" filter="%s"/>' % (x0, y0, wdt, hgt, r, s.blur(2)))
    body = s.lin([(0, c["light"]), (0.48, c["mid"]), (0.52, c["mid"]), (1, c["dark"])], 0, y0, 0, y1, user=True)
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (x0, y0, wdt, hgt, r, body))
    clip = s.clip('<rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>' % (x0, y0, wdt, hgt, r))
    s.add('<g clip-path="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.5" filter="%s"/></g>'
          % (clip, (x0 + x1) / 2, y1 + 2, wdt * 0.42, hgt * 0.28, c["light"], s.blur(hgt * 0.1)))
    gl = s.lin([(0, "#ffffff", 0.6), (1, "#ffffff", 0.06)], 0, y0 + 2, 0, (y0 + y1) / 2, user=True)
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
          % (x0 + 4, y0 + 2.5, wdt - 8, hgt * 0.46, max(1, r - 3), gl))
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-width="2"/>'
          % (x0 + 1, y0 + 1, wdt - 2, hgt - 2, r - 1, c["edge"]))
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-opacity="0.8" '
          'stroke-width="1"/>' % (x0 - 0.5, y0 - 0.5, wdt + 1, hgt + 1, r + 0.5, c["ink"]))


def label(s, x, y, text, size, c, spacing=0.5, anchor="middle"):
    """Button lettering: white with a dark drop and a soft dark edge."""
    text, size, spacing = words(text, size, spacing)
    s.add(s.text(x, y + 2, text, size, fill=c["ink"], spacing=spacing, anchor=anchor,
                 extra='opacity="0.75" filter="%s"' % s.blur(1.2)))
    s.add(s.text(x, y, text, size, fill="#ffffff", spacing=spacing, anchor=anchor,
                 extra='stroke="%s" stroke-width="2.4" stroke-linejoin="round" paint-order="stroke"' % c["ink"]))


def icon_shadow(s, shape, k=1.0):
    s.add('<g transform="translate(%s %s)" opacity="0.55" filter="%s">%s</g>'
          % (0.8 * k, 1.6 * k, s.blur(1.0 * k), shape.replace("#ffffff", "#000a2a")))
    s.add(shape)


@worded("PA_Quit.png")
def quit_button():
    s = Svg(110, 70)
    c = BUTTONS["red"]
    pill_button(s, 5, 10, 105, 60, c, r=16)
    # an exit door with an arrow leaving it
    door = ('<path d="M24,22 H16 V48 H24" fill="none" stroke="#ffffff" stroke-width="3" stroke-linejoin="round" '
            'stroke-linecap="round"/>'
            '<path d="M21,35 H35 M30,29.5 L35.5,35 L30,40.5" fill="none" stroke="#ffffff" stroke-width="3.2" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    icon_shadow(s, door)
    label(s, 70, 43.5, "QUIT", 22, c)
    return s.render(), False


def oval_lifeline(s, icon):
    w, h = 88, 60
    cx, cy, rx, ry = 44, 30, 40, 25.5
    st = STATES["Blue"]
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="4.5" filter="%s"/>'
          % (cx, cy, rx, ry, st["glow"], s.blur(2)))
    body = s.rad([(0, "#2a68d8"), (0.5, "#123a9a"), (1, "#061446")], cx=cx, cy=cy - 8, r=46, user=True,
                 transform="translate(%s %s) scale(1 0.7) translate(%s %s)" % (cx, cy - 8, -cx, -(cy - 8)))
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (cx, cy, rx, ry, body))
    clip = s.clip('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"/>' % (cx, cy, rx, ry))
    s.add('<g clip-path="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="9" '
          'opacity="0.55" filter="%s"/>' % (clip, cx, cy, rx, ry, st["core"], s.blur(3.5)))
    s.add('<ellipse cx="%s" cy="%s" rx="28" ry="8" fill="%s" opacity="0.45" filter="%s"/></g>'
          % (cx, cy + 24, st["core"], s.blur(4)))
    icon(s)
    gl = s.lin([(0, "#ffffff", 0.45), (1, "#ffffff", 0.02)], 0, cy - ry, 0, cy, user=True)
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (cx, cy - 11, rx - 8, ry * 0.5, gl))
    edge = s.lin([(0, st["edge"]), (0.5, st["core"]), (1, st["edge"])], 0, cy - ry, 0, cy + ry, user=True)
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="2.6"/>'
          % (cx, cy, rx, ry, edge))
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="#ffffff" stroke-opacity="0.6" '
          'stroke-width="0.9"/>' % (cx, cy, rx, ry))
    return s.render(), False


@art("PA_LifeLine_1.png")
def lifeline_poll():
    def icon(s):
        bars = [(23, 11), (34, 17), (45, 27), (56, 14)]
        shape = ""
        for i, (x, hgt) in enumerate(bars):
            fill = "#ffffff" if i != 2 else "#ffd23a"
            shape += '<rect x="%s" y="%s" width="8.5" height="%s" rx="1.6" fill="%s"/>' % (x, 42 - hgt, hgt, fill)
        shape += '<rect x="20" y="43" width="48" height="2.4" rx="1.2" fill="#ffffff"/>'
        icon_shadow(s, shape)
    return oval_lifeline(Svg(88, 60), icon)


def handset(cx, cy, k, colour="#ffffff", angle=0):
    """A telephone handset, drawn upright then turned by angle degrees."""
    d = ("M-13,-15 C-13,-19 -10,-21 -6,-21 L1,-21 C3,-21 4,-19 4,-17 L4,-12 C4,-10 3,-9 1,-9 L-3,-9 "
         "C-4,-5 -4,5 -3,9 L1,9 C3,9 4,10 4,12 L4,17 C4,19 3,21 1,21 L-6,21 C-10,21 -13,19 -13,15 "
         "C-17,5 -17,-5 -13,-15 Z")
    return ('<path d="%s" fill="%s" transform="translate(%s %s) rotate(%s) scale(%s)"/>'
            % (d, colour, cx, cy, angle, k))


@art("PA_LifeLine_2.png")
def lifeline_phone():
    def icon(s):
        icon_shadow(s, handset(46, 31, 0.82, angle=-35))
    return oval_lifeline(Svg(88, 60), icon)


@art("PA_LifeLine_3.png")
def lifeline_fifty():
    def icon(s):
        s.add(s.text(44, 38.5, "50:50", 21, fill="#000a2a", spacing=0.3,
                     extra='transform="translate(0.8 1.6)" opacity="0.55" filter="%s"' % s.blur(1)))
        s.add(s.text(44, 38.5, "50:50", 21, fill="#ffffff", spacing=0.3))
    return oval_lifeline(Svg(88, 60), icon)


def swap_arrows(cx, cy, r, colour="#ffffff", w=3.4):
    out = ""
    for rot in (0, 180):
        a0, a1 = math.radians(200), math.radians(330)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        # arrow head at the end, pointing along the arc
        t = a1 + math.pi / 2
        hx, hy = x1 + 5.5 * math.cos(t), y1 + 5.5 * math.sin(t)
        out += ('<g transform="rotate(%s %s %s)"><path d="M%.2f,%.2f A%s,%s 0 0 1 %.2f,%.2f" fill="none" '
                'stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
                '<path d="M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f Z" fill="%s" stroke="%s" stroke-width="1.5" '
                'stroke-linejoin="round"/></g>'
                % (rot, cx, cy, x0, y0, r, r, x1, y1, colour, w,
                   x1 + 6 * math.cos(a1), y1 + 6 * math.sin(a1),
                   x1 - 6 * math.cos(a1), y1 - 6 * math.sin(a1),
                   hx, hy, colour, colour))
    return out


@art("PA_LifeLine_4.png")
def lifeline_switch():
    def icon(s):
        icon_shadow(s, swap_arrows(44, 30, 11))
    return oval_lifeline(Svg(88, 60), icon)


@art("WatchVideo.png")
def watch_video():
    s = Svg(40, 40)
    c = BUTTONS["red"]
    s.add('<circle cx="20" cy="20" r="18" fill="%s" opacity="0.8" filter="%s"/>' % (c["glow"], s.blur(1.2)))
    s.add('<circle cx="20" cy="20" r="17.5" fill="#ffffff"/>')
    body = s.rad([(0, c["light"]), (0.5, c["mid"]), (1, c["dark"])], cx=20, cy=14, r=20, user=True)
    s.add('<circle cx="20" cy="20" r="15" fill="%s"/>' % body)
    play_triangle(s, 21, 20, 15, fill="#ffffff", shadow=False)
    gl = s.lin([(0, "#ffffff", 0.6), (1, "#ffffff", 0.02)], 0, 5, 0, 20, user=True)
    s.add('<ellipse cx="20" cy="12.5" rx="11" ry="7" fill="%s"/>' % gl)
    return s.render(), False


@art("PA_CurrentRupeeShow.png")
def rupee_show():
    w, h = 250, 70
    s = Svg(w, h)
    glow_frame(s, hex_points(4, 5, w - 4, h - 5, 24), PRIZE, glow_w=5.5, line_w=2.8)
    return s.render(), False


@art("PA_RupeeListBtn.png")
def rupee_list_button():
    s = Svg(80, 70)
    c = BUTTONS["blue"]
    pill_button(s, 5, 6, 75, 64, c, r=16)
    # gold coin with the rupee sign
    metal = s.lin([(0, K.GOLD_LIGHT), (0.45, K.GOLD), (1, K.GOLD_DEEP)], 0, 20, 0, 50, user=True)
    s.add('<circle cx="26" cy="36" r="14" fill="#000a2a" opacity="0.5" transform="translate(0.8 1.6)" filter="%s"/>'
          % s.blur(1))
    s.add('<circle cx="26" cy="36" r="14" fill="%s" stroke="#7a4300" stroke-width="1.4"/>' % metal)
    s.add('<circle cx="26" cy="36" r="10.5" fill="none" stroke="#b86400" stroke-opacity="0.7" stroke-width="1"/>')
    s.add(s.text(26, 43, "\u20b9", 20, fill="#5a2e00"))
    # the rungs of the ladder
    shape = ""
    for i, y in enumerate((22, 33, 44)):
        shape += '<rect x="44" y="%s" width="22" height="5" rx="2.5" fill="#ffffff"/>' % (y - 2.5 + 3)
    icon_shadow(s, shape)
    return s.render(), False


def coin(s, cx, cy, r):
    """A gold coin with the rupee sign."""
    metal = s.lin([(0, K.GOLD_LIGHT), (0.45, K.GOLD), (1, K.GOLD_DEEP)], 0, cy - r, 0, cy + r, user=True)
    s.add('<circle cx="%s" cy="%s" r="%s" fill="#000a2a" opacity="0.5" transform="translate(%s %s)" filter="%s"/>'
          % (cx, cy, r, r * 0.06, r * 0.11, s.blur(r * 0.07)))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="#7a4300" stroke-width="%s"/>'
          % (cx, cy, r, metal, r * 0.1))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#b86400" stroke-opacity="0.7" stroke-width="%s"/>'
          % (cx, cy, r * 0.75, r * 0.07))
    s.add(s.text(cx, cy + r * 0.5, "\u20b9", r * 1.43, fill="#5a2e00"))


@art("PrizeList.png")
def prize_list():
    w, h = 250, 640
    s = Svg(w, h)
    # drawn as it is seen (border on the left); flipped below because the game mirrors it
    plate = s.lin([(0, "#0d1c55", 0.985), (1, "#04081f", 0.985)], 0, 0, 1, 0)
    s.add('<rect x="8" y="0" width="%d" height="%d" fill="%s"/>' % (w - 8, h, plate))
    s.add('<rect x="8" y="0" width="%d" height="%d" fill="%s"/>'
          % (w - 8, h, s.rad([(0, "#3a4cd0", 0.25), (1, "#3a4cd0", 0)], cx=0.1, cy=0.5, r=0.9)))
    # glowing left edge with a fine gold line inside it
    st = STATES["Blue"]
    s.add('<rect x="5" y="-10" width="6" height="%d" fill="%s" filter="%s"/>' % (h + 20, st["glow"], s.blur(2.6)))
    s.add('<rect x="7" y="0" width="2.6" height="%d" fill="%s"/>' % (h, st["edge"]))
    s.add('<rect x="13" y="0" width="1.2" height="%d" fill="%s" opacity="0.75"/>' % (h, K.GOLD))
    milestones = (0, 4, 9, 15)
    for i in range(16):
        cy = h - (120 + 33 * i)
        y0 = cy - 15
        if i in milestones:
            band = s.lin([(0, K.GOLD, 0.30), (0.7, K.GOLD, 0.12), (1, K.GOLD, 0.02)], 0, 0, 1, 0)
            s.add('<rect x="17" y="%s" width="%s" height="30" rx="4" fill="%s"/>' % (y0, w - 21, band))
            s.add('<rect x="17" y="%s" width="%s" height="30" rx="4" fill="none" stroke="%s" '
                  'stroke-opacity="0.55" stroke-width="1"/>' % (y0, w - 21, K.GOLD))
        else:
            s.add('<rect x="17" y="%s" width="%s" height="30" rx="4" fill="#9fc8ff" opacity="%s"/>'
                  % (y0, w - 21, 0.07 if i % 2 else 0.035))
        # a plate for the rung number, centred on x = 40
        rim = K.GOLD if i in milestones else st["core"]
        s.add('<rect x="18" y="%s" width="44" height="27" rx="13.5" fill="#030720" opacity="0.85" '
              'stroke="%s" stroke-opacity="0.7" stroke-width="1.2"/>' % (cy - 13.5, rim))
    # the prize emblem below the ladder
    s.add('<ellipse cx="125" cy="588" rx="70" ry="34" fill="%s" opacity="0.35" filter="%s"/>'
          % (K.GOLD, s.blur(14)))
    coin(s, 125, 585, 30)
    sparkle(s, 150, 562, 9)
    sparkle(s, 97, 604, 6, op=0.8)
    img = s.render()
    return img.transpose(Image.FLIP_LEFT_RIGHT), False


@art("EP_Panel.png")
def end_panel():
    w, h = 760, 320
    s = Svg(w, h)
    pts = hex_points(8, 8, w - 8, h - 8, 46)
    st = dict(STATES["Blue"], top="#112466", mid="#081444", bot="#030824")
    glow_frame(s, pts, st, glow_w=7, glow_sd=3.4, line_w=3.2, gloss="soft")
    s.add('<g clip-path="%s"><ellipse cx="%s" cy="30" rx="300" ry="80" fill="#6a8cff" opacity="0.16" '
          'filter="%s"/></g>' % (s.clip('<path d="%s"/>' % path(pts)), w / 2, s.blur(30)))
    # a fine gold line inside the frame
    s.add('<path d="%s" fill="none" stroke="%s" stroke-opacity="0.75" stroke-width="1.4" '
          'stroke-linejoin="round"/>' % (path(inset(pts, 11)), K.GOLD))
    return s.render(), False


@worded("PA_Home.png")
def home_button():
    def icon(s):
        shape = ('<path d="M38,36 L54,22 L70,36" fill="none" stroke="#ffffff" stroke-width="4.2" '
                 'stroke-linecap="round" stroke-linejoin="round"/>'
                 '<path d="M43,34 V49 H51 V40.5 H57 V49 H65 V34 L54,25 Z" fill="#ffffff"/>')
        icon_shadow(s, shape)
    s = Svg(200, 70)
    c = BUTTONS["blue"]
    pill_button(s, 6, 8, 194, 62, c)
    icon(s)
    label(s, 124, 45.5, "HOME", 28, c, spacing=1)
    return s.render(), False


@worded("EP_Yes.png")
def yes_button():
    s = Svg(200, 70)
    c = BUTTONS["green"]
    pill_button(s, 6, 8, 194, 62, c)
    icon_shadow(s, '<path d="M48,35 L56,43 L71,27" fill="none" stroke="#ffffff" stroke-width="5.5" '
                   'stroke-linecap="round" stroke-linejoin="round"/>')
    label(s, 122, 45.5, "YES", 28, c, spacing=1)
    return s.render(), False


@worded("EP_No.png")
def no_button():
    s = Svg(200, 70)
    c = BUTTONS["red"]
    pill_button(s, 6, 8, 194, 62, c)
    icon_shadow(s, '<path d="M52,27 L68,43 M68,27 L52,43" fill="none" stroke="#ffffff" stroke-width="5.5" '
                   'stroke-linecap="round"/>')
    label(s, 120, 45.5, "NO", 28, c, spacing=1)
    return s.render(), False


POLL_W, POLL_H = 640, 420     # covers y 192..612 at its centre (568, 402)
POLL_BASE = 612 - 264         # the bars' bottom line, in image rows
POLL_TOP = POLL_BASE - 260    # top of a full bar


@worded("AudiencePoll_panel.png")
def poll_panel():
    s = Svg(POLL_W, POLL_H)
    pts = chamfer_points(7, 7, POLL_W - 7, POLL_H - 7, 28)
    st = dict(STATES["Blue"], top="#132a74", mid="#0a184c", bot="#040a28")
    glow_frame(s, pts, st, glow_w=6, glow_sd=3, line_w=3, gloss=False)
    s.add('<path d="%s" fill="none" stroke="%s" stroke-opacity="0.7" stroke-width="1.3" '
          'stroke-linejoin="round"/>' % (path(inset(pts, 10)), K.GOLD))
    # title
    face = s.lin([(0, "#ffffff"), (0.5, "#ffe27a"), (1, "#ffa200")], 0, 24, 0, 50, user=True)
    title, size, spacing = words("AUDIENCE POLL", 30, 3)
    s.add(s.text(POLL_W / 2, 50 + 2, title, size, fill="#02061e", spacing=spacing,
                 extra='opacity="0.8" filter="%s"' % s.blur(1.5)))
    s.add(s.text(POLL_W / 2, 50, title, size, fill=face, spacing=spacing,
                 extra='stroke="#2a1400" stroke-width="2.5" stroke-linejoin="round" paint-order="stroke"'))
    sep = s.lin([(0, K.GOLD, 0), (0.5, K.GOLD, 0.9), (1, K.GOLD, 0)], 60, 0, POLL_W - 60, 0, user=True)
    s.add('<rect x="60" y="66" width="%d" height="1.6" fill="%s"/>' % (POLL_W - 120, sep))
    # grid: quarter lines up to the top of a full bar
    for q in (1, 2, 3, 4):
        y = POLL_BASE - 65 * q
        s.add('<line x1="40" y1="%s" x2="%s" y2="%s" stroke="#8fb8ff" stroke-opacity="%s" stroke-width="1" '
              'stroke-dasharray="6 5"/>' % (y + 0.5, POLL_W - 40, y + 0.5, 0.30 if q == 4 else 0.18))
    # tracks behind the four bars
    xs = [350 + 145 * j - (568 - POLL_W / 2) for j in range(4)]
    for x in xs:
        s.add('<rect x="%s" y="%s" width="64" height="%s" rx="8" fill="#02051a" opacity="0.55" '
              'stroke="#5a8cff" stroke-opacity="0.35" stroke-width="1"/>' % (x - 32, POLL_TOP - 4, 264))
    # base line
    s.add('<rect x="34" y="%s" width="%d" height="5" rx="2.5" fill="%s" opacity="0.8" filter="%s"/>'
          % (POLL_BASE - 1, POLL_W - 68, st["glow"], s.blur(2)))
    s.add('<rect x="34" y="%s" width="%d" height="3" rx="1.5" fill="%s"/>' % (POLL_BASE, POLL_W - 68, st["edge"]))
    # badges for the letters A to D that the game writes at y = 220
    ly = 612 - 220 + 1
    for x in xs:
        s.add('<circle cx="%s" cy="%s" r="24" fill="#030720" stroke="%s" stroke-width="2"/>' % (x, ly, st["core"]))
        s.add('<circle cx="%s" cy="%s" r="20.5" fill="none" stroke="%s" stroke-opacity="0.5" stroke-width="1"/>'
              % (x, ly, K.GOLD))
    return s.render(), False


@art("ProgressBar.png")
def progress_bar():
    w, h = 60, 260
    s = Svg(w, h)
    x0, x1 = 8, 52
    body = s.lin([(0, "#fff2a0"), (0.35, "#ffcc33"), (1, "#ff7a00")], 0, 0, 0, h, user=True)
    d = "M%s,%s V12 Q%s,2 %s,2 H%s Q%s,2 %s,12 V%s Z" % (x0, h, x0, x0 + 10, x1 - 10, x1, x1, h)
    s.add('<path d="%s" fill="%s" opacity="0.75" filter="%s"/>' % (d, "#ffb000", s.blur(3)))
    s.add('<path d="%s" fill="%s"/>' % (d, body))
    shade = s.lin([(0, "#7a3000", 0.55), (0.22, "#ffffff", 0.0), (0.32, "#ffffff", 0.55), (0.42, "#ffffff", 0.0),
                   (0.8, "#7a3000", 0.15), (1, "#7a3000", 0.6)], x0, 0, x1, 0, user=True)
    s.add('<path d="%s" fill="%s"/>' % (d, shade))
    s.add('<path d="%s" fill="none" stroke="#fff6d0" stroke-opacity="0.8" stroke-width="1.5"/>' % d)
    return s.render(), False


CALL_W, CALL_H = 380, 110


@art("PA_call.png")
def call_panel():
    s = Svg(CALL_W, CALL_H)
    pts = hex_points(5, 6, CALL_W - 5, CALL_H - 6, 34)
    glow_frame(s, pts, STATES["Blue"], glow_w=5.5, line_w=2.8)
    return s.render(), False


CALL_AVATAR = (54, 55, 35)
CALL_LETTER = (CALL_W / 2 + 105, 55)


@worded("PA_call1.png")
def call_picture():
    s = Svg(CALL_W, CALL_H)
    cx, cy, r = CALL_AVATAR
    rin = disc_button(s, cx, cy, r, colours=dict(BUTTONS["blue"], light="#8a6cff", mid="#4a2ad0",
                                                  dark="#22107a", ink="#0a0430"), glow=False)
    clip = s.clip('<circle cx="%s" cy="%s" r="%s"/>' % (cx, cy, rin))
    person = s.lin([(0, "#ffffff"), (1, "#c9d6ff")], 0, cy - 22, 0, cy + rin, user=True)
    s.add('<g clip-path="%s"><circle cx="%s" cy="%s" r="12" fill="%s"/>'
          '<ellipse cx="%s" cy="%s" rx="23" ry="19" fill="%s"/></g>'
          % (clip, cx, cy - 9, person, cx, cy + 27, person))
    disc_gloss(s, cx, cy, rin, 0.35)
    # a green phone badge on the avatar
    bx, by = cx + 25, cy + 23
    s.add('<circle cx="%s" cy="%s" r="13" fill="#02061e" opacity="0.6" filter="%s"/>' % (bx + 1, by + 2, s.blur(1.5)))
    g = BUTTONS["green"]
    s.add('<circle cx="%s" cy="%s" r="12.5" fill="%s" stroke="#ffffff" stroke-width="2"/>'
          % (bx, by, s.rad([(0, g["light"]), (1, g["dark"])], cx=bx, cy=by - 4, r=15, user=True)))
    s.add(handset(bx, by, 0.42, angle=-35))
    # lettering
    tx = 102
    friend, size, spacing = words("YOUR FRIEND", 18, 0.8)
    s.add(s.text(tx, 49, friend, size, fill="#02061e", anchor="start", spacing=spacing,
                 extra='transform="translate(0 1.5)" opacity="0.8"'))
    s.add(s.text(tx, 49, friend, size, fill="#ffffff", anchor="start", spacing=spacing))
    gold = s.lin([(0, "#fff3c4"), (1, "#ffb41f")], 0, 56, 0, 76, user=True)
    says, size, spacing = words("SAYS:", 24, 1)
    s.add(s.text(tx, 76, says, size, fill="#02061e", anchor="start", spacing=spacing,
                 extra='transform="translate(0 1.5)" opacity="0.8"'))
    s.add(s.text(tx, 76, says, size, fill=gold, anchor="start", spacing=spacing))
    # a calm plate for the letter the game writes at x = centre + 105
    lx, ly = CALL_LETTER
    s.add('<circle cx="%s" cy="%s" r="31" fill="%s" opacity="0.55" filter="%s"/>' % (lx, ly, K.GOLD, s.blur(3)))
    s.add('<circle cx="%s" cy="%s" r="30" fill="%s" stroke="%s" stroke-width="2.4"/>'
          % (lx, ly, s.rad([(0, "#15245e"), (1, "#050a26")], cx=lx, cy=ly - 8, r=34, user=True), K.GOLD))
    s.add('<circle cx="%s" cy="%s" r="26" fill="none" stroke="%s" stroke-opacity="0.4" stroke-width="1"/>'
          % (lx, ly, K.GOLD_LIGHT))
    return s.render(), False


@art("PA_call2.png")
def call_ringing():
    s = Svg(CALL_W, CALL_H)
    cx, cy, r = CALL_AVATAR
    # the avatar's rim lights up while the call rings
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#6fd6ff" stroke-width="6" filter="%s"/>'
          % (cx, cy, r + 2, s.blur(3)))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#e8f8ff" stroke-width="1.8"/>' % (cx, cy, r + 2.5))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#6fd6ff" stroke-opacity="0.45" stroke-width="1.5"/>'
          % (cx, cy, r + 8))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#6fd6ff" stroke-opacity="0.22" stroke-width="1.2"/>'
          % (cx, cy, r + 14))
    # the phone badge lit
    bx, by = cx + 25, cy + 23
    s.add('<circle cx="%s" cy="%s" r="17" fill="#5aff8a" opacity="0.8" filter="%s"/>' % (bx, by, s.blur(4)))
    s.add('<circle cx="%s" cy="%s" r="12.5" fill="none" stroke="#ffffff" stroke-width="2.5"/>' % (bx, by))
    s.add(handset(bx, by, 0.42, angle=-35))
    return s.render(), False


# ---------------------------------------------------------------- particle textures

@art("particle_confetti.png")
def confetti():
    s = Svg(16, 10)
    g = s.lin([(0, "#ffffff"), (1, "#d8d8d8")], 0, 0, 0, 1)
    s.add('<rect x="1" y="1" width="14" height="8" rx="1.5" fill="%s"/>' % g)
    return s.render(), False


@art("particle_spark.png")
def spark():
    s = Svg(32, 32)
    s.add('<circle cx="16" cy="16" r="15" fill="%s"/>'
          % s.rad([(0, "#ffffff", 0.85), (0.35, "#ffffff", 0.3), (1, "#ffffff", 0)]))
    k = 1.6
    d = "M16,1 Q%s,%s 31,16 Q%s,%s 16,31 Q%s,%s 1,16 Q%s,%s 16,1 Z" % (16 + k, 16 - k, 16 + k, 16 + k,
                                                                       16 - k, 16 + k, 16 - k, 16 - k)
    s.add('<path d="%s" fill="#ffffff"/>' % d)
    return s.render(), False


@art("particle_glow.png")
def glow_dot():
    s = Svg(32, 32)
    s.add('<circle cx="16" cy="16" r="16" fill="%s"/>'
          % s.rad([(0, "#ffffff", 1), (0.25, "#ffffff", 0.8), (0.6, "#ffffff", 0.25), (1, "#ffffff", 0)]))
    return s.render(), False


# ---------------------------------------------------------------- round buttons

def disc_button(s, cx, cy, r, colours=BUTTONS["blue"], ring=True, glow=True):
    """A glossy disc in a gold ring; returns the radius of the inner disc."""
    c = colours
    if glow:
        s.add('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.75" filter="%s"/>'
              % (cx, cy, r * 1.0, c["glow"], s.blur(r * 0.05 + 1.0)))
    rin = r
    if ring:
        metal = s.lin([(0, K.GOLD_LIGHT), (0.22, K.GOLD), (0.5, K.GOLD_DEEP), (0.62, "#ffd862"),
                       (0.8, "#c06e00"), (1, "#6a3800")], 0, cy - r, 0, cy + r, user=True)
        s.add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (cx, cy, r, metal))
        s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#fff8e0" stroke-opacity="0.7" '
              'stroke-width="%s"/>' % (cx, cy, r - r * 0.02, max(0.8, r * 0.012)))
        rin = r * 0.86
        s.add('<circle cx="%s" cy="%s" r="%s" fill="#2a1400"/>' % (cx, cy, rin + max(1.0, r * 0.018)))
    body = s.rad([(0, c["light"]), (0.45, c["mid"]), (0.85, c["dark"]), (1, c["ink"])],
                 cx=cx, cy=cy - rin * 0.35, r=rin * 1.35, user=True)
    s.add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (cx, cy, rin, body))
    clip = s.clip('<circle cx="%s" cy="%s" r="%s"/>' % (cx, cy, rin))
    s.add('<g clip-path="%s">' % clip)
    # reflected light at the bottom rim
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.55" filter="%s"/>'
          % (cx, cy + rin * 0.95, rin * 0.75, rin * 0.32, c["light"], s.blur(rin * 0.12)))
    s.add('</g>')
    return rin


def disc_gloss(s, cx, cy, rin, strength=0.55):
    """The glassy highlight over the upper half of a disc (drawn last)."""
    gl = s.lin([(0, "#ffffff", strength), (1, "#ffffff", 0.02)],
               0, cy - rin * 0.95, 0, cy + rin * 0.05, user=True)
    clip = s.clip('<circle cx="%s" cy="%s" r="%s"/>' % (cx, cy, rin * 0.97))
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" clip-path="%s"/>'
          % (cx, cy - rin * 0.42, rin * 0.80, rin * 0.52, gl, clip))


def play_triangle(s, cx, cy, size, fill=None, shadow=True):
    """A rounded play triangle centred (optically) on cx, cy."""
    hgt = size
    wid = size * 0.88
    x0 = cx - wid * 0.42
    pts = [(x0, cy - hgt / 2), (x0 + wid, cy), (x0, cy + hgt / 2)]
    rj = size * 0.10
    pts = inset(pts, rj)
    d = path(pts)
    if shadow:
        s.add('<path d="%s" fill="#020a30" stroke="#020a30" stroke-width="%s" stroke-linejoin="round" '
              'transform="translate(%s %s)" opacity="0.55" filter="%s"/>'
              % (d, rj * 2, size * 0.03, size * 0.05, s.blur(size * 0.04)))
    if fill is None:
        fill = s.lin([(0, "#ffffff"), (0.55, "#fff4cc"), (1, "#ffcf4a")],
                     0, cy - hgt / 2, 0, cy + hgt / 2, user=True)
    s.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
          % (d, fill, fill, rj * 2))


@art("MS_play.png")
def play_button():
    s = Svg(220, 220)
    rin = disc_button(s, 110, 110, 102)
    play_triangle(s, 113, 110, 96)
    disc_gloss(s, 110, 110, rin, 0.5)
    return s.render(), False


def speaker(s, cx, cy, k, colour="#ffffff"):
    """A loudspeaker icon; k scales it (1 = about 40 px tall)."""
    body = [(cx - 15 * k, cy - 7 * k), (cx - 6 * k, cy - 7 * k), (cx + 5 * k, cy - 17 * k),
            (cx + 5 * k, cy + 17 * k), (cx - 6 * k, cy + 7 * k), (cx - 15 * k, cy + 7 * k)]
    d = path(body)
    s.add('<path d="%s" fill="#020a30" stroke="#020a30" stroke-width="%s" stroke-linejoin="round" '
          'transform="translate(%s %s)" opacity="0.5" filter="%s"/>' % (d, 3 * k, 1.2 * k, 1.8 * k, s.blur(1.4 * k)))
    s.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
          % (d, colour, colour, 3 * k))


@art("MS_SoundOn.png")
def sound_on():
    s = Svg(90, 90)
    rin = disc_button(s, 45, 45, 41)
    speaker(s, 38, 45, 0.78)
    for r, op in [(9, 1.0), (16, 1.0)]:
        a = math.radians(48)
        x0, y0 = 42 + r * math.cos(-a), 45 + r * math.sin(-a)
        x1, y1 = 42 + r * math.cos(a), 45 + r * math.sin(a)
        d = "M%.2f,%.2f A%d,%d 0 0 1 %.2f,%.2f" % (x0, y0, r, r, x1, y1)
        s.add('<path d="%s" fill="none" stroke="#020a30" stroke-width="3.6" stroke-linecap="round" '
              'transform="translate(1 1.4)" opacity="0.5" filter="%s"/>' % (d, s.blur(1.1)))
        s.add('<path d="%s" fill="none" stroke="#ffffff" stroke-width="3.6" stroke-linecap="round" '
              'opacity="%s"/>' % (d, op))
    disc_gloss(s, 45, 45, rin, 0.45)
    return s.render(), False


@art("MS_SoundOff.png")
def sound_off():
    s = Svg(90, 90)
    rin = disc_button(s, 45, 45, 41)
    speaker(s, 36, 45, 0.78, colour="#c9d6f2")
    cx, cy, a = 59, 45, 7.5
    d = "M%s,%s L%s,%s M%s,%s L%s,%s" % (cx - a, cy - a, cx + a, cy + a, cx - a, cy + a, cx + a, cy - a)
    s.add('<path d="%s" stroke="#3d0206" stroke-width="8" stroke-linecap="round"/>' % d)
    s.add('<path d="%s" stroke="#ff4a3d" stroke-width="4.6" stroke-linecap="round"/>' % d)
    disc_gloss(s, 45, 45, rin, 0.45)
    return s.render(), False


# ---------------------------------------------------------------- title and badge

TITLE_W, TITLE_H = 520, 200
TITLE_SIZE = 106
TITLE_BASE = 146
TITLE_BANNER = hex_points(12, 76, 508, 182, 40)
TITLE_PURPLE = dict(edge="#f0dcff", core="#b46cff", glow="#8a3cff",
                    top="#2c1470", mid="#170a4a", bot="#0a0526")


def title_text(s, **kw):
    return s.text(TITLE_W / 2, TITLE_BASE, "Quizzaro", TITLE_SIZE, spacing=2, **kw)


def title_bulbs():
    return K.perimeter_samples(inset(TITLE_BANNER, 0), 19.5, offset=4.0)


@art("MS_Title.png")
def title():
    s = Svg(TITLE_W, TITLE_H)
    cx, cy = TITLE_W / 2, 128
    # light burst behind the logo, fading before the image edges
    rays = []
    for i in range(24):
        a0 = math.radians(i * 15)
        a1 = a0 + math.radians(6)
        rays.append("M%s,%s L%.1f,%.1f L%.1f,%.1f Z" % (cx, cy, cx + 400 * math.cos(a0), cy + 400 * math.sin(a0),
                                                       cx + 400 * math.cos(a1), cy + 400 * math.sin(a1)))
    fade = s.rad([(0, "#ffffff", 1), (0.5, "#ffffff", 0.5), (1, "#ffffff", 0)],
                 cx=cx, cy=cy, r=250, user=True,
                 transform="translate(%s %s) scale(1 0.42) translate(%s %s)" % (cx, cy, -cx, -cy))
    m = s.mask('<rect width="%d" height="%d" fill="%s"/>' % (TITLE_W, TITLE_H, fade))
    s.add('<g mask="%s"><path d="%s" fill="#c9b8ff" opacity="0.16"/></g>' % (m, " ".join(rays)))
    s.add('<ellipse cx="%s" cy="%s" rx="230" ry="74" fill="#6a3cff" opacity="0.35" filter="%s"/>'
          % (cx, cy, s.blur(22)))
    # the banner
    glow_frame(s, TITLE_BANNER, TITLE_PURPLE, glow_w=6, glow_sd=3.0, line_w=3.0)
    # dim marquee bulbs along its outline (the glow frames light them)
    for (x, y) in title_bulbs():
        s.add('<circle cx="%.2f" cy="%.2f" r="3.3" fill="#3a2200"/>' % (x, y))
        s.add('<circle cx="%.2f" cy="%.2f" r="2.5" fill="#b07a1a"/>' % (x, y))
        s.add('<circle cx="%.2f" cy="%.2f" r="1.0" fill="#ffe9a8"/>' % (x - 0.7, y - 0.7))
    # lettering: warm halo, extruded depth, dark outline, gold face, gloss
    s.add(title_text(s, fill="#ffae00", extra='opacity="0.75" filter="%s"' % s.blur(8)))
    depth = s.lin([(0, "#b25a00"), (1, "#4a1c00")], 0, 60, 0, 170, user=True)
    for k in range(7, 0, -1):
        s.add('<g transform="translate(0 %d)">%s</g>'
              % (k, title_text(s, fill=depth, extra='stroke="#2a0830" stroke-width="8" '
                                                   'stroke-linejoin="round" paint-order="stroke"')))
    s.add(title_text(s, fill="#2a0830", extra='stroke="#2a0830" stroke-width="9" stroke-linejoin="round"'))
    face = s.lin([(0, "#ffffff"), (0.38, "#fff1b0"), (0.55, "#ffd03a"), (0.8, "#ffa200"), (1, "#ff7a00")],
                 0, 64, 0, 158, user=True)
    s.add(title_text(s, fill=face, extra='stroke="#fff0b8" stroke-width="2" stroke-linejoin="round" '
                                         'paint-order="stroke"'))
    clip = s.clip(title_text(s))
    gl = s.lin([(0, "#ffffff", 0.75), (1, "#ffffff", 0.05)], 0, 62, 0, 116, user=True)
    s.add('<g clip-path="%s"><path d="M0,0 H%d V110 Q%d,96 0,118 Z" fill="%s"/></g>'
          % (clip, TITLE_W, TITLE_W / 2, gl))
    return s.render(), False


def sparkle(s, x, y, r, colour="#ffffff", op=1.0):
    """A four-pointed twinkle with a soft halo."""
    k = r * 0.18
    d = ("M%.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Z"
         % (x, y - r, x + k, y - k, x + r, y, x + k, y + k, x, y + r, x - k, y + k, x - r, y,
            x - k, y - k, x, y - r))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s" filter="%s"/>'
          % (x, y, r * 0.45, colour, 0.8 * op, s.blur(r * 0.25)))
    s.add('<path d="%s" fill="#ffffff" opacity="%s"/>' % (d, op))


def title_glow(frame):
    s = Svg(TITLE_W, TITLE_H)
    bulbs = title_bulbs()
    # chasing marquee: every fourth bulb lit, one step on per frame
    halo = s.blur(3.2)
    for i, (x, y) in enumerate(bulbs):
        if i % 4 == (frame - 1):
            s.add('<circle cx="%.2f" cy="%.2f" r="6" fill="#ffc23a" opacity="0.9" filter="%s"/>' % (x, y, halo))
            s.add('<circle cx="%.2f" cy="%.2f" r="3" fill="#fff6d0"/>' % (x, y))
            s.add('<circle cx="%.2f" cy="%.2f" r="1.6" fill="#ffffff"/>' % (x, y))
    # a glint sweeping over the lettering
    clip = s.clip(title_text(s))
    gx = 40 + (frame - 1) * 145
    band = s.lin([(0, "#ffffff", 0), (0.5, "#ffffff", 0.75), (1, "#ffffff", 0)],
                 gx - 38, 0, gx + 38, 0, user=True)
    s.add('<g clip-path="%s"><path d="M%s,40 L%s,40 L%s,175 L%s,175 Z" fill="%s"/></g>'
          % (clip, gx - 12, gx + 52, gx + 12, gx - 52, band))
    # twinkles on the letters, one spot per frame
    spots = [(68, 70, 14), (214, 84, 11), (336, 92, 12), (452, 86, 13)]
    x, y, r = spots[frame - 1]
    sparkle(s, x, y, r)
    x, y, r = spots[(frame + 1) % 4]
    sparkle(s, x + 18, y + 50, r * 0.55, op=0.7)
    return s.render(), False


for _f in range(1, 5):
    art("MS_titleBackAni_%d.png" % _f)(lambda f=_f: title_glow(f))


LIVE_W, LIVE_H = 200, 56


def live_pill():
    return 6, 6, LIVE_W - 6, LIVE_H - 6, (LIVE_H - 12) / 2.0


@worded("MS_Live1.png")
def live_badge():
    s = Svg(LIVE_W, LIVE_H)
    x0, y0, x1, y1, r = live_pill()
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#1a0004" opacity="0.6" '
          'transform="translate(0 2)" filter="%s"/>' % (x0, y0, x1 - x0, y1 - y0, r, s.blur(2.2)))
    body = s.lin([(0, "#ff6a5a"), (0.5, "#e3162a"), (1, "#8a0614")], 0, y0, 0, y1, user=True)
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="#ffd0c8" stroke-width="2.2"/>'
          % (x0, y0, x1 - x0, y1 - y0, r, body))
    gl = s.lin([(0, "#ffffff", 0.55), (1, "#ffffff", 0.05)], 0, y0, 0, (y0 + y1) / 2, user=True)
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
          % (x0 + 4, y0 + 3, x1 - x0 - 8, (y1 - y0) / 2 - 3, r - 4, gl))
    # the on-air dot, unlit
    s.add('<circle cx="31" cy="28" r="8.5" fill="#5a0008" stroke="#ffd0c8" stroke-width="1.6"/>')
    s.add('<circle cx="29" cy="26" r="2.6" fill="#ff9a90" opacity="0.7"/>')
    live, size, spacing = words("LIVE QUIZ", 25, 1.5)
    s.add(s.text(118, 37.5, live, size, fill="#3d0206", spacing=spacing,
                 extra='transform="translate(0 1.5)" opacity="0.7"'))
    s.add(s.text(118, 37.5, live, size, fill="#ffffff", spacing=spacing))
    return s.render(), False


@worded("MS_Live2.png")
def live_badge_lit():
    s = Svg(LIVE_W, LIVE_H)
    x0, y0, x1, y1, r = live_pill()
    # glowing rim
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="#ff6a5a" stroke-width="5" '
          'opacity="0.9" filter="%s"/>' % (x0, y0, x1 - x0, y1 - y0, r, s.blur(2.4)))
    s.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="#ffffff" stroke-width="2.2"/>'
          % (x0, y0, x1 - x0, y1 - y0, r))
    # the dot, lit
    s.add('<circle cx="31" cy="28" r="13" fill="#ff7060" opacity="0.9" filter="%s"/>' % s.blur(3.5))
    s.add('<circle cx="31" cy="28" r="8.5" fill="#ffffff" stroke="#ffd0c8" stroke-width="1.6"/>')
    s.add('<circle cx="31" cy="28" r="5" fill="#fff6f0"/>')
    # lettering a touch brighter
    live, size, spacing = words("LIVE QUIZ", 25, 1.5)
    s.add(s.text(118, 37.5, live, size, fill="#fff2c0", spacing=spacing,
                 extra='opacity="0.9" filter="%s"' % s.blur(2.5)))
    s.add(s.text(118, 37.5, live, size, fill="#ffffff", spacing=spacing))
    return s.render(), False


# ---------------------------------------------------------------- desktop icon

@art("quizzaro.png")
def app_icon():
    """The app icon: a gold Q on the game's glossy disc. Its SVG (shapes only,
    no font needed) is written beside the PNG."""
    s = Svg(256, 256)
    rin = disc_button(s, 128, 128, 122)
    cx, cy, r = 126, 120, 50
    gold = s.lin([(0, "#fffbe6"), (0.35, K.GOLD), (0.75, K.GOLD_DEEP), (1, "#b86400")],
                 0, cy - r - 13, 0, 200, user=True)
    tail = "M142,138 L184,184"
    s.add('<g transform="translate(2 5)" opacity="0.55" filter="%s">'
          '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#000a2a" stroke-width="30"/>'
          '<path d="%s" stroke="#000a2a" stroke-width="28" stroke-linecap="round"/></g>'
          % (s.blur(4), cx, cy, r, tail))
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#2a1400" stroke-width="34"/>' % (cx, cy, r))
    s.add('<path d="%s" stroke="#2a1400" stroke-width="32" stroke-linecap="round"/>' % tail)
    s.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="26"/>' % (cx, cy, r, gold))
    s.add('<path d="%s" stroke="%s" stroke-width="24" stroke-linecap="round"/>' % (tail, gold))
    s.add('<path d="M%s,%s A%s,%s 0 0 1 %s,%s" fill="none" stroke="#ffffff" stroke-opacity="0.7" '
          'stroke-width="6" stroke-linecap="round"/>' % (cx - 40, cy - 22, r + 4, r + 4, cx + 2, cy - r - 4))
    disc_gloss(s, 128, 128, rin, 0.42)
    sparkle(s, 192, 70, 20)
    with open("%s/quizzaro.svg" % OUT_DIR[0], "w", encoding="utf-8") as f:
        f.write(s.document() + "\n")
    return s.render(), False


# ---------------------------------------------------------------- main

OUT_DIR = [None]


def save_jpeg(img, filename):
    """Writes an opaque picture as a JPEG with no metadata (JPEG_OPTIONS)."""
    clean = Image.new("RGB", img.size)
    clean.paste(img.convert("RGB"))
    clean.save(filename, format="JPEG", **JPEG_OPTIONS)


def write_catalogue(out):
    with open("%s/catalogue.txt" % out, "w", encoding="utf-8", newline="\n") as f:
        f.write(CATALOGUE_HEAD)
        for name in sorted(STORED_AS):
            f.write("%s %s\n" % (name, STORED_AS[name]))


def main():
    out = sys.argv[1]
    OUT_DIR[0] = out
    names = sys.argv[2:] or sorted(ARTS)
    for name in names:
        img, opaque = ARTS[name]()
        if name in STORED_AS:
            assert opaque, "a JPEG has no alpha: %s" % name
            save_jpeg(img, "%s/%s" % (out, STORED_AS[name]))
            # No file of the picture's own name is left to be found first.
            if os.path.exists("%s/%s" % (out, name)):
                os.remove("%s/%s" % (out, name))
        else:
            K.save_png(img, "%s/%s" % (out, name), opaque=opaque)
    write_catalogue(out)


if __name__ == "__main__":
    main()
