#pragma once
// TIFF files decoded from memory through libtiff, with the codecs every
// build of the game reads alike.

#include <span>
#include <string>

#include "engine/assets/codecs/Image.h"

namespace engine {

// Whether `bytes` start as a TIFF file does (either byte order, classic or big).
bool isTiff(std::span<const unsigned char> bytes);

// A TIFF file's pixels, turned upright as its orientation says; false with
// *error set when the bytes are damaged, exceed the limits, or are of a
// codec, colour kind or depth that is not read (only uncompressed, LZW,
// deflate and PackBits; RGB, grey and palette; 8 or 16 bits).
bool decodeTiff(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                std::string* error);

}  // namespace engine
