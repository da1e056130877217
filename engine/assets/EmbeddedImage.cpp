/*
 * Turns base64 text into straight-alpha ARGB pixels in stages: text to bytes, gzip or zlib
 * wrapping removed, then a PNG or TIFF decoder chosen by the leading bytes. decodeEmbeddedImage()
 * runs the stages and stops at the first that fails, with the reason left in the caller's error
 * string if there is one. ImageLimits caps the unpacked bytes and is handed on to the decoders.
 * libtiff reads from memory through callbacks that share one TiffSource. bleedIntoTransparent()
 * stands apart from these stages and changes finished pixels in place.
 */
#include "engine/assets/EmbeddedImage.h"

#include <SDL.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/assets/ImageFile.h"

namespace engine {

namespace {

// Returns false so that a failing step can give its reason and leave in one statement. A null
// error means the caller does not want the reason.
bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

std::string sizeText(std::size_t bytes)
{
    // Whole mebibytes are shown as such and anything else in bytes: 8388608 gives "8 MiB", 1000
    // gives "1000 bytes".
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Maps the standard base64 alphabet to 0..63 and anything else to -1. The URL-safe '-' and '_' are
// not accepted, and '=' is left to decodeBase64().
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string shown(unsigned char c)
{
    // Printable ASCII is quoted as it is; other bytes could garble a message and appear as hex,
    // such as 0xc3.
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", c);
    return buf;
}

// ---------------------------------------------------------------- TIFF from memory

struct TiffSource {
    // Borrowed, not owned: the bytes must outlive the TIFF handle that reads them.
    const unsigned char* data;
    toff_t size;
    // Read position, which tiffRead() and tiffSeek() keep at or below size.
    toff_t at = 0;
    std::string error;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSource*>(h);
    // At the end a read gives 0 bytes, and one that would cross the end is cut: with 10 bytes
    // left, a request for 16 returns 10.
    if (n <= 0 || s->at >= s->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), s->size - s->at);
    std::memcpy(buf, s->data + s->at, static_cast<std::size_t>(count));
    s->at += count;
    return static_cast<tmsize_t>(count);
}
// libtiff wants a write callback even for a file opened for reading; 0 means nothing was written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->at;
    else if (whence == SEEK_END) base = s->size;
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    // Offsets come from the file: no wrap-around, and nothing past its end.
    if (offset > s->size || base + offset > s->size) return static_cast<toff_t>(-1);
    s->at = base + offset;
    return s->at;
}
// The bytes belong to the caller, so closing has nothing to release.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
// The buffer is the file: libtiff reads strips and tiles straight from it
// (its unmapped path refuses some valid uncompressed tiles).
int tiffMap(thandle_t h, void** base, toff_t* size)
{
    // The const_cast below only meets libtiff's callback signature, which has no const.
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<unsigned char*>(s->data);
    *size = s->size;
    // 1 tells libtiff that the mapping worked. tiffUnmap() has nothing to undo, since no memory
    // was taken here.
    return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

__attribute__((format(printf, 4, 0))) int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list args)
{
    auto* s = static_cast<TiffSource*>(user);
    // The first message is kept, since later ones often follow from it. It is cut at 255
    // characters.
    if (s->error.empty()) {
        char buf[256];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        s->error = buf;
    }
    return 1;  // handled: nothing on standard error
}
// 1 marks the warning as handled, so it is dropped and libtiff prints nothing.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The compressions the designer tools write and every build of the game
// decodes alike; any other is refused before its decoder is reached.
std::string compressionProblem(std::uint16_t c)
{
    // An empty result means the compression is accepted. Otherwise the result is the whole message
    // for the user, and the names below serve only that message.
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
    return std::string("the TIFF image is compressed with ") + (name ? name : "an unknown method") + " (" +
           std::to_string(c) + "), which is not read: save it uncompressed or with LZW, deflate or PackBits";
}

std::string photometricProblem(std::uint16_t p)
{
    // Works like compressionProblem(): empty means the colour kind is read, and the number is
    // given even when the kind has no name here.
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
    // Both sides are tested before the area, so the message names the first limit that is broken.
    if (w == 0 || h == 0) return fail(error, "the image has no pixels");
    const auto max = static_cast<std::uint64_t>(limits.maxSide);
    if (w > max || h > max)
        return fail(error, "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                               std::to_string(max) + " x " + std::to_string(max));
    // Long thin pictures aside, this catches those whose sides both pass: with maxSide 4096 and
    // maxPixels 4000000, 3000 x 2000 is refused here. The product cannot wrap, because
    // decodeTiff() passes 32-bit sides.
    if (w * h > limits.maxPixels)
        return fail(error, "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                               std::to_string(limits.maxPixels) + " in all");
    return true;
}

// Through the engine's one PNG decoder, whose allocations are bounded.
bool decodePngPixels(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                     std::string* error)
{
    std::string problem;
    // The max() keeps a negative side limit from becoming a huge unsigned one.
    SDL_Surface* decoded = decodePng(bytes, &problem, nullptr, static_cast<unsigned>(std::max(limits.maxSide, 0)));
    if (decoded == nullptr) return fail(error, "the PNG image cannot be decoded: " + problem);
    // ARGB8888 is a packed format: one 32-bit word per pixel with alpha in the top byte, whatever
    // the machine's byte order.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    // The conversion made a new surface, so this one is released whether or not that worked.
    SDL_FreeSurface(decoded);
    if (argb == nullptr) return fail(error, std::string("the PNG image cannot be converted: ") + SDL_GetError());
    out.width = argb->w;
    out.height = argb->h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Copied row by row, because a surface's pitch may be larger than width * 4 while out.pixels
    // has no gaps between rows.
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)],
                    static_cast<const unsigned char*>(argb->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch),
                    static_cast<std::size_t>(out.width) * 4);
    }
    SDL_FreeSurface(argb);
    return true;
}

