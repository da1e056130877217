"""Small helpers for drawing Quizzaro's art as SVG and rasterising it.

Every image is described as an SVG document built here in Python (so shapes
can be computed: hexagon frames, bulb rows, grid lines), rendered by
rsvg-convert and finished with PIL (flip, dither, metadata-free PNG).
"""

import atexit
import math
import os
import shutil
import subprocess
import tempfile

from PIL import Image

# The face used for lettering drawn into images (installed by make-assets.sh).
FONT = "Lato"

_TMP = tempfile.mkdtemp(prefix="quizzaro-art-")
atexit.register(shutil.rmtree, _TMP, ignore_errors=True)


# ---------------------------------------------------------------- palette

# The stage: deep navy and indigo lit by purple and blue.
NAVY_DEEP = "#02030f"
NAVY = "#070a2c"
INDIGO = "#10104a"
INDIGO_LIGHT = "#1c1a6a"
PURPLE = "#7b2ff0"
BLUE = "#1f5fff"
CYAN = "#6fd6ff"

# Gold for prizes, the title and rings.
GOLD_LIGHT = "#fff3c4"
GOLD = "#ffcc33"
GOLD_DEEP = "#e08a00"
GOLD_DARK = "#7a4300"

# The four states of a frame. edge: the bright outline, core: its colour,
# glow: the halo, top/mid/bot: the plate's gradient (kept dark so white
# text reads on every state).
STATES = {
    "Blue": dict(edge="#d8f6ff", core="#3aaeff", glow="#1f7dff",
                 top="#163c8c", mid="#0b2260", bot="#040c30"),
    "Yellow": dict(edge="#fff4c0", core="#ffc21f", glow="#ff9a00",
                   top="#7c4c05", mid="#4d2c02", bot="#2a1600"),
    "Green": dict(edge="#d2ffe0", core="#33e673", glow="#00cc55",
                  top="#106c32", mid="#083f1c", bot="#03210e"),
    "Red": dict(edge="#ffd6cf", core="#ff5040", glow="#ff1f1f",
                top="#7c1616", mid="#4c0a0a", bot="#2a0404"),
}

# Brighter fills for buttons (they must pop out, frames must not).
BUTTONS = {
    "blue": dict(edge="#e0f7ff", light="#5cc3ff", mid="#1d6fe0", dark="#0a2f8a",
                 glow="#2a8cff", ink="#04154a"),
    "green": dict(edge="#e2ffe9", light="#6ff59a", mid="#1fbf55", dark="#0a6a2a",
                  glow="#1fe060", ink="#033014"),
    "red": dict(edge="#ffe0dc", light="#ff8a7a", mid="#e3262a", dark="#8a0a12",
                glow="#ff3030", ink="#3d0206"),
    "gold": dict(edge="#fff8d8", light="#ffe27a", mid="#ffb41f", dark="#b86400",
                 glow="#ffb000", ink="#4a2600"),
}


# ---------------------------------------------------------------- geometry

def hex_points(x0, y0, x1, y1, tip):
    """A bar with pointed left and right ends (the quiz-show frame)."""
    ym = (y0 + y1) / 2.0
    return [(x0, ym), (x0 + tip, y0), (x1 - tip, y0), (x1, ym),
            (x1 - tip, y1), (x0 + tip, y1)]


def chamfer_points(x0, y0, x1, y1, c):
    """A rectangle with its four corners cut at 45 degrees."""
    return [(x0 + c, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c),
            (x1 - c, y1), (x0 + c, y1), (x0, y1 - c), (x0, y0 + c)]


