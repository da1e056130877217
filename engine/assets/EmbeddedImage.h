#pragma once
// An image carried inside another file as text: base64 (blanks and line
// breaks allowed), of gzip or zlib data or of the bare image, which is a PNG
// or a TIFF. Particle editors embed their particle image this way. Each step
// is a codec of its own (codecs/); this puts them in order.

#include <span>
#include <string>
#include <string_view>

#include "engine/assets/codecs/Image.h"

namespace engine {

// A PNG or TIFF file's pixels, by its signature; false with *error set when
// the bytes are neither, are damaged, exceed the limits, or are a TIFF that
// is not read (decodeTiff).
bool decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                 std::string* error);

// Base64, then inflating, then decoding: an embedded image's text to its pixels.
bool decodeEmbeddedImage(std::string_view base64, const ImageLimits& limits, DecodedImage& out, std::string* error);

}  // namespace engine