// One ARGB word from premultiplied colour.
std::uint32_t straight(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Divides the alpha out with rounding: a 128 and r 64 give (64 * 255 + 64) / 128 = 128. The
    // min() caps a colour stored larger than its alpha, which would otherwise spill into the next
    // channel. At alpha 0 no colour can be recovered and the word is 0; at 255 the colour is
    // already right.
    if (a == 0) {
        r = g = b = 0;
    } else if (a < 255) {
        r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// How colour relates to alpha in the file: no alpha, colour already multiplied by it, or colour
// stored independently of it.
enum class Alpha { None, Associated, Straight };

Alpha alphaOf(TIFF* tif)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    // A file without the tag has no alpha, which is no error. Only the first extra sample counts,
    // since it comes right after the colour; one of unspecified kind is treated as no alpha. The
    // kinds array stays libtiff's and is not freed.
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
    // step is the distance in samples from one pixel to the next within a plane. A 16-bit row of
    // 100 pixels therefore takes 100 * 2 * 2 = 400 bytes interleaved, and 200 bytes in each of two
    // planes.
    const std::size_t bytesPer = bits / 8u, step = planes ? 1 : 2;
    // Both samples of every pixel, rows top down, grey then alpha; in two
    // planes the alpha plane follows the grey one.
    const std::size_t plane = static_cast<std::size_t>(w) * h * (planes ? 1 : 2) * bytesPer;
    // The total is the same either way: one plane of pairs, or two planes of single samples.
    std::vector<unsigned char> samples(plane * (planes ? 2 : 1));
    const std::size_t rowBytes = static_cast<std::size_t>(w) * step * bytesPer;
    std::vector<unsigned char> tile;
    std::uint32_t tw = 0, th = 0;
    std::size_t tileRow = 0;
    if (TIFFIsTiled(tif)) {
        // The tile's size comes from the file: no more than a whole image.
        const tmsize_t chunk = TIFFTileSize(tif);
        // A zero tile side would keep the loops below from ever advancing, and the byte limit is
        // tested before the tile buffer is made.
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) || tw == 0 ||
            th == 0 || chunk <= 0 || static_cast<std::size_t>(chunk) > maxTileBytes)
            return false;
        tileRow = static_cast<std::size_t>(tw) * step * bytesPer;
        // Rows are copied from multiples of tileRow, so a chunk with room for fewer than th full
        // rows would be read past its end.
        if (static_cast<std::size_t>(chunk) < tileRow * th) return false;
        tile.resize(static_cast<std::size_t>(chunk));
    }
    // s is both the plane's place in samples and the sample number given to libtiff. Interleaved
    // data needs one pass, which brings grey and alpha together.
    for (std::uint16_t s = 0; s < (planes ? 2 : 1); ++s) {
        unsigned char* to = samples.data() + s * plane;
        if (TIFFIsTiled(tif)) {
            for (std::uint32_t y = 0; y < h; y += th) {
                for (std::uint32_t x = 0; x < w; x += tw) {
                    if (TIFFReadTile(tif, tile.data(), x, y, 0, s) < 0) return false;
                    // Tiles at the right and bottom edges reach past the picture, and only the
                    // part inside is copied: with w 100 and tw 64 the second tile gives 36
                    // columns.
                    const std::size_t rows = std::min(th, h - y), cols = std::min(tw, w - x);
                    for (std::size_t r = 0; r < rows; ++r)
                        std::memcpy(to + (y + r) * rowBytes + x * step * bytesPer, tile.data() + r * tileRow,
                                    cols * step * bytesPer);
                }
            }
        } else {
            // libtiff writes each scanline straight into samples, so its length must match the row
            // size worked out here, or it would run into the next row or past the buffer.
            if (TIFFScanlineSize(tif) != static_cast<tmsize_t>(rowBytes)) return false;
            for (std::uint32_t y = 0; y < h; ++y)
                if (TIFFReadScanline(tif, to + y * rowBytes, y, s) < 0) return false;
        }
    }
    // Takes an index in samples, not bytes, and gives 0..255 for both depths.
    const auto sample = [&](std::size_t i) -> std::uint32_t {
        if (bytesPer == 1) return samples[i];
        std::uint16_t v;
        std::memcpy(&v, samples.data() + 2 * i, 2);  // libtiff hands out native byte order
        // Scales 0..65535 to 0..255 with rounding: 65535 gives 255 and 32768 gives 128. The
        // largest product still fits in 32 bits.
        return (v * 255u + 32767u) / 65535u;
    };
    // Premultiplied grey runs from 0 to its alpha, not to 255, so the inversion below starts from
    // a: with a 100, a stored 30 becomes 70.
    const bool associated = alphaOf(tif) == Alpha::Associated;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    out.pixels.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // In two planes the alpha of pixel i lies n samples after its grey; interleaved, the two
        // are neighbours.
        std::uint32_t g = planes ? sample(i) : sample(2 * i);
        const std::uint32_t a = planes ? sample(n + i) : sample(2 * i + 1);
        // Inverted grey is inverted before its alpha is taken out.
        if (minIsWhite) g = (associated ? a : 255) - std::min(g, associated ? a : 255u);
        out.pixels[i] = associated ? straight(a, g, g, g) : (a << 24) | (g << 16) | (g << 8) | g;
    }
    return true;
}

