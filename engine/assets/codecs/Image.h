#pragma once
// What the image codecs hand out, and the bounds a caller sets on them.
// Everything the codecs read comes from outside, so every step is bounded:
// the inflated size, the pixel size, and what a decoder may allocate.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace engine {

// The largest picture an image file may hold: no side over 16384 (as the
// header reader), and no more pixels than a 4096 x 4096 picture.
inline constexpr unsigned kMaxImageSide = 16384;
inline constexpr unsigned long kMaxImagePixels = 4096UL * 4096UL;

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

// A picture decoded a band of rows at a time, so that a host can spread a
// large one over several tasks (PngRows, JpegRows).
class ImageRows {
public:
    virtual ~ImageRows() = default;
    // Decodes up to `rows` more rows; false once no rows are left (done or failed).
    virtual bool decode(int rows) = 0;
    // Row reads in all, and those done.
    [[nodiscard]] virtual long rowsInAll() const = 0;
    [[nodiscard]] virtual long rowsDone() const = 0;
    // The finished picture (the caller's to free), or null: failed or not
    // finished (the file is then decoded whole again, which tells why).
    virtual SDL_Surface* take() = 0;
};

}  // namespace engine
