#include "engine/assets/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "engine/assets/codecs/Jpeg.h"
#include "engine/assets/codecs/Png.h"
#include "engine/assets/codecs/Tiff.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Image files of the app are small; this only keeps a stray huge file from
// being read whole.
constexpr std::uintmax_t kMaxFileBytes = 128u << 20;

bool hasJpegExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

std::optional<FileBytes> readImageFile(const std::filesystem::path& path, std::string* problem)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The error is tested first because file_size returns the largest possible value on failure,
    // which would pass for too large a file.
    const char* why = ec ? "cannot be read" : size > kMaxFileBytes ? "too large a file" : nullptr;
    FileBytes file;
    if (why == nullptr) {
        std::ifstream in(path, std::ios::binary);
        file.size = static_cast<std::size_t>(size);
        file.data.reset(new unsigned char[std::max<std::size_t>(file.size, 1)]);
        // A file that has shrunk since its size was taken fails here, as read sets the fail state
        // when it gets fewer bytes. An empty file succeeds with size 0.
        if (!in || !in.read(reinterpret_cast<char*>(file.data.get()), static_cast<std::streamsize>(file.size))) {
            why = "cannot be read";
        }
    }
    if (why == nullptr) return file;
    if (problem) *problem = why;
    return std::nullopt;
}

SDL_Surface* loadImageFile(const std::filesystem::path& path, std::string* problem)
{
    const auto fail = [&](std::string why) -> SDL_Surface* {
        if (problem) *problem = std::move(why);
        return nullptr;
    };
    std::string readProblem;
    const std::optional<FileBytes> file = readImageFile(path, &readProblem);
    if (!file) return fail(readProblem);
    const std::span<const unsigned char> bytes = file->bytes();

    if (isPng(bytes)) {
        std::vector<std::string> warnings;
        SDL_Surface* s = decodePng(bytes, problem, &warnings);
        if (s != nullptr && !warnings.empty()) {
            std::string all;
            for (const auto& w : warnings) all += (all.empty() ? "" : "; ") + w;
            log("image \"%s\" decoded with warnings: %s", path.filename().string().c_str(), all.c_str());
        }
        return s;
    }
    // JPEG through libjpeg, the same library and settings on every build;
    // a .jpg file that is not one is refused by it too, naming what it is.
    if (isJpeg(bytes) || hasJpegExtension(path)) return decodeJpeg(bytes, problem);
    // TIFF through the engine's own reader, which takes the same codecs on
    // every build (SDL_image's takes whatever its libtiff has, or none).
    if (isTiff(bytes)) {
        DecodedImage image;
        std::string why;
        // The same bounds as a PNG file's.
        const ImageLimits limits{static_cast<std::size_t>(kMaxFileBytes), static_cast<int>(kMaxImageSide),
                                 kMaxImagePixels};
        if (!decodeTiff(bytes, limits, image, &why))
            return fail(why);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s == nullptr) return fail(SDL_GetError());
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                        image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                        static_cast<std::size_t>(image.width) * 4);
        return s;
    }
    // Other formats: SDL_image, which also takes the type from the file's
    // extension where the bytes do not tell (TGA).
    const std::string ext = path.has_extension() ? path.extension().string().substr(1) : std::string();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return fail(SDL_GetError());
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, ext.c_str());
    if (s == nullptr) return fail(IMG_GetError());
    return s;
}

std::unique_ptr<ImageRows> imageRows(FileBytes file)
{
    if (isPng(file.bytes())) return std::make_unique<PngRows>(std::move(file));
    if (isJpeg(file.bytes())) return std::make_unique<JpegRows>(std::move(file));
    return nullptr;
}

}  // namespace engine
