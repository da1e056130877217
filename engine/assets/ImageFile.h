#pragma once
// Decodes image files into SDL surfaces. PNGs go through libpng directly, so
// that its messages come back to the caller instead of being printed beside
// the engine's own report: a damaged file gives one line, naming it.

#include <filesystem>
#include <memory>
#include <optional>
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

// A file's bytes, read whole (left uninitialised before the read: zeroing
// and freeing a large picture's bytes one by one cost more than decoding it
// in a browser).
struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    [[nodiscard]] std::span<const unsigned char> bytes() const { return {data.get(), size}; }
};

// An image file's bytes, or nothing (the reason in *problem).
std::optional<FileBytes> readImageFile(const std::filesystem::path& path, std::string* problem);

// A PNG decoded a band of rows at a time, so that a host can spread a large
// picture's decoding over several frames. The picture is decodePng's.
class PngRows {
public:
    explicit PngRows(FileBytes file);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // Decodes up to `rows` more rows; false once no rows are left (done or failed).
    bool decode(int rows);
    // Row reads in all (rows times interlace passes), and those done.
    [[nodiscard]] long rowsInAll() const { return total_; }
    [[nodiscard]] long rowsDone() const { return done_; }
    // The finished picture (the caller's to free), or null: failed, not
    // finished, or decoded with warnings (decodePng then tells them).
    SDL_Surface* take();

private:
    struct State;
    FileBytes file_;
    State* state_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    long total_ = 0;
    long done_ = 0;
    bool failed_ = false;
};

// An image file as a new surface: PNG (by its signature) through decodePng,
// TIFF through the embedded images' reader (decodeImage), any other format
// through SDL_image. Null when it cannot be read or decoded,
// with the reason in *problem. Warnings of a PNG that decodes go to the
// engine's log as one line naming the file.
SDL_Surface* loadImageFile(const std::filesystem::path& path, std::string* problem);

}  // namespace engine
