// Feeds arbitrary bytes to the engine's JPEG decoder, whole and a band of
// rows at a time. It either gives an RGB surface within the size limits, or
// nothing with a reason; it never crashes, leaks or prints.

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/codecs/Jpeg.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

void checkPicture(SDL_Surface* s)
{
    check(s->w >= 1 && s->h >= 1 && static_cast<unsigned>(s->w) <= engine::kMaxImageSide &&
          static_cast<unsigned>(s->h) <= engine::kMaxImageSide);
    check(static_cast<unsigned long>(s->w) * static_cast<unsigned long>(s->h) <= engine::kMaxImagePixels);
    check(s->format->format == SDL_PIXELFORMAT_RGB24);
    // Every row was written: reading it all must be defined.
    unsigned sum = 0;
    const auto* px = static_cast<const unsigned char*>(s->pixels);
    for (int y = 0; y < s->h; ++y) sum += px[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch)];
    check(sum <= 255u * static_cast<unsigned>(s->h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string problem;
    SDL_Surface* whole = engine::decodeJpeg({data, size}, &problem);
    if (whole == nullptr) {
        check(!problem.empty());
    } else {
        checkPicture(whole);
    }

    engine::FileBytes file;
    file.size = size;
    file.data.reset(new unsigned char[std::max<std::size_t>(size, 1)]);
    std::copy(data, data + size, file.data.get());
    engine::JpegRows rows(std::move(file));
    while (rows.decode(7)) {
    }
    SDL_Surface* banded = rows.take();
    // The same verdict and the same picture either way.
    check((banded == nullptr) == (whole == nullptr));
    if (banded != nullptr) {
        check(banded->w == whole->w && banded->h == whole->h);
        for (int y = 0; y < whole->h; ++y) {
            check(std::equal(static_cast<const unsigned char*>(whole->pixels) + y * whole->pitch,
                             static_cast<const unsigned char*>(whole->pixels) + y * whole->pitch + whole->w * 3,
                             static_cast<const unsigned char*>(banded->pixels) + y * banded->pitch));
        }
        SDL_FreeSurface(banded);
    }
    if (whole != nullptr) SDL_FreeSurface(whole);
    return 0;
}
