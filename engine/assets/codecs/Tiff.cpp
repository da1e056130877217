/*
 * Decodes a TIFF file held in memory into upright ARGB words with straight alpha. libtiff works on
 * the buffer through a set of client callbacks, and its first error message is kept in the source
 * for the caller's report. decodeTiff checks size, compression, colour kind and sample depth from
 * the tags before any pixel data is decoded. Grey images with alpha then go through readGreyAlpha,
 * which reads raw samples; the rest go through libtiff's RGBA reader, whose premultiplied colour
 * is divided out again by straight.
 */
#include "engine/assets/codecs/Tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Returns false in every case, so a check can set the message and leave in one statement. A null
// error drops the message.
bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}


// Serves both as libtiff's client handle and as the user data of its message handlers, so it must
// outlive the TIFF handle. The bytes are borrowed.
struct TiffSource {
    const unsigned char* data;
    toff_t size;
    // Read position; tiffRead and tiffSeek keep it at or below size.
    toff_t at = 0;
    std::string error;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSource*>(h);
    // At the end of the data this is a plain short read of 0 bytes, and libtiff decides whether
    // that is an error. The test also keeps the subtraction below from wrapping.
    if (n <= 0 || s->at >= s->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), s->size - s->at);
    std::memcpy(buf, s->data + s->at, static_cast<std::size_t>(count));
    s->at += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<TiffSource*>(h);
    // The base is at most size and so is any offset let through, so their sum cannot wrap. With
    // size 100 and the position at 60, a relative step of 50 gives 110 and is refused; landing
    // exactly on 100 is allowed.
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->at;
    else if (whence == SEEK_END) base = s->size;
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    // Offsets come from the file: no wrap-around, and nothing past its end.
    if (offset > s->size || base + offset > s->size) return static_cast<toff_t>(-1);
    s->at = base + offset;
    return s->at;
}
// Nothing to release: the buffer belongs to decodeTiff's caller.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
// The buffer is the file: libtiff reads strips and tiles straight from it
// (its unmapped path refuses some valid uncompressed tiles).
int tiffMap(thandle_t h, void** base, toff_t* size)
{
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<unsigned char*>(s->data);
    *size = s->size;
    // 1 tells libtiff that the mapping holds; 0 would send it to the read and seek callbacks
    // instead.
    return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

// The attribute lets the compiler check the format, the fourth parameter; its 0 says that the
// arguments come as a va_list and cannot be checked.
__attribute__((format(printf, 4, 0))) int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list args)
{
    auto* s = static_cast<TiffSource*>(user);
    // The first message is kept, since later ones are often just consequences of it. vsnprintf
    // cuts it to 255 characters.
    if (s->error.empty()) {
        char buf[256];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        s->error = buf;
    }
    return 1;  // handled: nothing on standard error
}
// Warnings are dropped, so an image that decodes with warnings counts as decoded.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The compressions the designer tools write and every build of the game
// decodes alike; any other is refused before its decoder is reached.
std::string compressionProblem(std::uint16_t c)
{
    // An empty result means accepted. This first switch alone decides that; the second just finds
    // a name for the message, so a codec added there is still refused.
    switch (c) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return {};
    default:
        break;
    }
    const char* name = nullptr;
    switch (c) {
    case COMPRESSION_CCITTRLE: name = "CCITT RLE"; break;
    case COMPRESSION_CCITTFAX3: name = "CCITT Group 3 fax"; break;
    case COMPRESSION_CCITTFAX4: name = "CCITT Group 4 fax"; break;
    case COMPRESSION_CCITTRLEW: name = "CCITT RLEW"; break;
    case COMPRESSION_OJPEG: name = "old-style JPEG"; break;
    case COMPRESSION_JPEG: name = "JPEG"; break;
    case COMPRESSION_NEXT: name = "NeXT"; break;
    case COMPRESSION_THUNDERSCAN: name = "ThunderScan"; break;
    case COMPRESSION_PIXARFILM: name = "PixarFilm"; break;
    case COMPRESSION_PIXARLOG: name = "PixarLog"; break;
    case COMPRESSION_JBIG: name = "JBIG"; break;
    case COMPRESSION_SGILOG: name = "SGI LogLuv"; break;
    case COMPRESSION_SGILOG24: name = "SGI LogLuv 24-bit"; break;
    case COMPRESSION_JP2000: name = "JPEG 2000"; break;
    case COMPRESSION_LERC: name = "LERC"; break;
    case COMPRESSION_LZMA: name = "LZMA"; break;
    case COMPRESSION_ZSTD: name = "ZSTD"; break;
    case COMPRESSION_WEBP: name = "WebP"; break;
    case COMPRESSION_JXL: name = "JPEG XL"; break;
    default: break;
    }
    // The tag's number goes in beside the name, so that a method without a name here can still be
    // identified: JPEG gives "JPEG (7)".
    return std::string("the TIFF image is compressed with ") + (name ? name : "an unknown method") + " (" +
           std::to_string(c) + "), which is not read: save it uncompressed or with LZW, deflate or PackBits";
}

