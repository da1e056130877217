#pragma once
// Image files read and decoded into SDL surfaces, each format through its
// codec: PNG, JPEG and TIFF through the engine's own (codecs/), any other
// through SDL_image.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/FileBytes.h"
#include "engine/assets/codecs/Image.h"
#include "engine/assets/codecs/Jpeg.h"  // the row decoders, for hosts that decode a file in bands
#include "engine/assets/codecs/Png.h"

struct SDL_Surface;

namespace engine {

// An image file's bytes, or nothing (the reason in *problem).
std::optional<FileBytes> readImageFile(const std::filesystem::path& path, std::string* problem);

// An image file as a new surface: PNG (by its signature) through decodePng,
// JPEG (by its signature, or a .jpg or .jpeg file of any bytes) through
// decodeJpeg, TIFF through the engine's own reader (decodeTiff), any other
// format through SDL_image. Null when it cannot be read or decoded,
// with the reason in *problem. Warnings of a PNG that decodes go to the
// engine's log as one line naming the file.
SDL_Surface* loadImageFile(const std::filesystem::path& path, std::string* problem);

// An image file's bytes to be decoded a band of rows at a time (a PNG or a
// JPEG, by its signature), or null for a format decoded whole.
std::unique_ptr<ImageRows> imageRows(FileBytes file);

}  // namespace engine