bool decodeTiff(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                std::string* error)
{
    TiffSource source{bytes.data(), static_cast<toff_t>(bytes.size()), 0, {}};
    // A negative side limit counts as 0 here.
    const auto side = static_cast<std::uint64_t>(std::max(limits.maxSide, 0));
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) return fail(error, "the TIFF reader cannot start");
    // Room for a whole image in one strip or tile, and no more.
    const auto maxChunk = static_cast<tmsize_t>(4 * std::min(side * side, limits.maxPixels) + (1 << 20));
    // Four bytes per pixel plus 1 MiB: a side of 1024, if maxPixels allows it, gives 5 MiB.
    // readGreyAlpha() gets the same bound for its tiles.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), maxChunk);
    // The handlers belong to this handle and write to this call's source, so libtiff's global
    // handlers stay as they are.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    // Declared after source and options so that it is destroyed first: TIFFClose still uses the
    // callbacks, and they need source.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFClientOpenExt("embedded image", "r", &source, tiffRead, tiffWrite,
                                                                 tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap,
                                                                 options.get()),
                                               TIFFClose);
    // libtiff's own message, when there is one, takes the place of the general wording passed in.
    const auto problem = [&](const char* what) {
        return std::string("the TIFF image cannot be decoded: ") + (source.error.empty() ? what : source.error.c_str());
    };
    if (!tif) return fail(error, problem("not a TIFF file"));
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return fail(error, problem("no image size"));
    // Must come before any buffer is sized from w and h, which are the file's own claims.
    if (!checkSize(w, h, limits, error)) return false;
    // What the image is, checked before any of its data is decoded.
    std::uint16_t compression = COMPRESSION_NONE, photometric = 0, bits = 1, samples = 1;
    // The defaulted getter fills in the TIFF default when the tag is absent, so an untagged file
    // counts as uncompressed.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (const std::string why = compressionProblem(compression); !why.empty()) return fail(error, why);
    // Read without a default: a file that does not say what its samples mean is refused.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) return fail(error, problem("no photometric tag"));
    if (const std::string why = photometricProblem(photometric); !why.empty()) return fail(error, why);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    if (bits != 8 && bits != 16)
        return fail(error, "the TIFF image has samples of " + std::to_string(bits) +
                               " bits, which are not read: save it with 8 or 16");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Two grey samples whose second is not declared as alpha stay on the general path below.
    if (grey && samples == 2 && alphaOf(tif.get()) != Alpha::None) {
        if (!readGreyAlpha(tif.get(), w, h, bits, photometric == PHOTOMETRIC_MINISWHITE,
                           static_cast<std::size_t>(maxChunk), out)) {
            out.pixels.clear();
            return fail(error, problem("damaged image data"));
        }
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        return true;
    }
    char why[1024] = {};
    // libtiff writes the reason for a refusal into why, which must hold 1024 characters.
    if (!TIFFRGBAImageOK(tif.get(), why)) return fail(error, problem(why));
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    // Asks for rows from the top down. The final 1 makes libtiff stop at the first error instead
    // of carrying on with a damaged picture.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return fail(error, problem("damaged image data"));
    // The reader hands out premultiplied colour (it multiplies straight
    // alpha of RGB images itself); the renderer wants it straight.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.resize(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t p = raster[i];
        // libtiff packs red into the low byte, where ARGB has blue, so the channels are taken out
        // one by one and packed anew.
        out.pixels[i] = straight(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
    }
    return true;
}

}  // namespace

