#pragma once
// Colour for the pixels nothing shows through, so that filtering at an edge
// blends toward the edge's own colour.

#include <cstddef>
#include <cstdint>

namespace engine {

// Gives every fully transparent pixel the colour of its opaque neighbours
// (weighed by their alpha; one pixel deep), so that filtering at an edge
// blends toward the edge's own colour instead of the black or whatever
// else a file keeps where nothing shows. 0xAARRGGBB words, `stride` words
// from one row to the next.
void bleedIntoTransparent(std::uint32_t* pixels, int width, int height, std::size_t stride);

}  // namespace engine
