#include "engine/assets/ColourBleed.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

void bleedIntoTransparent(std::uint32_t* pixels, int width, int height, std::size_t stride)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Read from a copy of the alpha, so that the pass does not feed on itself.
    // (Buffers left uninitialised, then filled: a browser zeroes and frees a
    // vector's elements one by one.)
    const std::unique_ptr<std::uint8_t[]> alpha(new std::uint8_t[w * h]);
    bool any = false;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            alpha[y * w + x] = static_cast<std::uint8_t>(pixels[y * stride + x] >> 24);
            any = any || alpha[y * w + x] == 0;
        }
    if (!any) return;
    const std::size_t count = (h - 1) * stride + w;
    const std::unique_ptr<std::uint32_t[]> source(new std::uint32_t[count]);
    std::memcpy(source.get(), pixels, count * sizeof(std::uint32_t));
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            if (alpha[y * w + x] != 0) continue;
            // Most transparent texels lie far from any other: skipped on a
            // glance at their eight neighbours (a browser's slow loops).
            if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                const std::uint8_t* up = &alpha[(y - 1) * w + x];
                const std::uint8_t* row = &alpha[y * w + x];
                const std::uint8_t* down = &alpha[(y + 1) * w + x];
                if ((up[-1] | up[0] | up[1] | row[-1] | row[1] | down[-1] | down[0] | down[1]) == 0) continue;
            }
            // The neighbours' colours, each weighed by its alpha.
            std::uint32_t weight = 0, r = 0, g = 0, b = 0;
            for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, h - 1); ++ny) {
                for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, w - 1); ++nx) {
                    const std::uint32_t a = alpha[ny * w + nx];
                    if (a == 0) continue;
                    const std::uint32_t p = source[ny * stride + nx];
                    weight += a;
                    r += a * ((p >> 16) & 0xff);
                    g += a * ((p >> 8) & 0xff);
                    b += a * (p & 0xff);
                }
            }
            if (weight == 0) continue;
            r = (r + weight / 2) / weight;
            g = (g + weight / 2) / weight;
            b = (b + weight / 2) / weight;
            pixels[y * stride + x] = (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace engine
