#!/usr/bin/env python3
"""The web page's icons, drawn from the app icon (quizzaro.svg, made by
draw_assets.py): the install icons 192 and 512 px, a maskable 512 px one
(the disc inside the central safe circle of a full navy square, as a phone's
launcher may cut any shape from it), the apple-touch-icon and the favicon.

Usage: web_icons.py ASSETS_DIR   (writes ASSETS_DIR/web/)
"""
import os
import re
import sys

import svgkit as K


def main():
    assets = sys.argv[1]
    out = os.path.join(assets, "web")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(assets, "quizzaro.svg"), encoding="utf-8") as f:
        icon = f.read()
    # The icon's shapes without their own <svg> element, to place them.
    inner = re.sub(r"^\s*<svg[^>]*>|</svg>\s*$", "", icon)
    # A maskable icon keeps what matters inside the circle of 40 % radius.
    scale = 0.78
    offset = 128 * (1 - scale)
    maskable = ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
                '<rect width="256" height="256" fill="%s"/>'
                '<g transform="translate(%g %g) scale(%g)">%s</g></svg>' % (K.NAVY, offset, offset, scale, inner))
    for name, size, svg in (("icon-192.png", 192, icon), ("icon-512.png", 512, icon),
                            ("icon-maskable-512.png", 512, maskable),
                            ("apple-touch-icon.png", 180, maskable), ("favicon-32.png", 32, icon)):
        # In 256 colours: the offline worker keeps every icon, and each counts
        # against the page's download.
        K.save_png(K.render(svg, size, size), os.path.join(out, name), opaque=svg is maskable, palette=True)
    with open(os.path.join(out, "icon.svg"), "w", encoding="utf-8") as f:
        f.write(icon)


if __name__ == "__main__":
    main()