std::vector<unsigned char> decodeBase64(std::string_view text, std::string* error)
{
    std::vector<unsigned char> out;
    // Three bytes for every four characters, with room for a short last group.
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int have = 0, padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Blanks may stand anywhere, even inside a group or between padding signs, so wrapped and
        // indented text is read.
        if (isBlank(c)) continue;
        if (c == '=') {
            ++padding;
            // Padding may only fill up a group that already has two or three characters: "QQ=="
            // passes, while "QUI==" (3 + 2 > 4) and a leading '=' are refused. Padding may also be
            // left out or be incomplete.
            if (have < 2 || have + padding > 4) {
                fail(error, "not base64: misplaced '=' at character " + std::to_string(i + 1));
                return {};
            }
            continue;
        }
        const int v = base64Value(c);
        // Once padding has begun, only blanks and further '=' may follow, so two padded texts
        // joined together are refused.
        if (v < 0 || padding > 0) {
            fail(error, "not base64: " + shown(c) + " at character " + std::to_string(i + 1));
            return {};
        }
        // Six bits enter from the right, and four characters make 24 bits, sent out top byte
        // first: "TWFu" has the values 19, 22, 5 and 46 and gives "Man".
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            out.push_back(static_cast<unsigned char>(group >> 16));
            out.push_back(static_cast<unsigned char>(group >> 8));
            out.push_back(static_cast<unsigned char>(group));
            group = 0;
            have = 0;
        }
    }
    // A last group of two or three characters, padded or not.
    if (have == 1) {
        // One character carries six bits, too few for a byte.
        fail(error, "not base64: the text ends in the middle of a byte");
        return {};
    }
    // Two characters carry 12 bits, of which the low 4 are dropped; three carry 18, of which the
    // low 2 are. "QQ" gives 16 * 64 + 16 = 1040, and 1040 >> 4 is 65, the letter A.
    if (have == 2) {
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (have == 3) {
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
    // decodeEmbeddedImage() takes an empty result as failure, so text of nothing but blanks needs
    // a reason too.
    if (out.empty()) fail(error, "the image data is empty");
    return out;
}

bool inflateIfCompressed(std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* error)
{
    const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
    // zlib has no signature, so its two header bytes are tested: method 8 in the low four bits, a
    // window size of at most 7 above them, and a 16-bit value divisible by 31, as 0x789c = 31 *
    // 996 is. PNG and TIFF files begin with 0x89, 'I' or 'M', whose low four bits are not 8, so
    // they are not mistaken for it.
    const bool zlib = bytes.size() >= 2 && (bytes[0] & 0x0f) == 8 && (bytes[0] >> 4) <= 7 &&
                      ((bytes[0] << 8) | bytes[1]) % 31 == 0;
    if (!gzip && !zlib) {
        if (bytes.size() > maxBytes) return fail(error, "the image is larger than " + sizeText(maxBytes));
        return true;
    }
    const char* kind = gzip ? "gzip" : "zlib";
    z_stream z{};
    // 15 is the largest window, which reads streams made with any smaller one; adding 16 makes
    // zlib expect a gzip header and trailer.
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) return fail(error, "the inflater cannot start");
    // The buffer may reach maxBytes + 1: the one byte too many shows that the limit is broken
    // without inflating the rest. With maxBytes 10000 and 1000 bytes of input it grows from 4096
    // to 8192 to 10001, and a full buffer then ends the loop.
    std::vector<unsigned char> out(std::min<std::size_t>(maxBytes + 1, std::max<std::size_t>(bytes.size() * 4, 4096)));
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(maxBytes + 1, out.size() * 2));
        }
        // Set afresh in every round, because resize() may have moved the buffer.
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        // Gzip files may hold several members one after another (as "cat
        // a.gz b.gz" writes them): the data is all of them in turn.
        if (status == Z_STREAM_END && gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
            // The reset keeps the input position, and the next member's output follows the last
            // one's, so the limit applies to their sum.
            if (inflateReset(&z) != Z_OK) break;
            status = Z_OK;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // input ends before the stream does
        if (status == Z_BUF_ERROR) status = Z_OK;             // output full: grow and go on
    }
    // Copied while the stream is still open; msg is null when zlib has nothing to say.
    const std::string message = z.msg ? z.msg : "";
    inflateEnd(&z);
    // Tested before the status: stopping at the limit can leave Z_OK, which would otherwise be
    // reported as data cut short.
    if (produced > maxBytes) return fail(error, std::string("the ") + kind + " data inflates to more than " + sizeText(maxBytes));
    if (status != Z_STREAM_END) {
        if (status == Z_OK || status == Z_BUF_ERROR) return fail(error, std::string("the ") + kind + " data is cut short");
        return fail(error, std::string("the ") + kind + " data is damaged" + (message.empty() ? "" : ": " + message));
    }
    // The caller's bytes are replaced only on success; after a failure they are as they were.
    out.resize(produced);
    bytes.swap(out);
    return true;
}