def inset(points, d):
    """Offsets a convex polygon inwards by d (either winding)."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] -
               points[(i + 1) % n][0] * points[i][1] for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    lines = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        ln = math.hypot(dx, dy)
        # inward normal
        nx, ny = -dy / ln * sign, dx / ln * sign
        lines.append(((ax + nx * d, ay + ny * d), (dx, dy)))
    out = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        den = r[0] * s[1] - r[1] * s[0]
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / den
        out.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return out


def path(points):
    return "M" + " L".join("%.2f,%.2f" % p for p in points) + " Z"


def perimeter_samples(points, spacing, offset=0.0):
    """Evenly spaced points along a closed polygon."""
    segs = []
    n = len(points)
    total = 0.0
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        ln = math.dist(a, b)
        segs.append((a, b, ln))
        total += ln
    count = max(1, int(round(total / spacing)))
    step = total / count
    out = []
    for k in range(count):
        s = (offset + k * step) % total
        for a, b, ln in segs:
            if s <= ln:
                t = s / ln
                out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
                break
            s -= ln
    return out


# ---------------------------------------------------------------- SVG text

class Svg:
    """Collects defs and body of one SVG document; ids stay unique."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, stem):
        self._n += 1
        return "%s%d" % (stem, self._n)

    def add(self, s):
        self.body.append(s)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        """Linear gradient; stops are (offset, colour[, opacity])."""
        gid = self.uid("lg")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s'
                         '</linearGradient>' % (gid, x1, y1, x2, y2, units, _stops(stops)))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False,
            transform=None):
        gid = self.uid("rg")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        foc = ""
        if fx is not None:
            foc = ' fx="%s" fy="%s"' % (fx, fy)
        tr = ' gradientTransform="%s"' % transform if transform else ""
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s%s>%s'
                         '</radialGradient>' % (gid, cx, cy, r, foc, units, tr, _stops(stops)))
        return "url(#%s)" % gid

    def blur(self, sd):
        """A Gaussian blur whose region is the whole canvas and more."""
        fid = self.uid("bl")
        w, h = self.w, self.h
        self.defs.append('<filter id="%s" filterUnits="userSpaceOnUse" x="%d" y="%d" '
                         'width="%d" height="%d" color-interpolation-filters="sRGB">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>'
                         % (fid, -w, -h, 3 * w, 3 * h, sd))
        return "url(#%s)" % fid

    def clip(self, inner):
        cid = self.uid("cp")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    def mask(self, inner):
        mid = self.uid("mk")
        self.defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" '
                         'width="%d" height="%d">%s</mask>' % (mid, self.w, self.h, inner))
        return "url(#%s)" % mid

    def text(self, x, y, s, size, fill="#fff", weight=900, anchor="middle",
             spacing=0, extra=""):
        return ('<text x="%.2f" y="%.2f" font-family="%s" font-weight="%d" font-size="%s" '
                'text-anchor="%s" letter-spacing="%s" fill="%s" %s>%s</text>'
                % (x, y, FONT, weight, size, anchor, spacing, fill, extra, _esc(s)))

    def document(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>'
                % (self.w, self.h, self.w, self.h, "".join(self.defs), "".join(self.body)))

    def render(self):
        return render(self.document(), self.w, self.h)


def _stops(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = s[2] if len(s) > 2 else 1
        out.append('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (off, col, op))
    return "".join(out)


def _esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


_count = [0]


def render(svg_text, w, h):
    """Rasterises an SVG document to an RGBA PIL image of exactly w x h."""
    _count[0] += 1
    src = os.path.join(_TMP, "art%03d.svg" % _count[0])
    dst = src[:-4] + ".png"
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", dst, src], check=True)
    img = Image.open(dst).convert("RGBA")
    img.load()
    return img


def bleed(img):
    """The RGBA image with every fully transparent pixel next to a visible
    one given its neighbours' colour (weighed by their alpha, one pixel
    deep), as the game does to outside images at load: a filtered edge then
    blends toward its own colour, not toward black."""
    w, h = img.size
    px = list(img.getdata())
    out = list(px)
    for y in range(h):
        for x in range(w):
            if px[y * w + x][3]:
                continue
            weight = r = g = b = 0
            for ny in range(max(0, y - 1), min(h, y + 2)):
                for nx in range(max(0, x - 1), min(w, x + 2)):
                    pr, pg, pb, pa = px[ny * w + nx]
                    if pa:
                        weight += pa
                        r += pa * pr
                        g += pa * pg
                        b += pa * pb
            if weight:
                half = weight // 2
                out[y * w + x] = ((r + half) // weight, (g + half) // weight, (b + half) // weight, 0)
    result = Image.new("RGBA", img.size)
    result.putdata(out)
    return result


def save_png(img, filename, opaque=False, palette=False):
    """Writes a PNG with no metadata (no time stamps: builds repeat exactly).
    palette: 256 colours (with alpha), for pictures that must download small."""
    if opaque:
        img = img.convert("RGB")
    else:
        img = bleed(img.convert("RGBA"))
    # A fresh image drops any info/text chunks the source carried.
    clean = Image.new(img.mode, img.size)
    clean.paste(img)
    if palette:
        method = Image.Quantize.MEDIANCUT if opaque else Image.Quantize.FASTOCTREE
        clean = clean.quantize(256, method=method)
    clean.save(filename, format="PNG", optimize=True)
