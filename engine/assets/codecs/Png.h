#pragma once
// PNG files decoded through libpng directly, so that its messages come back
// to the caller instead of being printed beside the engine's own report: a
// damaged file gives one line, naming it.

#include <span>
#include <string>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/assets/codecs/Image.h"

struct SDL_Surface;

namespace engine {

// Whether `bytes` start with the PNG signature.
bool isPng(std::span<const unsigned char> bytes);

// PNG bytes as a new 8-bit RGB24 or RGBA32 surface (palette, grey, 16-bit
// and interlaced files converted). Null when they cannot be decoded or a side
// is over `maxSide`, with libpng's reason in *problem. libpng's warnings are
// added to *warnings; nothing is printed.
SDL_Surface* decodePng(std::span<const unsigned char> bytes, std::string* problem,
                       std::vector<std::string>* warnings, unsigned maxSide = kMaxImageSide);

// PNG bytes as straight ARGB words, through decodePng; false with *error set.
bool decodePngImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                    std::string* error);

// A PNG decoded a band of rows at a time, so that a host can spread a large
// picture's decoding over several frames. The picture is decodePng's.
class PngRows : public ImageRows {
public:
    explicit PngRows(FileBytes file);
    ~PngRows() override;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    bool decode(int rows) override;
    // Row reads in all (rows times interlace passes), and those done.
    [[nodiscard]] long rowsInAll() const override { return total_; }
    [[nodiscard]] long rowsDone() const override { return done_; }
    // The finished picture (the caller's to free), or null: failed, not
    // finished, or decoded with warnings (decodePng then tells them).
    SDL_Surface* take() override;

private:
    struct State;
    FileBytes file_;
    State* state_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    long total_ = 0;
    long done_ = 0;
    bool failed_ = false;
};

}  // namespace engine
