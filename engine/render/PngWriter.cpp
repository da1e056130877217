/*
 * Converts a surface to packed 24-bit RGB, which drops any alpha, and writes it through libpng.
 * writePng owns the converted surface, the file and the row table, while encode makes just the
 * libpng calls and can be cut short by a longjmp from onError. On failure the caller gets false
 * and, if it passed error, a message.
 */
#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
// libpng reports errors by longjmp; the message is kept for the caller.
void onError(png_structp png, png_const_charp message)
{
    auto* out = static_cast<std::string*>(png_get_error_ptr(png));
    if (out) *out = message;
    // libpng requires an error handler not to return; this lands at the setjmp in encode.
    std::longjmp(png_jmpbuf(png), 1);
}
void onWarning(png_structp, png_const_charp) {}


// The libpng calls, apart, so that nothing the caller holds lives across
// the longjmp of an error.
bool encode(std::FILE* f, SDL_Surface* rgb, png_bytep* rows, std::string* message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, onError, onWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the first call that writes. A later error comes back here
    // with a non-zero value and falls into the clean-up.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb->w), static_cast<png_uint_32>(rgb->h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(SDL_Surface* surface, const std::string& file, std::string* error)
{
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (rgb == nullptr) {
        if (error) *error = SDL_GetError();
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        SDL_FreeSurface(rgb);
        if (error) *error = "cannot open " + file + " for writing";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(rgb->h));
    // Rows lie pitch bytes apart, which may be more than 3 * w because of padding.
    for (int y = 0; y < rgb->h; ++y) rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(rgb->pixels) + y * rgb->pitch;
    std::string message;
    const bool ok = encode(f, rgb, rows.data(), &message);
    // fclose writes out what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(f) == 0;
    SDL_FreeSurface(rgb);
    if (!ok || !closed) {
        if (error) *error = message.empty() ? "cannot write " + file : message;
        // Removes the partial file, so that a failed write leaves no broken image behind.
        std::remove(file.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
