#pragma once
// An image carried inside another file as text: base64 (blanks and line
// breaks allowed), of gzip or zlib data or of the bare image, which is a PNG
// or a TIFF. Particle editors embed their particle image this way.
//
// Everything here reads outside bytes, so every step is bounded: the
// inflated size, the pixel size, and what the decoders may allocate.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImageLimits {
    std::size_t maxBytes = 8u << 20;  // the image file after inflating
    int maxSide = 4096;               // pixels, either side
    std::uint64_t maxPixels = 4096u * 4096u;  // pixels in all
};

// Straight (not premultiplied) alpha, one 0xAARRGGBB word per pixel, rows top down.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// The bytes of base64 text, or empty with *error set.
std::vector<unsigned char> decodeBase64(std::string_view text, std::string* error);

// Gzip (every member of it, one after another) or zlib data inflated; any
// other bytes as they are. Refuses data that would inflate beyond `maxBytes`.
bool inflateIfCompressed(std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* error);

// Whether `bytes` start as a TIFF file does (either byte order, classic or big).
bool isTiff(std::span<const unsigned char> bytes);

// A PNG or TIFF file's pixels; false with *error set when the bytes are
// neither, are damaged, exceed the limits, or are a TIFF of a codec, colour
// kind or depth that is not read (only uncompressed, LZW, deflate and
// PackBits; RGB, grey and palette; 8 or 16 bits).
bool decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                 std::string* error);

// Gives every fully transparent pixel the colour of its opaque neighbours
// (weighed by their alpha; one pixel deep), so that filtering at an edge
// blends toward the edge's own colour instead of the black or whatever
// else a file keeps where nothing shows. 0xAARRGGBB words, `stride` words
// from one row to the next.
void bleedIntoTransparent(std::uint32_t* pixels, int width, int height, std::size_t stride);

// The three steps above: an embedded image's text to its pixels.
bool decodeEmbeddedImage(std::string_view base64, const ImageLimits& limits, DecodedImage& out, std::string* error);

}  // namespace engine
