#!/usr/bin/python3
"""Makes hindifont.ttf, the face of every Hindi text, and its licence file.

Noto Sans Devanagari Bold has the Devanagari block and the rupee sign but no
Latin letters, so the option letters "A:" to "D:" and any Latin word in a
Hindi text would draw as boxes. This takes the Latin, Latin-1, punctuation and
currency signs of Noto Sans Bold (same family, same licence), without its
hinting instructions (they refer to that face's own control values), and
merges them in after the Devanagari face, whose glyphs win where both have
one (space, digits, common punctuation). The merged face keeps the Devanagari
face's vertical metrics (896 / -408 per 1000), its names and its time stamps,
so the output is the same bytes on every run.

Usage: hindifont.py OUTDIR   (writes OUTDIR/hindifont.ttf and
OUTDIR/hindifont.LICENSE.txt)
"""

import io
import pathlib
import sys

from fontTools import subset
from fontTools.merge import Merger, Options as MergeOptions
from fontTools.ttLib import TTFont

NOTO = pathlib.Path("/usr/share/fonts/truetype/noto")
DEVANAGARI = NOTO / "NotoSansDevanagari-Bold.ttf"
LATIN = NOTO / "NotoSans-Bold.ttf"
COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-noto-core/copyright")

# What the Latin face brings: Basic Latin, Latin-1,
# general punctuation, currency signs, the trade mark sign and U+FFFD.
LATIN_RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2122, 0x2122),
                (0xFFFD, 0xFFFD)]


def latin_part():
    font = TTFont(str(LATIN))
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = False  # its instructions would run with the other face's tables
    options.name_IDs = []
    options.notdef_outline = False
    options.glyph_names = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[u for lo, hi in LATIN_RANGES for u in range(lo, hi + 1)])
    sub.subset(font)
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return buf


def main():
    out = pathlib.Path(sys.argv[1])
    deva = TTFont(str(DEVANAGARI))
    merger = Merger(options=MergeOptions(drop_tables=["DSIG"]))
    merged = merger.merge([str(DEVANAGARI), latin_part()])

    # The Devanagari face's vertical metrics: the merge takes the larger
    # ascent of the two, which would add space above every Hindi line.
    for table, fields in (("hhea", ("ascent", "descent", "lineGap")),
                          ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap",
                                    "usWinAscent", "usWinDescent"))):
        for field in fields:
            setattr(merged[table], field, getattr(deva[table], field))
    # Its names and time stamps too (the merge stamps the time of the run).
    merged["name"] = deva["name"]
    merged["head"].created = deva["head"].created
    merged["head"].modified = deva["head"].modified
    merged.recalcTimestamp = False
    merged.save(str(out / "hindifont.ttf"))

    # The licence: where the faces come from, their copyright lines, then
    # the SIL Open Font License text from the Debian package.
    lines = COPYRIGHT.read_text(encoding="utf-8").splitlines()
    start = len(lines) - 1 - lines[::-1].index("License: OFL-1.1")  # the stanza with the text
    ofl = []
    for line in lines[start + 1:]:
        if line.startswith("License:") or line.startswith("Files:"):
            break
        ofl.append("" if line.strip() == "." else line[1:] if line.startswith(" ") else line)
    latin = TTFont(str(LATIN))
    text = [
        "hindifont.ttf is a merge of two fonts of the Noto family, made by",
        "assets/source/hindifont.py from the Debian 12 package fonts-noto-core",
        "(version 20201225-1):",
        "",
        "  NotoSansDevanagari-Bold.ttf (Devanagari), " + deva["name"].getDebugName(5).split(";")[0],
        "    " + deva["name"].getDebugName(0),
        "  NotoSans-Bold.ttf (Latin, Latin-1, punctuation), " + latin["name"].getDebugName(5).split(";")[0],
        "    " + latin["name"].getDebugName(0),
        "",
        "Copyright 2010, 2012-2020 Google Inc.; 2015-2020 Google LLC.",
        "",
        "This Font Software is licensed under the SIL Open Font License, Version 1.1,",
        "as the Debian package states (/usr/share/doc/fonts-noto-core/copyright).",
        "The merged font is a Modified Version under that licence and keeps it.",
        "The licence text follows.",
        "",
    ]
    (out / "hindifont.LICENSE.txt").write_text("\n".join(text + ofl).rstrip() + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
