#!/usr/bin/env python3
"""Writes the particle fixtures with embedded images: small PNG and TIFF
pictures made here, gzip or zlib compressed (or not), base64 encoded, as the
particle editors embed them; broken ones for the refusals; and the particle
fuzz target's seeds. Python's standard library only, so that the bytes are
exactly these.

    python3 tests/engine/data/particles/make-fixtures.py
"""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
FUZZ = os.path.join(ROOT, "fuzz", "corpus", "particles")


def png(w, h, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a), straight alpha."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def tiff(w, h, pixel, big_endian=False, associated=True):
    """An uncompressed 8-bit RGBA TIFF in one strip. With associated alpha
    (as the editors' pictures come) the colour is stored premultiplied."""
    e = ">" if big_endian else "<"
    data = bytearray()
    for y in range(h):
        for x in range(w):
            r, g, b, a = pixel(x, y)
            if associated:
                r, g, b = ((c * a + 127) // 255 for c in (r, g, b))
            data += bytes((r, g, b, a))
    entries = []  # (tag, type, count, value or offset)
    header = 8
    ifd_at = header + len(data)
    count = 11
    extra_at = ifd_at + 2 + count * 12 + 4
    bits_at = extra_at
    entries = [
        (256, 4, 1, w),                  # ImageWidth
        (257, 4, 1, h),                  # ImageLength
        (258, 3, 4, bits_at),            # BitsPerSample 8,8,8,8
        (259, 3, 1, 1),                  # Compression none
        (262, 3, 1, 2),                  # Photometric RGB
        (273, 4, 1, header),             # StripOffsets
        (277, 3, 1, 4),                  # SamplesPerPixel
        (278, 4, 1, h),                  # RowsPerStrip
        (279, 4, 1, len(data)),          # StripByteCounts
        (284, 3, 1, 1),                  # PlanarConfiguration contiguous
        (338, 3, 1, 1 if associated else 2),  # ExtraSamples
    ]
    out = bytearray((b"MM" if big_endian else b"II") + struct.pack(e + "HI", 42, ifd_at))
    out += data
    out += struct.pack(e + "H", len(entries))
    for tag, kind, n, value in entries:
        if kind == 3 and n == 1:
            out += struct.pack(e + "HHIHH", tag, kind, n, value, 0)
        else:
            out += struct.pack(e + "HHII", tag, kind, n, value)
    out += struct.pack(e + "I", 0)
    out += struct.pack(e + "HHHH", 8, 8, 8, 8)
    return bytes(out)


def gz(data):
    return gzip.compress(data, 9, mtime=0)


def b64(data, wrap=None):
    text = base64.b64encode(data).decode()
    if wrap:
        # Line breaks and blanks inside, as some writers leave them.
        text = "\n\t".join(text[i:i + wrap] for i in range(0, len(text), wrap))
    return text


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def particle_file(texture_name, image_data, blend=(1, 771), extra=""):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>configName</key>
	<string>fixture</string>
	<key>maxParticles</key>
	<real>1</real>
	<key>particleLifespan</key>
	<real>100</real>
	<key>emissionRate</key>
	<real>100</real>
	<key>startParticleSize</key>
	<real>40</real>
	<key>finishParticleSize</key>
	<real>-1</real>{extra}
	<key>blendFuncSource</key>
	<integer>{blend[0]}</integer>
	<key>blendFuncDestination</key>
	<integer>{blend[1]}</integer>
	<key>textureFileName</key>
	<string>{texture_name}</string>
	<key>textureImageData</key>
	<string>{image_data}</string>
	<key>yCoordFlipped</key>
	<integer>1</integer>
</dict>
</plist>
"""


def solid(rgba):
    return lambda x, y: rgba


def main():
    # Opaque solid pictures, one colour per source, so a screenshot shows
    # which one was drawn.
    write(os.path.join(HERE, "file-red.png"), png(8, 8, solid((255, 0, 0, 255))))
    write(os.path.join(HERE, "sub", "file-white.png"), png(8, 8, solid((255, 255, 255, 255))))
    green_png = png(8, 8, solid((0, 255, 0, 255)))
    blue_tiff = tiff(8, 8, solid((0, 0, 255, 255)))
    write(os.path.join(HERE, "green-png-gzip.b64"), b64(gz(green_png), wrap=64))
    write(os.path.join(HERE, "blue-tiff-gzip.b64"), b64(gz(blue_tiff)))
    write(os.path.join(HERE, "yellow-png-zlib.b64"), b64(zlib.compress(png(8, 8, solid((255, 255, 0, 255))), 9)))
    write(os.path.join(HERE, "cyan-tiff-bigendian-plain.b64"),
          b64(tiff(8, 8, solid((0, 255, 255, 255)), big_endian=True)))

    # Half-transparent pixels in each format: the decoders must hand out
    # straight colour, whether the TIFF stores it premultiplied or not.
    def translucent(x, y):
        return (200, 100, 50, 128) if y < 2 else (10, 20, 250, 255)
    write(os.path.join(HERE, "translucent-png.b64"), b64(gz(png(4, 4, translucent))))
    write(os.path.join(HERE, "translucent-tiff-associated.b64"), b64(gz(tiff(4, 4, translucent))))
    write(os.path.join(HERE, "translucent-tiff-unassociated.b64"), b64(gz(tiff(4, 4, translucent, associated=False))))

    # The caps and the damage.
    write(os.path.join(HERE, "bomb.b64"), b64(gz(bytes(16 << 20)), wrap=76))
    write(os.path.join(HERE, "too-wide-png.b64"), b64(gz(png(4097, 1, solid((0, 0, 0, 255))))))
    write(os.path.join(HERE, "cut-gzip.b64"), b64(gz(green_png)[:-30]))
    write(os.path.join(HERE, "damaged-gzip.b64"), b64(gz(green_png)[:12] + b"\xff" * 20 + gz(green_png)[32:]))
    damaged_png = bytearray(green_png)
    damaged_png[40:48] = b"\0" * 8  # inside the IDAT chunk: its checksum fails
    write(os.path.join(HERE, "damaged-png.b64"), b64(gz(bytes(damaged_png))))
    write(os.path.join(HERE, "not-an-image.b64"), b64(gz(b"GIF89a, or anything else")))

    # A soft white dot whose transparent pixels are white too, as editors
    # save them: drawing it shows whether a mode treats the image right.
    def glow(x, y):
        d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 / 16
        return (255, 255, 255, max(0, min(255, round(255 * (1 - d)))))
    glow_png = png(32, 32, glow)
    write(os.path.join(HERE, "glow-png-gzip.b64"), b64(gz(glow_png)))
    write(os.path.join(HERE, "glow-tiff-gzip.b64"), b64(gz(tiff(32, 32, glow)), wrap=76))

    # An exported effect as a whole: nothing but an embedded TIFF, the
    # premultiplied blend mode, colours a rounding step above 1.
    exported = particle_file("", b64(gz(tiff(32, 32, glow))), (1, 771), """
	<key>startColorRed</key>
	<real>1.0000001192092896</real>
	<key>startColorGreen</key>
	<real>0.5</real>
	<key>startColorBlue</key>
	<real>-2.9802322e-08</real>
	<key>startColorAlpha</key>
	<real>1</real>
	<key>finishColorRed</key>
	<real>1.0000001192092896</real>
	<key>finishColorGreen</key>
	<real>0.5</real>
	<key>finishColorBlue</key>
	<real>0</real>
	<key>finishColorAlpha</key>
	<real>1</real>""")
    write(os.path.join(HERE, "exported.plist"), exported)

    # The fuzz target's seeds: an embedded PNG, an embedded TIFF, and a gzip
    # bomb past the target's own 1 MiB cap (it keeps to 4 KiB inputs).
    small = lambda x, y: (x * 60, y * 60, 128, 255 - x * 40)
    write(os.path.join(FUZZ, "embedded_png.plist"), particle_file("", b64(gz(png(4, 4, small)))))
    write(os.path.join(FUZZ, "embedded_tiff.plist"), particle_file("", b64(gz(tiff(4, 4, small))), (770, 1)))
    write(os.path.join(FUZZ, "gzip_bomb.plist"), particle_file("", b64(gz(bytes(2 << 20)))))
    write(os.path.join(FUZZ, "raw_tiff.bin"), tiff(3, 2, small, big_endian=True, associated=False))


if __name__ == "__main__":
    main()
