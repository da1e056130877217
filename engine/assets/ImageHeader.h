#pragma once
// Reads an image's size from the first bytes of a PNG file, so a sprite gets
// its size without decoding the whole picture.

#include <cstddef>
#include <optional>
#include <span>

#include "engine/core/Math.h"

namespace engine {

// How many leading bytes of a file pngHeaderSize needs: the signature and the
// IHDR chunk up to the height.
inline constexpr std::size_t kPngHeaderBytes = 24;

// The width and height from a PNG signature and IHDR chunk, or nothing when
// the bytes are too short, are not a PNG, or give a side of 0 or over 16384.
std::optional<Size> pngHeaderSize(std::span<const unsigned char> bytes);

}  // namespace engine