// Works as compressionProblem does: empty for the four kinds that are read, otherwise a message
// with the name, if there is one, and the number.
std::string photometricProblem(std::uint16_t p)
{
    switch (p) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
        return {};
    default:
        break;
    }
    const char* name = nullptr;
    switch (p) {
    case PHOTOMETRIC_MASK: name = "a transparency mask"; break;
    case PHOTOMETRIC_SEPARATED: name = "separated (CMYK)"; break;
    case PHOTOMETRIC_YCBCR: name = "YCbCr"; break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB: name = "L*a*b*"; break;
    case PHOTOMETRIC_CFA: name = "a colour filter array"; break;
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: name = "LogLuv"; break;
    default: break;
    }
    return std::string("the TIFF image's colour is ") + (name ? name : "of an unknown kind") + " (photometric " +
           std::to_string(p) + "), which is not read: save it as RGB, grey or palette";
}

bool checkSize(std::uint64_t w, std::uint64_t h, const ImageLimits& limits, std::string* error)
{
    if (w == 0 || h == 0) return fail(error, "the image has no pixels");
    const auto max = static_cast<std::uint64_t>(limits.maxSide);
    if (w > max || h > max)
        return fail(error, "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                               std::to_string(max) + " x " + std::to_string(max));
    // Both sides come from 32-bit tags, so their product fits in 64 bits.
    if (w * h > limits.maxPixels)
        return fail(error, "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                               std::to_string(limits.maxPixels) + " in all");
    return true;
}

// One ARGB word from premultiplied colour.
std::uint32_t straight(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // A fully transparent pixel has no colour left to recover and becomes 0.
    if (a == 0) {
        r = g = b = 0;
    } else if (a < 255) {
        // Divides the alpha out, rounding to nearest: a = 128 and r = 64 give (16320 + 64) / 128 =
        // 128. The cap is for damaged or odd files where colour exceeds alpha: a = 100 and r = 120
        // would give 306, which would spill into the neighbouring byte of the word.
        r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Associated colour is already multiplied by its alpha; Straight colour is not.
enum class Alpha { None, Associated, Straight };

Alpha alphaOf(TIFF* tif)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    // The array belongs to libtiff and is not freed here. Just the first extra sample is looked
    // at, and one of unspecified kind counts as no alpha.
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || kinds == nullptr) return Alpha::None;
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return Alpha::Associated;
    if (kinds[0] == EXTRASAMPLE_UNASSALPHA) return Alpha::Straight;
    return Alpha::None;
}

// Grey with alpha, 8 or 16 bits, in strips or tiles, interleaved or in two
// planes. libtiff's RGBA reader gets these wrong (it leaves 8-bit straight
// alpha unmultiplied, unlike RGB, and drops 16-bit alpha), so they are read
// here as samples.
bool readGreyAlpha(TIFF* tif, std::uint32_t w, std::uint32_t h, std::uint16_t bits, bool minIsWhite,
                   std::size_t maxTileBytes, DecodedImage& out)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const bool planes = planar == PLANARCONFIG_SEPARATE;
    // step is the number of samples from one pixel to the next within a row: 1 when grey and alpha
    // lie in separate planes, 2 when they alternate. Ten 16-bit pixels take 20 bytes a row in a
    // plane and 40 interleaved.
    const std::size_t bytesPer = bits / 8u, step = planes ? 1 : 2;
    // Both samples of every pixel, rows top down, grey then alpha; in two
    // planes the alpha plane follows the grey one.
    const std::size_t plane = static_cast<std::size_t>(w) * h * (planes ? 1 : 2) * bytesPer;
    // The same total in both layouts. The caller has already checked w and h against the limits.
    std::vector<unsigned char> samples(plane * (planes ? 2 : 1));
    const std::size_t rowBytes = static_cast<std::size_t>(w) * step * bytesPer;
    std::vector<unsigned char> tile;
    std::uint32_t tw = 0, th = 0;
    std::size_t tileRow = 0;
    if (TIFFIsTiled(tif)) {
        // The tile's size comes from the file: no more than a whole image.
        const tmsize_t chunk = TIFFTileSize(tif);
        // A zero tile width or length would keep the loops below from advancing, and a size of 0
        // or less is no usable tile.
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) || tw == 0 ||
            th == 0 || chunk <= 0 || static_cast<std::size_t>(chunk) > maxTileBytes)
            return false;
        tileRow = static_cast<std::size_t>(tw) * step * bytesPer;
        // The copy below reads th rows of tileRow bytes from the buffer, so a tile that libtiff
        // sizes smaller would be read past its end.
        if (static_cast<std::size_t>(chunk) < tileRow * th) return false;
        tile.resize(static_cast<std::size_t>(chunk));
    }
    // s is the plane number libtiff is asked for; interleaved data is read once, as plane 0.
    for (std::uint16_t s = 0; s < (planes ? 2 : 1); ++s) {
        unsigned char* to = samples.data() + s * plane;
        if (TIFFIsTiled(tif)) {
            for (std::uint32_t y = 0; y < h; y += th) {
                for (std::uint32_t x = 0; x < w; x += tw) {
                    if (TIFFReadTile(tif, tile.data(), x, y, 0, s) < 0) return false;
                    // Tiles at the right and bottom edges are stored full size and stick out of
                    // the image, so just the part inside is copied: with w = 100 and tiles 64
                    // wide, the tile at x = 64 gives 36 columns.
                    const std::size_t rows = std::min(th, h - y), cols = std::min(tw, w - x);
                    for (std::size_t r = 0; r < rows; ++r)
                        std::memcpy(to + (y + r) * rowBytes + x * step * bytesPer, tile.data() + r * tileRow,
                                    cols * step * bytesPer);
                }
            }
        } else {
            // TIFFReadScanline writes a whole scanline of libtiff's own size, so that size must
            // match the room left for each row in samples. Rows are read in order because
            // compressed strips cannot be entered midway.
            if (TIFFScanlineSize(tif) != static_cast<tmsize_t>(rowBytes)) return false;
            for (std::uint32_t y = 0; y < h; ++y)
                if (TIFFReadScanline(tif, to + y * rowBytes, y, s) < 0) return false;
        }
    }
    // Takes an index in samples, not bytes, and gives 8 bits whatever the depth.
    const auto sample = [&](std::size_t i) -> std::uint32_t {
        if (bytesPer == 1) return samples[i];
        std::uint16_t v;
        std::memcpy(&v, samples.data() + 2 * i, 2);  // libtiff hands out native byte order
        // Scales 0..65535 to 0..255, rounded to nearest: 65535 gives 255 and 32768 gives 128. The
        // largest product is about 16.7 million, well inside 32 bits.
        return (v * 255u + 32767u) / 65535u;
    };
    // Turned upright as libtiff's RGBA reader turns the other images: it
    // mirrors and flips, and reads the orientations that would swap rows
    // and columns as the first four.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool mirrored = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT ||
                          orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
    const bool upsideDown = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
                            orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    const bool associated = alphaOf(tif) == Alpha::Associated;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    // out is first touched here, after all reads have succeeded.
    out.pixels.resize(n);
    for (std::size_t y = 0, i = 0; y < h; ++y) {
        // i walks the samples in file order and just the target moves: in an image 4 rows high and
        // upside down, file row 0 lands in row 3.
        const std::size_t row = (upsideDown ? h - 1 - y : y) * w;
        for (std::size_t x = 0; x < w; ++x, ++i) {
            // In two planes the alpha of pixel i lies n samples after its grey; interleaved, the
            // two are neighbours at 2i and 2i + 1.
            std::uint32_t g = planes ? sample(i) : sample(2 * i);
            // For white-is-zero files with premultiplied colour, white is a rather than 255, so
            // the inversion below counts down from a: a = 128 and g = 28 give 100, which straight
            // turns into 199. Capping g first keeps the subtraction from going below zero.
            const std::uint32_t a = planes ? sample(n + i) : sample(2 * i + 1);
            // Inverted grey is inverted before its alpha is taken out.
            if (minIsWhite) g = (associated ? a : 255) - std::min(g, associated ? a : 255u);
            out.pixels[row + (mirrored ? w - 1 - x : x)] =
                associated ? straight(a, g, g, g) : (a << 24) | (g << 16) | (g << 8) | g;
        }
    }
    return true;
}

}  // namespace

