#!/usr/bin/env bash
# Makes the JPEG decoder's test files with real encoders: Debian's cjpeg
# (libjpeg-turbo-progs) and PIL (python3-pil), from one small picture drawn
# here; djpeg writes what each good file must decode to (*.ppm). The test
# (tests/engine/jpeg_test.cpp) reads them; run this again only to change them.
#
#   tests/engine/data/jpeg/make.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$here"
rm -f ./*.jpg ./*.ppm

# 37 x 23: not a whole number of 8- or 16-pixel blocks either way. Colour
# gradients, a hard edge and a few saturated dots, so that the chroma
# matters.
/usr/bin/python3 - "$work/source.ppm" <<'PY'
import sys
from PIL import Image
w, h = 37, 23
img = Image.new("RGB", (w, h))
px = img.load()
for y in range(h):
    for x in range(w):
        r = 255 * x // (w - 1)
        g = 255 * y // (h - 1)
        b = 200 if x > 20 else 40
        if (x * 7 + y * 3) % 11 == 0:
            r, g, b = 255, 0, 255
        px[x, y] = (r, g, b)
img.save(sys.argv[1])
PY

cjpeg -quality 90 -sample 1x1 "$work/source.ppm" >baseline-444.jpg
cjpeg -quality 85 "$work/source.ppm" >baseline-420.jpg
cjpeg -quality 85 -sample 2x1 "$work/source.ppm" >baseline-422.jpg
cjpeg -quality 85 -progressive "$work/source.ppm" >progressive.jpg
cjpeg -quality 85 -grayscale "$work/source.ppm" >grey.jpg
cjpeg -quality 85 -restart 1B "$work/source.ppm" >restarts.jpg
cjpeg -quality 85 -arithmetic "$work/source.ppm" >arithmetic.jpg
cjpeg -quality 85 -rgb "$work/source.ppm" >rgb-components.jpg
# What the game's background is: PIL, 4:4:4, optimised tables; here with a
# comment and an EXIF block before the picture, which the decoder passes by.
/usr/bin/python3 - "$work/source.ppm" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1])
exif = Image.Exif()
exif[0x010E] = "a test picture"  # ImageDescription
img.save("pil-metadata.jpg", quality=90, subsampling=0, optimize=True, comment=b"made by PIL", exif=exif.tobytes())
img.convert("CMYK").save("cmyk.jpg", quality=90)
PY
# A progressive file of 66 scans, more than the decoder takes (64): the DC
# of all three components together, each AC coefficient of the first in a
# scan of its own, then the AC of the other two (cjpeg writes at most 100).
{
  echo "0,1,2: 0 0 0 0;"
  for k in $(seq 1 63); do echo "0: $k $k 0 0;"; done
  echo "1: 1 63 0 0;"
  echo "2: 1 63 0 0;"
} >"$work/scans.txt"
cjpeg -quality 85 -sample 1x1 -scans "$work/scans.txt" "$work/source.ppm" >many-scans.jpg

for f in baseline-444 baseline-420 baseline-422 progressive grey restarts arithmetic rgb-components pil-metadata; do
  djpeg -ppm "$f.jpg" >"$f.ppm"
done
echo "made: $(ls "$here" | tr '\n' ' ')"