bool isTiff(std::span<const unsigned char> b)
{
    // "II" marks little-endian files and "MM" big-endian ones. The number that follows, 42 for
    // classic TIFF or 43 for BigTIFF, is stored in that order, so its zero byte comes last or
    // first.
    return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)));
}

bool decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                 std::string* error)
{
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first so that the comparison does not read past the end of short data.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return decodePngPixels(bytes, limits, out, error);
    if (isTiff(bytes)) return decodeTiff(bytes, limits, out, error);
    return fail(error, "the image is neither a PNG nor a TIFF");
}

// Gives each fully transparent pixel the average colour of its visible neighbours, so that texture
// filtering at an edge does not mix in an unrelated colour. Alpha stays 0 and pixels with any
// alpha are left alone. The stride counts pixels, not bytes.
void bleedIntoTransparent(std::uint32_t* pixels, int width, int height, std::size_t stride)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Read from a copy of the alpha, so that the pass does not feed on itself.
    // (Buffers left uninitialised, then filled: a browser zeroes and frees a
    // vector's elements one by one.)
    const std::unique_ptr<std::uint8_t[]> alpha(new std::uint8_t[w * h]);
    bool any = false;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            alpha[y * w + x] = static_cast<std::uint8_t>(pixels[y * stride + x] >> 24);
            any = any || alpha[y * w + x] == 0;
        }
    // A picture with no fully transparent pixel needs no change and is spared the second copy.
    if (!any) return;
    // The last row counts only up to its width, since the buffer may end there: w 3, h 2 and
    // stride 4 give 4 + 3 = 7 words.
    const std::size_t count = (h - 1) * stride + w;
    const std::unique_ptr<std::uint32_t[]> source(new std::uint32_t[count]);
    std::memcpy(source.get(), pixels, count * sizeof(std::uint32_t));
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            if (alpha[y * w + x] != 0) continue;
            // Most transparent texels lie far from any other: skipped on a
            // glance at their eight neighbours (a browser's slow loops).
            if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                // Only inner pixels come here, as all eight neighbours must exist. Those on the
                // border go straight to the clamped loops below.
                const std::uint8_t* up = &alpha[(y - 1) * w + x];
                const std::uint8_t* row = &alpha[y * w + x];
                const std::uint8_t* down = &alpha[(y + 1) * w + x];
                if ((up[-1] | up[0] | up[1] | row[-1] | row[1] | down[-1] | down[0] | down[1]) == 0) continue;
            }
            // The neighbours' colours, each weighed by its alpha.
            std::uint32_t weight = 0, r = 0, g = 0, b = 0;
            // Clamped to the picture, since y - 1 would wrap round at 0; a corner pixel looks at a
            // 2 x 2 block. The pixel itself is in the block but adds nothing, its alpha being 0.
            for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, h - 1); ++ny) {
                for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, w - 1); ++nx) {
                    const std::uint32_t a = alpha[ny * w + nx];
                    if (a == 0) continue;
                    const std::uint32_t p = source[ny * stride + nx];
                    weight += a;
                    r += a * ((p >> 16) & 0xff);
                    g += a * ((p >> 8) & 0xff);
                    b += a * (p & 0xff);
                }
            }
            // Inner pixels with no visible neighbour were skipped above, so this catches those on
            // the border and avoids dividing by zero.
            if (weight == 0) continue;
            // Rounded weighted mean: red 200 at alpha 255 and red 100 at alpha 85 give (51000 +
            // 8500 + 170) / 340 = 175, nearer to the more solid neighbour.
            r = (r + weight / 2) / weight;
            g = (g + weight / 2) / weight;
            b = (b + weight / 2) / weight;
            // The top byte is left at 0, so the pixel gains a colour but stays invisible.
            pixels[y * stride + x] = (r << 16) | (g << 8) | b;
        }
    }
}

bool decodeEmbeddedImage(std::string_view base64, const ImageLimits& limits, DecodedImage& out, std::string* error)
{
    // Base64 never shrinks below three quarters: refuse hopeless text unread.
    if (base64.size() / 4 * 3 > 4 * limits.maxBytes + 4096) return fail(error, "the image data is too large");
    std::vector<unsigned char> bytes = decodeBase64(base64, error);
    // decodeBase64() has already set the reason in every case where it returns nothing.
    if (bytes.empty()) return false;
    // Works in place: wrapped data is replaced by its contents, and data that is not wrapped
    // passes unchanged once its size is checked.
    if (!inflateIfCompressed(bytes, limits.maxBytes, error)) return false;
    return decodeImage(bytes, limits, out, error);
}

}  // namespace engine
