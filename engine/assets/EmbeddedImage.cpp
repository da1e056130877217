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

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

std::string sizeText(std::size_t bytes)
{
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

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
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", c);
    return buf;
}

// ---------------------------------------------------------------- TIFF from memory

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t at = 0;
    std::string error;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSource*>(h);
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
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->at;
    else if (whence == SEEK_END) base = s->size;
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    // Offsets come from the file: no wrap-around, and nothing past its end.
    if (offset > s->size || base + offset > s->size) return static_cast<toff_t>(-1);
    s->at = base + offset;
    return s->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

__attribute__((format(printf, 4, 0))) int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list args)
{
    auto* s = static_cast<TiffSource*>(user);
    if (s->error.empty()) {
        char buf[256];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        s->error = buf;
    }
    return 1;  // handled: nothing on standard error
}
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool checkSide(std::uint64_t w, std::uint64_t h, const ImageLimits& limits, std::string* error)
{
    if (w == 0 || h == 0) return fail(error, "the image has no pixels");
    const auto max = static_cast<std::uint64_t>(limits.maxSide);
    if (w > max || h > max)
        return fail(error, "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                               std::to_string(max) + " x " + std::to_string(max));
    return true;
}

// Through the engine's one PNG decoder, whose allocations are bounded.
bool decodePngPixels(const std::vector<unsigned char>& bytes, const ImageLimits& limits, DecodedImage& out,
                     std::string* error)
{
    std::string problem;
    SDL_Surface* decoded = decodePng(bytes, &problem, nullptr, static_cast<unsigned>(std::max(limits.maxSide, 0)));
    if (decoded == nullptr) return fail(error, "the PNG image cannot be decoded: " + problem);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr) return fail(error, std::string("the PNG image cannot be converted: ") + SDL_GetError());
    out.width = argb->w;
    out.height = argb->h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)],
                    static_cast<const unsigned char*>(argb->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch),
                    static_cast<std::size_t>(out.width) * 4);
    }
    SDL_FreeSurface(argb);
    return true;
}

bool decodeTiff(const std::vector<unsigned char>& bytes, const ImageLimits& limits, DecodedImage& out,
                std::string* error)
{
    TiffSource source{bytes.data(), static_cast<toff_t>(bytes.size()), 0, {}};
    const auto side = static_cast<tmsize_t>(limits.maxSide);
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) return fail(error, "the TIFF reader cannot start");
    // Room for a whole image in one strip or tile, and no more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), 4 * side * side + (1 << 20));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFClientOpenExt("embedded image", "rm", &source, tiffRead, tiffWrite,
                                                                 tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap,
                                                                 options.get()),
                                               TIFFClose);
    const auto problem = [&](const char* what) {
        return std::string("the TIFF image cannot be decoded: ") + (source.error.empty() ? what : source.error.c_str());
    };
    if (!tif) return fail(error, problem("not a TIFF file"));
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return fail(error, problem("no image size"));
    if (!checkSide(w, h, limits, error)) return false;
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), why)) return fail(error, problem(why));
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return fail(error, problem("damaged image data"));
    // The reader hands out premultiplied colour; the renderer wants it straight.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.resize(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t p = raster[i];
        const std::uint32_t a = TIFFGetA(p);
        std::uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
            b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
        }
        out.pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return true;
}

}  // namespace

std::vector<unsigned char> decodeBase64(std::string_view text, std::string* error)
{
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int have = 0, padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isBlank(c)) continue;
        if (c == '=') {
            ++padding;
            if (have < 2 || have + padding > 4) {
                fail(error, "not base64: misplaced '=' at character " + std::to_string(i + 1));
                return {};
            }
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding > 0) {
            fail(error, "not base64: " + shown(c) + " at character " + std::to_string(i + 1));
            return {};
        }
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
        fail(error, "not base64: the text ends in the middle of a byte");
        return {};
    }
    if (have == 2) {
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (have == 3) {
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
    if (out.empty()) fail(error, "the image data is empty");
    return out;
}

bool inflateIfCompressed(std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* error)
{
    const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
    const bool zlib = bytes.size() >= 2 && (bytes[0] & 0x0f) == 8 && (bytes[0] >> 4) <= 7 &&
                      ((bytes[0] << 8) | bytes[1]) % 31 == 0;
    if (!gzip && !zlib) {
        if (bytes.size() > maxBytes) return fail(error, "the image is larger than " + sizeText(maxBytes));
        return true;
    }
    const char* kind = gzip ? "gzip" : "zlib";
    z_stream z{};
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) return fail(error, "the inflater cannot start");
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
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // input ends before the stream does
        if (status == Z_BUF_ERROR) status = Z_OK;             // output full: grow and go on
    }
    const std::string message = z.msg ? z.msg : "";
    inflateEnd(&z);
    if (produced > maxBytes) return fail(error, std::string("the ") + kind + " data inflates to more than " + sizeText(maxBytes));
    if (status != Z_STREAM_END) {
        if (status == Z_OK || status == Z_BUF_ERROR) return fail(error, std::string("the ") + kind + " data is cut short");
        return fail(error, std::string("the ") + kind + " data is damaged" + (message.empty() ? "" : ": " + message));
    }
    out.resize(produced);
    bytes.swap(out);
    return true;
}

bool decodeImage(const std::vector<unsigned char>& bytes, const ImageLimits& limits, DecodedImage& out,
                 std::string* error)
{
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return decodePngPixels(bytes, limits, out, error);
    if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0) ||
                              (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43))))
        return decodeTiff(bytes, limits, out, error);
    return fail(error, "the image is neither a PNG nor a TIFF");
}

bool decodeEmbeddedImage(std::string_view base64, const ImageLimits& limits, DecodedImage& out, std::string* error)
{
    // Base64 never shrinks below three quarters: refuse hopeless text unread.
    if (base64.size() / 4 * 3 > 4 * limits.maxBytes + 4096) return fail(error, "the image data is too large");
    std::vector<unsigned char> bytes = decodeBase64(base64, error);
    if (bytes.empty()) return false;
    if (!inflateIfCompressed(bytes, limits.maxBytes, error)) return false;
    return decodeImage(bytes, limits, out, error);
}

}  // namespace engine
