/*
 * Decodes PNG bytes held in memory through libpng into 24 or 32 bit SDL surfaces, whole in one
 * call or a band of rows at a time. Both ways share the byte source, the callbacks and the header
 * step. An error inside libpng reaches onError, which stores the message and jumps back into the
 * helper that last called setjmp; that helper returns false and its caller frees what it holds. In
 * the banded way, decode is called until it returns false, and take then gives up the surface.
 */
#include "engine/assets/codecs/Png.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

// Where libpng reads from, and where its messages go.
struct Source {
    // Borrowed, like the targets of the two pointers below: all must outlive the libpng struct
    // that reads through this source.
    std::span<const unsigned char> bytes;
    // Next byte to hand out; readBytes keeps it at or below bytes.size().
    std::size_t pos = 0;
    std::string* error = nullptr;
    std::vector<std::string>* warnings = nullptr;
};

// libpng reports an error by longjmp; the message is kept for the caller.
// Nothing here may throw through libpng's C frames.
void onError(png_structp png, png_const_charp message)
{
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    try {
        if (src && src->error) *src->error = message ? message : "error";
    } catch (...) {
    }
    // libpng requires that an error handler does not return. The target is the setjmp armed last
    // on this struct, so a helper has to arm its own before it makes a call that can fail.
    std::longjmp(png_jmpbuf(png), 1);
}

// Unlike onError this returns, so decoding goes on after a warning. Without a list to add to, the
// warning is dropped.
void onWarning(png_structp png, png_const_charp message)
{
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    try {
        if (src && src->warnings) src->warnings->emplace_back(message ? message : "warning");
    } catch (...) {
    }
}

// The most one chunk of the file (text, colour profile, also once
// inflated) may take, and so the most libpng may ask for at once: its rows
// are at most 16384 x 8 bytes, and the picture goes into our own surface.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// A chunk that claims gigabytes is damage, not a picture; libpng would
// allocate for it before finding the file too short, so such a request is
// refused (libpng then reports the chunk, or runs out of bytes).
png_voidp boundedMalloc(png_structp, png_alloc_size_t size)
{
    // A request of exactly 8388608 bytes still passes; one byte more gets null.
    return size <= kMaxChunkBytes ? std::malloc(size) : nullptr;
}
void boundedFree(png_structp, png_voidp p) { std::free(p); }

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // pos never exceeds the size, so this subtraction cannot wrap. With 100 bytes and pos at 90, a
    // request for 20 finds 10 left and fails; png_error does not return, so the copy is not
    // reached.
    if (n > src->bytes.size() - src->pos) png_error(png, "file cut short");
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
}

// The libpng calls in two steps apart from the caller, so that nothing the
// caller holds lives across the longjmp of an error.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, int* channels)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    // Everything to 8 bits a channel, RGB or RGBA, one pass over the rows.
    png_set_expand(png);
    // Keeps the high byte of each 16-bit sample: 0x80FF becomes 0x80.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the conversions above to info, so the channel count read below is that of the output
    // rows, not of the file: a palette file with transparency gives 4.
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *channels = png_get_channels(png, info);
    return true;
}

// The row table belongs to the caller, since a jump out of libpng would skip the destructor of a
// vector made in a frame it passes over.
bool readRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so an error raised after the pixel data fails the decode as well.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool isPng(std::span<const unsigned char> bytes)
{
    // The length is tested first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

SDL_Surface* decodePng(std::span<const unsigned char> bytes, std::string* problem, std::vector<std::string>* warnings,
                       unsigned maxSide)
{
    std::string reason;
    Source src{bytes, 0, &reason, warnings};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &src, onError, onWarning, nullptr,
                                                 boundedMalloc, boundedFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    SDL_Surface* surface = nullptr;
    if (png == nullptr || info == nullptr) {
        reason = "out of memory";
    } else {
        png_set_read_fn(png, &src, readBytes);
        // libpng applies these limits itself while readHeader runs; the caller's maxSide is
        // compared afterwards.
        png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        png_uint_32 width = 0, height = 0;
        int channels = 0;
        if (readHeader(png, info, &width, &height, &channels)) {
            // The size tests come before the surface is allocated, so a tiny file that declares a
            // huge picture does not get memory for it. The pixel count is multiplied in 64 bits so
            // that it cannot wrap.
            if (width > maxSide || height > maxSide) {
                reason = "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, more than " + std::to_string(maxSide) + " x " + std::to_string(maxSide);
            } else if (static_cast<unsigned long long>(width) * height > kMaxImagePixels) {
                reason = "too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
            } else if (channels != 3 && channels != 4) {
                reason = "unexpected pixel layout";
            } else {
                surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height),
                                                         channels * 8,
                                                         channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
                if (surface == nullptr) {
                    reason = SDL_GetError();
                } else {
                    std::vector<png_bytep> rows(height);
                    for (png_uint_32 y = 0; y < height; ++y) {
                        // Rows are found by pitch because SDL may pad them: five RGB24 pixels take
                        // 15 bytes, which alignment to 4 makes 16.
                        rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
                    }
                    if (!readRows(png, rows.data())) {
                        // A picture that failed part way is dropped whole; the null surface also
                        // makes the reason reach the caller below.
                        SDL_FreeSurface(surface);
                        surface = nullptr;
                    }
                }
            }
        }
    }
    if (png != nullptr) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (surface == nullptr && problem != nullptr) *problem = reason.empty() ? "not a readable PNG" : reason;
    return surface;
}

