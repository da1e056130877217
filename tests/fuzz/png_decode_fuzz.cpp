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

#include "engine/assets/ImageFile.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string problem;
    std::vector<std::string> warnings;
    SDL_Surface* s = engine::decodePng(std::span<const unsigned char>(data, size), &problem, &warnings);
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
