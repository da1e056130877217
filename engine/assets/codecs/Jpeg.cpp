#include "engine/assets/codecs/Jpeg.h"

#include <SDL.h>

#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace engine {

namespace {

// A progressive file may split its picture into any number of scans, each a
// pass over all of it: more than this is an attack, not a photograph
// (encoders write about ten).
constexpr int kMaxScans = 64;
// What libjpeg may take for itself beyond the picture: a progressive file's
// coefficients (two bytes a sample) of the largest picture allowed.
constexpr long kMaxDecoderMemory = static_cast<long>(kMaxImagePixels) * 3 * 2 + (16L << 20);

// libjpeg reports an error by calling error_exit, which must not return:
// it jumps back to the setjmp of the call in progress. Nothing that call
// holds may need destroying, so every libjpeg call is made from a function
// of its own with only plain values alive (as for libpng).
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    std::string reason;
};

[[noreturn]] void jumpWith(j_common_ptr cinfo, const char* reason)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    try {
        err->reason = reason;
    } catch (...) {
    }
    std::longjmp(err->jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    jumpWith(cinfo, text);
}

// Level -1 is a warning about damaged data (a file cut short, bytes where a
// marker should be), which libjpeg would decode past with grey or garbage:
// such a file is refused. Other levels are trace messages, never shown.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) onError(cinfo);
}

void onOutput(j_common_ptr) {}

void onProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        char text[48] = {};
        std::snprintf(text, sizeof text, "more than %d scans", kMaxScans);
        jumpWith(cinfo, text);
    }
}

// One file's decoding: libjpeg's state and where its reasons go.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager err;
    jpeg_progress_mgr progress{};
    bool created = false;

    Decoder()
    {
        info.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = onError;
        err.pub.emit_message = onMessage;
        err.pub.output_message = onOutput;
        progress.progress_monitor = onProgress;
    }
    ~Decoder()
    {
        if (created) jpeg_destroy_decompress(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

bool readHeader(Decoder& d, const unsigned char* bytes, unsigned long size)
{
    if (setjmp(d.err.jump) != 0) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, bytes, size);
    (void)jpeg_read_header(&d.info, TRUE);
    return true;
}

// Why the picture the header describes is not decoded, or empty.
std::string refusal(const jpeg_decompress_struct& info, unsigned maxSide)
{
    const JDIMENSION w = info.image_width, h = info.image_height;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w > maxSide || h > maxSide) {
        return "the image is " + size + " pixels, more than " + std::to_string(maxSide) + " x " + std::to_string(maxSide);
    }
    if (static_cast<unsigned long long>(w) * h > kMaxImagePixels) return "too large (" + size + ")";
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: return {};
    case JCS_CMYK:
    case JCS_YCCK: return "a CMYK picture, which is not read (only RGB and grey ones are)";
    default: return "a picture of an unknown colour space";
    }
}

// The same settings everywhere: RGB out, the exact integer transform, the
// smooth upsampling of chroma, no colour quantising.
bool start(Decoder& d)
{
    if (setjmp(d.err.jump) != 0) return false;
    d.info.out_color_space = JCS_RGB;
    d.info.dct_method = JDCT_ISLOW;
    d.info.do_fancy_upsampling = TRUE;
    d.info.do_block_smoothing = TRUE;
    d.info.quantize_colors = FALSE;
    d.info.scale_num = 1;
    d.info.scale_denom = 1;
    (void)jpeg_start_decompress(&d.info);
    return true;
}

// Up to `count` rows into `rows` (one pointer per row of the picture), then,
// when that was the last, the rest of the file (where damage still shows).
bool readRows(Decoder& d, unsigned char** rows, long count)
{
    if (setjmp(d.err.jump) != 0) return false;
    const JDIMENSION end = std::min<JDIMENSION>(d.info.output_height, d.info.output_scanline + static_cast<JDIMENSION>(count));
    while (d.info.output_scanline < end) {
        const JDIMENSION at = d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, rows + at, end - at) == 0) jumpWith(reinterpret_cast<j_common_ptr>(&d.info), "no rows decoded");
    }
    if (d.info.output_scanline == d.info.output_height) (void)jpeg_finish_decompress(&d.info);
    return true;
}

// The header read, the bounds checked, the decoder started: the surface
// to decode into (null with *reason set).
SDL_Surface* begin(Decoder& d, std::span<const unsigned char> bytes, unsigned maxSide, std::string* reason)
{
    if (!readHeader(d, bytes.data(), static_cast<unsigned long>(bytes.size()))) {
        *reason = d.err.reason;
        return nullptr;
    }
    if (std::string why = refusal(d.info, maxSide); !why.empty()) {
        *reason = std::move(why);
        return nullptr;
    }
    if (!start(d)) {
        *reason = d.err.reason;
        return nullptr;
    }
    if (d.info.output_components != 3) {
        *reason = "unexpected pixel layout";
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(d.info.output_width),
                                                    static_cast<int>(d.info.output_height), 24, SDL_PIXELFORMAT_RGB24);
    if (s == nullptr) *reason = SDL_GetError();
    return s;
}

std::vector<unsigned char*> rowsOf(SDL_Surface* s)
{
    std::vector<unsigned char*> rows(static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        rows[static_cast<std::size_t>(y)] =
            static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch);
    }
    return rows;
}

}  // namespace

bool isJpeg(std::span<const unsigned char> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<Size> jpegSize(std::span<const unsigned char> bytes, std::string* problem)
{
    Decoder d;
    std::string reason;
    if (!readHeader(d, bytes.data(), static_cast<unsigned long>(bytes.size()))) {
        reason = d.err.reason;
    } else {
        reason = refusal(d.info, kMaxImageSide);
    }
    if (reason.empty()) return Size(static_cast<float>(d.info.image_width), static_cast<float>(d.info.image_height));
    if (problem != nullptr) *problem = std::move(reason);
    return std::nullopt;
}

SDL_Surface* decodeJpeg(std::span<const unsigned char> bytes, std::string* problem, unsigned maxSide)
{
    Decoder d;
    std::string reason;
    SDL_Surface* s = begin(d, bytes, maxSide, &reason);
    if (s != nullptr) {
        std::vector<unsigned char*> rows = rowsOf(s);
        if (!readRows(d, rows.data(), s->h)) {
            reason = d.err.reason;
            SDL_FreeSurface(s);
            s = nullptr;
        }
    }
    if (s == nullptr && problem != nullptr) *problem = reason.empty() ? "not a readable JPEG" : reason;
    return s;
}

struct JpegRows::State {
    Decoder decoder;
    std::vector<unsigned char*> rows;
    std::string problem;
};

JpegRows::JpegRows(FileBytes file) : file_(std::move(file)), state_(new State)
{
    surface_ = begin(state_->decoder, file_.bytes(), kMaxImageSide, &state_->problem);
    if (surface_ == nullptr) {
        failed_ = true;
        return;
    }
    state_->rows = rowsOf(surface_);
    total_ = surface_->h;
}

JpegRows::~JpegRows()
{
    delete state_;
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

bool JpegRows::decode(int rows)
{
    if (failed_ || done_ >= total_) return false;
    const long count = std::min<long>(std::max(rows, 1), total_ - done_);
    if (!readRows(state_->decoder, state_->rows.data(), count)) {
        state_->problem = state_->decoder.err.reason;
        failed_ = true;
        return false;
    }
    done_ += count;
    return done_ < total_;
}

SDL_Surface* JpegRows::take()
{
    if (failed_ || done_ < total_) return nullptr;
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    return s;
}

const std::string& JpegRows::problem() const { return state_->problem; }

}  // namespace engine
