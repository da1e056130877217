/*
 * Checks the fixed start of a PNG byte by byte and reads the two sides from it, with no decoder
 * involved.
 */
#include "engine/assets/ImageHeader.h"

#include <cstdint>

namespace engine {

std::optional<Size> pngHeaderSize(std::span<const unsigned char> bytes)
{
    if (bytes.size() < kPngHeaderBytes) return std::nullopt;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (std::size_t i = 0; i < sizeof kSignature; ++i) {
        if (bytes[i] != kSignature[i]) return std::nullopt;
    }
    // The chunk type follows the signature and a 4-byte length, which is not checked.
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return std::nullopt;
    const auto be = [&](std::size_t o) {
        return (static_cast<std::uint32_t>(bytes[o]) << 24) | (static_cast<std::uint32_t>(bytes[o + 1]) << 16) |
               (static_cast<std::uint32_t>(bytes[o + 2]) << 8) | bytes[o + 3];
    };
    // PNG stores numbers high byte first: 00 00 01 00 gives 256.
    const std::uint32_t w = be(16), h = be(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace engine