// Kept on the heap at a fixed address: libpng holds a pointer to src, and src points to the reason
// and warnings beside it.
struct PngRows::State {
    Source src;
    std::string reason;
    std::vector<std::string> warnings;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    png_uint_32 height = 0;
};

namespace {

bool readSomeRows(png_structp png, png_bytepp rows, png_uint_32 height, long from, long count, bool last)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    // Rows are counted across all passes, and the remainder is the row within the current pass:
    // with height 100, i = 250 is row 50 of the third pass. Later passes add to what earlier ones
    // left in the same row.
    for (long i = from; i < from + count; ++i) png_read_row(png, rows[static_cast<png_uint_32>(i % height)], nullptr);
    if (last) png_read_end(png, nullptr);
    return true;
}

}  // namespace

// An unreadable file sets failed_ instead of throwing; decode then returns false and take returns
// null.
PngRows::PngRows(FileBytes file) : file_(std::move(file)), state_(new State)
{
    State& st = *state_;
    // The span comes from file_, which lives as long as this object; the parameter has already
    // been moved from.
    st.src = Source{file_.bytes(), 0, &st.reason, &st.warnings};
    st.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &st.src, onError, onWarning, nullptr, boundedMalloc,
                                      boundedFree);
    st.info = st.png ? png_create_info_struct(st.png) : nullptr;
    png_uint_32 width = 0;
    int channels = 0;
    if (st.info == nullptr || !isPng(file_.bytes())) {
        failed_ = true;
        return;
    }
    png_set_read_fn(st.png, &st.src, readBytes);
    png_set_user_limits(st.png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(st.png, kMaxChunkBytes);
    if (!readHeader(st.png, st.info, &width, &st.height, &channels) || (channels != 3 && channels != 4) ||
        static_cast<unsigned long long>(width) * st.height > kMaxImagePixels) {
        failed_ = true;
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(st.height), channels * 8,
                                              channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (surface_ == nullptr) {
        failed_ = true;
        return;
    }
    st.rows.resize(st.height);
    for (png_uint_32 y = 0; y < st.height; ++y) {
        st.rows[y] = static_cast<png_bytep>(surface_->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_->pitch);
    }
    // An interlaced file has every row read once per pass, so 100 rows make 700 reads.
    const int passes = png_get_interlace_type(st.png, st.info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    total_ = static_cast<long>(st.height) * passes;
}

PngRows::~PngRows()
{
    // The libpng struct goes first, since it still points into State.
    if (state_->png != nullptr) png_destroy_read_struct(&state_->png, state_->info ? &state_->info : nullptr, nullptr);
    delete state_;
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

// False covers both finished and failed; a null from take is what shows that the picture cannot be
// used.
bool PngRows::decode(int rows)
{
    if (failed_ || done_ >= total_) return false;
    // At least one row is read however small the request, so a loop on decode moves on. The last
    // band is cut to what is left: with 690 of 700 done, asking for 64 reads 10.
    const long count = std::min<long>(std::max(rows, 1), total_ - done_);
    if (!readSomeRows(state_->png, state_->rows.data(), state_->height, done_, count, done_ + count == total_)) {
        // After an error jump the libpng struct cannot go on, so the failure is final.
        failed_ = true;
        return false;
    }
    done_ += count;
    return done_ < total_;
}

SDL_Surface* PngRows::take()
{
    if (failed_ || done_ < total_ || !state_->warnings.empty()) return nullptr;
    SDL_Surface* s = surface_;
    // Ownership passes to the caller: the destructor no longer frees the surface, and a second
    // call returns null.
    surface_ = nullptr;
    return s;
}

// Through decodePng, whose allocations are bounded.
bool decodePngImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                    std::string* error)
{
    std::string problem;
    // A negative limit becomes 0, which refuses every picture.
    SDL_Surface* decoded = decodePng(bytes, &problem, nullptr, static_cast<unsigned>(std::max(limits.maxSide, 0)));
    if (decoded == nullptr) return fail(error, "the PNG image cannot be decoded: " + problem);
    // Gives one 32-bit word a pixel with alpha in the top byte, whichever layout came in; RGB24
    // pixels become opaque.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr) return fail(error, std::string("the PNG image cannot be converted: ") + SDL_GetError());
    out.width = argb->w;
    out.height = argb->h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Copied row by row because the surface may pad its rows while out.pixels is packed.
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)],
                    static_cast<const unsigned char*>(argb->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch),
                    static_cast<std::size_t>(out.width) * 4);
    }
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace engine
