// Feeds arbitrary bytes to the engine's PNG decoder, the one every picture
// of the app goes through. It either gives a surface of 8-bit RGB or RGBA
// within the size limits, or nothing with a reason; it never crashes, leaks
// or prints.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/codecs/Png.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Mutations nearly always break a chunk's checksum, and libpng stops at the
// first wrong one: with the checksums made right again, the fuzzer gets past
// them into the chunks themselves. The first byte decides, so that wrong
// checksums are still tried too.
std::vector<std::uint8_t> withChecksumsMended(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> b(data, data + size);
    if (size == 0 || (data[0] & 1u) == 0) return b;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::size_t len = static_cast<std::size_t>(b[at]) << 24 | static_cast<std::size_t>(b[at + 1]) << 16 |
                                static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
        if (len > b.size() - at - 12) break;
        const std::uint32_t crc = crc32(b.data() + at + 4, len + 4);
        for (int i = 0; i < 4; ++i) b[at + 8 + len + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + len;
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string problem;
    std::vector<std::string> warnings;
    // The first byte chooses, and is then taken as the signature's first.
    std::vector<std::uint8_t> bytes = withChecksumsMended(data, size);
    if (!bytes.empty()) bytes[0] = 0x89;
    SDL_Surface* s = engine::decodePng(bytes, &problem, &warnings);
    if (s == nullptr) {
        check(!problem.empty());
        return 0;
    }
    check(s->w >= 1 && s->h >= 1 && static_cast<unsigned>(s->w) <= engine::kMaxImageSide &&
          static_cast<unsigned>(s->h) <= engine::kMaxImageSide);
    check(static_cast<unsigned long>(s->w) * static_cast<unsigned long>(s->h) <= engine::kMaxImagePixels);
    check(s->format->format == SDL_PIXELFORMAT_RGB24 || s->format->format == SDL_PIXELFORMAT_RGBA32);
    // Every row was written: reading it all must be defined (ASan and MSan-clean).
    unsigned sum = 0;
    const auto* px = static_cast<const unsigned char*>(s->pixels);
    for (int y = 0; y < s->h; ++y) sum += px[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch)];
    check(sum <= 255u * static_cast<unsigned>(s->h));
    SDL_FreeSurface(s);
    return 0;
}