bool isTiff(std::span<const unsigned char> b)
{
    // The number after the byte-order letters is stored in that order, so 42 is the bytes 42, 0
    // after II and 0, 42 after MM. 43 marks BigTIFF.
    return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)));
}

bool decodeTiff(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                std::string* error)
{
    // Declared before options and tif, so it is destroyed after them; libtiff keeps its address
    // until TIFFClose.
    TiffSource source{bytes.data(), static_cast<toff_t>(bytes.size()), 0, {}};
    const auto side = static_cast<std::uint64_t>(std::max(limits.maxSide, 0));
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) return fail(error, "the TIFF reader cannot start");
    // Room for a whole image in one strip or tile, and no more.
    const auto maxChunk = static_cast<tmsize_t>(4 * std::min(side * side, limits.maxPixels) + (1 << 20));
    // Four bytes a pixel plus 1 MiB: with a side limit of 1000, and a pixel limit no lower than a
    // million, that is 5048576 bytes. A larger single request, which a damaged tag can cause, is
    // refused by libtiff.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), maxChunk);
    // Set before the file is opened, so that errors from the opening itself are caught as well.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFClientOpenExt("embedded image", "r", &source, tiffRead, tiffWrite,
                                                                 tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap,
                                                                 options.get()),
                                               TIFFClose);
    // Prefers libtiff's own first message and falls back to what, so it has to be called after the
    // step that failed.
    const auto problem = [&](const char* what) {
        return std::string("the TIFF image cannot be decoded: ") + (source.error.empty() ? what : source.error.c_str());
    };
    if (!tif) return fail(error, problem("not a TIFF file"));
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return fail(error, problem("no image size"));
    // checkSize writes its own message, and it has to pass before w times h is used to size a
    // buffer.
    if (!checkSize(w, h, limits, error)) return false;
    // What the image is, checked before any of its data is decoded.
    std::uint16_t compression = COMPRESSION_NONE, photometric = 0, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (const std::string why = compressionProblem(compression); !why.empty()) return fail(error, why);
    // This tag has no default value, so its absence is an error, unlike the tags read with
    // defaults around it.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) return fail(error, problem("no photometric tag"));
    if (const std::string why = photometricProblem(photometric); !why.empty()) return fail(error, why);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    if (bits != 8 && bits != 16)
        return fail(error, "the TIFF image has samples of " + std::to_string(bits) +
                               " bits, which are not read: save it with 8 or 16");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Two-sample grey whose second sample is not marked as alpha goes on to the RGBA reader below.
    if (grey && samples == 2 && alphaOf(tif.get()) != Alpha::None) {
        if (!readGreyAlpha(tif.get(), w, h, bits, photometric == PHOTOMETRIC_MINISWHITE,
                           static_cast<std::size_t>(maxChunk), out)) {
            // Leaves no pixels in out after a failure, not even those it came in with.
            out.pixels.clear();
            return fail(error, problem("damaged image data"));
        }
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        return true;
    }
    char why[1024] = {};
    // libtiff writes its reason into why, which is reported unless an error message was already
    // caught.
    if (!TIFFRGBAImageOK(tif.get(), why)) return fail(error, problem(why));
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    // The orientation asks for the top row first, where libtiff's default puts the bottom row
    // first. The last argument makes it stop at the first error, so damaged data fails instead of
    // giving a partly filled picture.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return fail(error, problem("damaged image data"));
    // The reader hands out premultiplied colour (it multiplies straight
    // alpha of RGB images itself); the renderer wants it straight.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.resize(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t p = raster[i];
        // libtiff packs these words with red in the lowest byte, so the channels are taken out
        // with its macros and repacked as ARGB, even for opaque pixels whose values do not change.
        out.pixels[i] = straight(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
    }
    return true;
}

}  // namespace engine
