#!/usr/bin/env python3
"""Writes the particle fixtures with embedded images: small PNG and TIFF
pictures made here, gzip or zlib compressed (or not), base64 encoded, as the
particle editors embed them; broken ones for the refusals; and the particle
fuzz target's seeds. The plain pictures are written byte by byte here; the
TIFFs in other codecs, in tiles or in planes are those plain ones rewritten
by libtiff's own tiffcp (Debian's libtiff-tools), as the designer tools'
libtiff writes them.

    python3 tests/engine/data/particles/make-fixtures.py
"""
import base64
import gzip
import os
import struct
import subprocess
import tempfile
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


def raw_tiff(w, h, samples, photometric, bits=8, alpha=None, colormap=None, big_endian=False):
    """An uncompressed TIFF in one strip of interleaved samples: samples(x, y)
    gives the pixel's samples as numbers of `bits` bits; `alpha` is the kind
    of its last sample (1 associated, 2 straight) or None; `colormap` the
    palette's 3 x 2**bits entries of 16 bits."""
    e = ">" if big_endian else "<"
    fmt = {8: "B", 16: "H", 4: None}[bits]
    data = bytearray()
    for y in range(h):
        row = [v for x in range(w) for v in samples(x, y)]
        if fmt:
            data += struct.pack(e + fmt * len(row), *row)
        else:  # 4 bits, two samples a byte, rows padded to whole bytes
            row += [0] * (len(row) % 2)
            data += bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
    spp = len(samples(0, 0))
    extra = []  # out-of-line values: (type, values)

    def out_of_line(kind, values):
        extra.append((kind, values))
        return len(extra) - 1
    entries = [
        (256, 4, [w]), (257, 4, [h]),
        (258, 3, [bits] * spp),
        (259, 3, [1]), (262, 3, [photometric]),
        (273, 4, [8]), (277, 3, [spp]), (278, 4, [h]), (279, 4, [len(data)]), (284, 3, [1]),
    ]
    if colormap:
        entries.append((320, 3, colormap))
    if alpha:
        entries.append((338, 3, [alpha]))
    ifd_at = 8 + len(data) + (len(data) % 2)
    extra_at = ifd_at + 2 + 12 * len(entries) + 4
    out = bytearray((b"MM" if big_endian else b"II") + struct.pack(e + "HI", 42, ifd_at)) + data
    out += b"\0" * (len(data) % 2)
    tail = bytearray()
    out += struct.pack(e + "H", len(entries))
    for tag, kind, values in entries:
        size = {3: 2, 4: 4}[kind]
        packed = struct.pack(e + {3: "H", 4: "I"}[kind] * len(values), *values)
        if len(packed) <= 4:
            out += struct.pack(e + "HHI", tag, kind, len(values)) + packed + b"\0" * (4 - len(packed))
        else:
            out += struct.pack(e + "HHII", tag, kind, len(values), extra_at + len(tail))
            tail += packed
    out += struct.pack(e + "I", 0) + tail
    return bytes(out)


def tiffcp(data, *options):
    """The TIFF rewritten by libtiff's tiffcp with the given options."""
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.tif"), os.path.join(tmp, "out.tif")
        write(src, data)
        subprocess.run(["tiffcp", *options, src, dst], check=True)
        with open(dst, "rb") as f:
            return f.read()


