#pragma once
// Decodes image files into SDL surfaces. PNGs go through libpng directly, so
// that its messages come back to the caller instead of being printed beside
// the engine's own report: a damaged file gives one line, naming it.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

// The largest picture decoded: no side over 16384 (as the header reader),
// and no more pixels than a 4096 x 4096 picture.
inline constexpr unsigned kMaxImageSide = 16384;
inline constexpr unsigned long kMaxImagePixels = 4096UL * 4096UL;

// PNG bytes as a new 8-bit RGB24 or RGBA32 surface (palette, grey, 16-bit
// and interlaced files converted). Null when they cannot be decoded or a side
// is over `maxSide`, with libpng's reason in *problem. libpng's warnings are
// added to *warnings; nothing is printed.
SDL_Surface* decodePng(std::span<const unsigned char> bytes, std::string* problem,
                       std::vector<std::string>* warnings, unsigned maxSide = kMaxImageSide);

// An image file as a new surface: PNG (by its signature) through decodePng,
// TIFF through the embedded images' reader (decodeImage), any other format
// through SDL_image. Null when it cannot be read or decoded,
// with the reason in *problem. Warnings of a PNG that decodes go to the
// engine's log as one line naming the file.
SDL_Surface* loadImageFile(const std::filesystem::path& path, std::string* problem);

}  // namespace engine
