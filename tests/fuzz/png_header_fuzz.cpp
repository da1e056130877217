// Feeds arbitrary bytes to the PNG header reader that gives sprites their
// size. A size it returns must be a whole number of pixels from 1 to 16384 a
// side, read from the IHDR chunk, and only the first bytes may count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/assets/ImageHeader.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

std::uint32_t bigEndian(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    const auto found = engine::pngHeaderSize(bytes);
    if (size >= engine::kPngHeaderBytes) {
        // What follows the header never changes the answer.
        const auto head = engine::pngHeaderSize(bytes.first(engine::kPngHeaderBytes));
        check(found.has_value() == head.has_value() && (!found || *found == *head));
    }
    if (!found) return 0;
    check(size >= engine::kPngHeaderBytes);
    static constexpr std::uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                0,    0,   0,   0,   'I',  'H',  'D',  'R'};
    for (std::size_t i = 0; i < 16; ++i) check((i >= 8 && i < 12) || data[i] == kStart[i]);
    const float w = found->width, h = found->height;
    check(w >= 1 && w <= 16384 && h >= 1 && h <= 16384);
    check(w == static_cast<float>(bigEndian(data + 16)) && h == static_cast<float>(bigEndian(data + 20)));
    return 0;
}