def tiffset(data, tag, value):
    """The TIFF with `tag` set to `value` by libtiff's tiffset."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "image.tif")
        write(path, data)
        subprocess.run(["tiffset", "-s", str(tag), str(value), path], check=True)
        with open(path, "rb") as f:
            return f.read()


def set_tag(data, tag, value):
    """The TIFF with the SHORT value of `tag` in its first directory changed
    in place (for codecs and colour kinds no tool here writes)."""
    e = ">" if data[:2] == b"MM" else "<"
    out = bytearray(data)
    at = struct.unpack_from(e + "I", out, 4)[0]
    for i in range(struct.unpack_from(e + "H", out, at)[0]):
        entry = at + 2 + 12 * i
        if struct.unpack_from(e + "H", out, entry)[0] == tag:
            struct.pack_into(e + "H", out, entry + 8, value)
            return bytes(out)
    raise KeyError(tag)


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

    # Every codec and layout that is read: rows 0-1 (200, 100, 50) at alpha
    # 128, rows 2-3 opaque (10, 20, 250), 16 pixels wide so that tiles of
    # 16 x 16 fit; the plain picture rewritten by libtiff.
    def translucent8(x, y):
        return (200, 100, 50, 128) if y < 2 else (10, 20, 250, 255)
    plain = raw_tiff(16, 4, translucent8, 2, alpha=2)
    for name, options in (
        ("lzw", ["-c", "lzw"]),
        ("lzw-predictor", ["-c", "lzw:2"]),
        ("deflate", ["-c", "zip"]),
        ("packbits", ["-c", "packbits"]),
        ("tiled", ["-t", "-w", "16", "-l", "16"]),
        ("tiled-deflate", ["-c", "zip", "-t", "-w", "16", "-l", "16"]),
        ("planes", ["-p", "separate"]),
    ):
        write(os.path.join(HERE, "codec-tiff-%s.b64" % name), b64(tiffcp(plain, *options)))
    # Deflate under its older tag (32946), as some writers still mark it.
    write(os.path.join(HERE, "codec-tiff-deflate-old-tag.b64"), b64(set_tag(tiffcp(plain, "-c", "zip"), 259, 32946)))
    # Wider than one tile, so the last column of tiles is cut by the edge.
    def stripes(x, y):
        return (255, 255, 255) if x % 3 == 0 else (0, 128, 255)
    write(os.path.join(HERE, "tiled-tiff-40x24.b64"), b64(tiffcp(raw_tiff(40, 24, stripes, 2), "-t", "-w", "16", "-l", "16")))

    # 16 bits a sample, RGB with straight alpha.
    def translucent16(x, y):
        return tuple(v * 257 for v in translucent8(x, y))
    write(os.path.join(HERE, "rgba16-tiff.b64"), b64(tiffcp(raw_tiff(16, 4, translucent16, 2, bits=16, alpha=2), "-c", "lzw")))

    # Grey with alpha: rows 0-1 grey 200 at alpha 128, rows 2-3 opaque grey
    # 60; straight or associated (stored premultiplied), 8 or 16 bits,
    # black or white as zero, interleaved or in planes, in strips or tiles.
    def grey_alpha(bits, associated=False, white=False, big_endian=False):
        top = 65535 if bits == 16 else 255
        def px(x, y):
            g, a = (200, 128) if y < 2 else (60, 255)
            g, a = g * top // 255, a * top // 255
            if white:
                g = top - g
            if associated:
                g = (g * a + top // 2) // top
            return (g, a)
        return raw_tiff(16, 4, px, 0 if white else 1, bits=bits, alpha=1 if associated else 2, big_endian=big_endian)
    for name, data in (
        ("grey8-straight", tiffcp(grey_alpha(8), "-c", "lzw")),
        ("grey8-associated", tiffcp(grey_alpha(8, associated=True), "-c", "zip")),
        ("grey16-straight", tiffcp(grey_alpha(16), "-c", "packbits")),
        ("grey16-associated", tiffcp(grey_alpha(16, associated=True))),
        ("grey8-white-straight", tiffcp(grey_alpha(8, white=True))),
        ("grey16-tiled", tiffcp(grey_alpha(16), "-t", "-w", "16", "-l", "16")),
        ("grey8-tiled-planes", tiffcp(grey_alpha(8), "-c", "lzw", "-p", "separate", "-t", "-w", "16", "-l", "16")),
        ("grey16-bigendian", grey_alpha(16, big_endian=True)),
    ):
        write(os.path.join(HERE, "%s-tiff.b64" % name), b64(data))
    # The same 4 x 3 samples under each Orientation (274) that TIFF has, as
    # grey with alpha and as RGB with alpha (r = g = b): the two readers
    # must turn them upright alike. Every pixel differs from every other.
    def corner(x, y):
        return (10 + 20 * (y * 4 + x), 255 - 8 * (y * 4 + x))
    for orientation in range(1, 9):
        grey = raw_tiff(4, 3, corner, 1, alpha=2)
        rgb = raw_tiff(4, 3, lambda x, y: (corner(x, y)[0],) * 3 + (corner(x, y)[1],), 2, alpha=2)
        write(os.path.join(HERE, "oriented-%d-grey-tiff.b64" % orientation), b64(tiffset(grey, 274, orientation)))
        write(os.path.join(HERE, "oriented-%d-rgb-tiff.b64" % orientation), b64(tiffset(rgb, 274, orientation)))
    # Upside down in tiles and planes, and in 16 bits: the reader's other
    # sample paths.
    write(os.path.join(HERE, "oriented-3-grey8-tiled-planes-tiff.b64"),
          b64(tiffset(tiffcp(raw_tiff(4, 3, corner, 1, alpha=2), "-p", "separate", "-t", "-w", "16", "-l", "16"),
                      274, 3)))
    write(os.path.join(HERE, "oriented-3-grey16-tiff.b64"),
          b64(tiffset(raw_tiff(4, 3, lambda x, y: tuple(v * 257 for v in corner(x, y)), 1, bits=16, alpha=2),
                      274, 3)))
    # Plain grey without alpha, 16 bits, and an 8-bit palette.
    write(os.path.join(HERE, "grey16-opaque-tiff.b64"),
          b64(tiffcp(raw_tiff(16, 4, lambda x, y: ((200 if y < 2 else 60) * 257,), 1, bits=16), "-c", "lzw")))
    palette = [0] * (3 * 256)
    for i, (r, g, b) in enumerate(((200, 100, 50), (10, 20, 250))):
        palette[i], palette[256 + i], palette[512 + i] = r * 257, g * 257, b * 257
    write(os.path.join(HERE, "palette-tiff.b64"),
          b64(tiffcp(raw_tiff(16, 4, lambda x, y: (0 if y < 2 else 1,), 3, colormap=palette), "-c", "packbits")))

    # What is refused before decoding: other codecs (written by tiffcp where
    # it can, the rest marked by hand), other colour kinds, other depths.
    opaque = raw_tiff(16, 16, lambda x, y: (x * 16, y * 16, 128), 2)
    refused = {
        "jpeg": tiffcp(opaque, "-c", "jpeg"),
        "lzma": tiffcp(opaque, "-c", "lzma"),
        "zstd": tiffcp(opaque, "-c", "zstd"),
        "webp": tiffcp(opaque, "-c", "webp"),
        "thunderscan": set_tag(opaque, 259, 32809),
        "unknown-codec": set_tag(opaque, 259, 12345),
        "cmyk": raw_tiff(16, 16, lambda x, y: (x * 16, y * 16, 128, 0), 5),
        "lab": raw_tiff(16, 16, lambda x, y: (x * 16, 128, 128), 8),
        "grey4": raw_tiff(16, 16, lambda x, y: (x,), 1, bits=4),
    }
    for name, data in refused.items():
        write(os.path.join(HERE, "refused-tiff-%s.b64" % name), b64(data))

    # A white square in a transparent frame, black where transparent (as
    # many tools save it, and as a TIFF's premultiplied colour is): drawn
    # magnified over white, it must show no dark edge.
    def framed(x, y):
        return (255, 255, 255, 255) if 2 <= x < 6 and 2 <= y < 6 else (0, 0, 0, 0)
    write(os.path.join(HERE, "framed-white-tiff.b64"), b64(gz(tiff(8, 8, framed))))
    write(os.path.join(HERE, "framed-white.png"), png(8, 8, framed))

    # The caps and the damage.
    write(os.path.join(HERE, "bomb.b64"), b64(gz(bytes(16 << 20)), wrap=76))
    write(os.path.join(HERE, "too-wide-png.b64"), b64(gz(png(4097, 1, solid((0, 0, 0, 255))))))
    write(os.path.join(HERE, "cut-gzip.b64"), b64(gz(green_png)[:-30]))
    write(os.path.join(HERE, "damaged-gzip.b64"), b64(gz(green_png)[:12] + b"\xff" * 20 + gz(green_png)[32:]))
    damaged_png = bytearray(green_png)
    damaged_png[40:48] = b"\0" * 8  # inside the IDAT chunk: its checksum fails
    write(os.path.join(HERE, "damaged-png.b64"), b64(gz(bytes(damaged_png))))
    write(os.path.join(HERE, "not-an-image.b64"), b64(gz(b"GIF89a, or anything else")))
    # Gzip in two members, as "cat a.gz b.gz" makes it: the picture is both.
    write(os.path.join(HERE, "two-member-gzip.b64"), b64(gz(green_png[:50]) + gz(green_png[50:])))
    # A small first member and a bomb after it: the cap counts every member.
    write(os.path.join(HERE, "bomb-second-member.b64"), b64(gz(green_png) + gz(bytes(16 << 20)), wrap=76))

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
    # Raw seeds: 16-bit grey with alpha in tiles, and gzip in two members.
    write(os.path.join(FUZZ, "raw_grey16_tiled_tiff.bin"),
          tiffcp(raw_tiff(3, 2, lambda x, y: (x * 9000, 65535 - y * 30000), 1, bits=16, alpha=1),
                 "-t", "-w", "16", "-l", "16"))
    write(os.path.join(FUZZ, "raw_two_member_gzip.bin"), gz(png(2, 2, small)[:30]) + gz(png(2, 2, small)[30:]))
    # Tiled grey with alpha in two planes, LZW: the reader's own sample path.
    grey_small = lambda x, y: (x * 60, 255 - y * 60)
    write(os.path.join(FUZZ, "embedded_grey_tiff.plist"),
          particle_file("", b64(gz(tiffcp(raw_tiff(4, 4, grey_small, 1, alpha=2), "-c", "lzw", "-p", "separate",
                                          "-t", "-w", "16", "-l", "16")))))


if __name__ == "__main__":
    main()
