#pragma once
// JPEG files decoded through libjpeg (Debian's libjpeg-turbo, the same
// library and settings natively and in the browser, so that both draw the
// same pixels). Bounded as PNG files are: no side over kMaxImageSide, no more
// pixels than kMaxImagePixels, a limit on the decoder's own memory and on
// the scans of a progressive file. Strict: what libjpeg would only warn
// about (a file cut short, corrupt data) refuses the file, and its reason
// comes back to the caller; nothing is printed.

#include <optional>
#include <span>
#include <string>

#include "engine/assets/FileBytes.h"
#include "engine/assets/codecs/Image.h"
#include "engine/core/Math.h"

struct SDL_Surface;

namespace engine {

// Whether `bytes` start as a JPEG file does (the start-of-image marker and
// the next marker's first byte).
bool isJpeg(std::span<const unsigned char> bytes);

// The picture's size from the file's headers, without decoding it; nothing,
// with libjpeg's reason in *problem, when the headers cannot be read or the
// size is over the bounds.
std::optional<Size> jpegSize(std::span<const unsigned char> bytes, std::string* problem);

// JPEG bytes as a new RGB24 surface (grey files as RGB). Null when they
// cannot be decoded or are over the bounds (a side over `maxSide`), with the
// reason in *problem.
SDL_Surface* decodeJpeg(std::span<const unsigned char> bytes, std::string* problem,
                        unsigned maxSide = kMaxImageSide);

// A JPEG decoded a band of rows at a time, as PngRows decodes a PNG, so that
// a host can spread a large picture over several tasks. The picture is
// decodeJpeg's. A progressive file reads all its scans in the first band.
class JpegRows : public ImageRows {
public:
    explicit JpegRows(FileBytes file);
    ~JpegRows() override;
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    bool decode(int rows) override;
    [[nodiscard]] long rowsInAll() const override { return total_; }
    [[nodiscard]] long rowsDone() const override { return done_; }
    SDL_Surface* take() override;
    // Why it failed (empty while it has not).
    [[nodiscard]] const std::string& problem() const;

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
