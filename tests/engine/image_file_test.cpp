// The engine's image decoder: every PNG layout comes out as SDL_image would
// give it, and damaged or oversized files are refused with libpng's reason
// handed back, never printed beside the engine's own one-line report.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/ImageFile.h"
#include "engine/assets/codecs/Base64.h"
#include "engine/core/Log.h"
#include "tests/support/Headless.h"

using namespace engine;

namespace {

using Bytes = std::vector<unsigned char>;

// A small picture of a few colours and alphas, written in one of libpng's
// layouts (palette and grey files keep what they can of it).
Bytes makePng(png_uint_32 format, int w, int h)
{
    // Pixels cycle through four RGBA values by index: 255,64,128,0, then 0,255,128,85, then
    // 0,64,255,170, then 0,64,128,255. Each has a different channel at its peak and its own alpha,
    // so swapped channels or a lost alpha show up when bytes are compared.
    std::vector<png_byte> rgba(static_cast<std::size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        const int c = i % 4;
        auto* p = &rgba[static_cast<std::size_t>(i * 4)];
        p[0] = c == 0 ? 255 : 0;
        p[1] = c == 1 ? 255 : 64;
        p[2] = c == 2 ? 255 : 128;
        p[3] = c == 3 ? 255 : static_cast<png_byte>(85 * c);
    }
    // Writes in two passes: with a null buffer libpng only reports the size needed, and the second
    // call fills the buffer and sets size to what was really written. The zero before the pixels
    // turns off conversion to 8 bits, so a linear format stays a 16-bit file; the zero after them
    // means tightly packed rows.
    const auto write = [](png_image& image, const void* pixels, const void* colormap) {
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap);
        Bytes out(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap)) out.clear();
        out.resize(size);
        return out;
    };
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    const Bytes plain = write(image, rgba.data(), nullptr);
    // RGBA skips the round trip below, so its pixel values reach the file untouched and can be
    // checked byte for byte.
    if (format == PNG_FORMAT_RGBA) return plain;
    // Read back in the layout wanted, and written again in it.
    png_image back{};
    back.version = PNG_IMAGE_VERSION;
    // This call fills in the size and format from the header, so the wanted format has to be set
    // after it, and both buffers can only be sized once that format is in place.
    if (!png_image_begin_read_from_memory(&back, plain.data(), plain.size())) return {};
    back.format = format;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(back));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(back));
    // With no background given, a format without alpha is composited onto what the buffer already
    // holds, here zeros and so black. The same struct then goes to the writer, carrying size,
    // format and the number of colormap entries.
    if (!png_image_finish_read(&back, nullptr, pixels.data(), 0, colormap.data())) return {};
    return write(back, pixels.data(), colormap.data());
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. A chunk's checksum
// covers its type and data but not its length field, so callers start at the type.
std::uint32_t crc32(const unsigned char* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in only when the bit shifted out was set.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Stores v with its highest byte first, as PNG does: 5000 becomes 0, 0, 0x13, 0x88. It overwrites
// four bytes that must already exist in b.
void putBig(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Offset of the first chunk of this type (its length field), or 0.
std::size_t chunkAt(const Bytes& png, const char* type)
{
    // Chunks start after the 8-byte signature. Each takes 12 bytes besides its data: length, type
    // and checksum, four bytes apiece. As the first one sits at 8, a result of 0 cannot be
    // mistaken for a real offset.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t len = static_cast<std::uint32_t>(png[at]) << 24 | static_cast<std::uint32_t>(png[at + 1]) << 16 |
                                  static_cast<std::uint32_t>(png[at + 2]) << 8 | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4))) return at;
        at += 12 + len;
    }
    return 0;
}

// The header's size changed, with its checksum made right again.
Bytes withSize(Bytes png, std::uint32_t w, std::uint32_t h)
{
    // The header chunk has its length at 8, its type at 12, the width at 16 and the height at 20.
    // The checksum covers 17 bytes, 4 of type and 13 of data, and so lies at 12 + 17 = 29.
    putBig(png, 16, w);
    putBig(png, 20, h);
    putBig(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// An ancillary text chunk with a wrong checksum after the header: libpng
// warns and drops it, and the picture still decodes.
Bytes withBadTextChunk(Bytes png)
{
    // The length is given because the text holds a zero byte between keyword and value (7 + 1 + 5
    // = 13); without it the string would end at "Comment".
    const std::string text("Comment\0hello", 13);
    Bytes chunk(12 + text.size());
    putBig(chunk, 0, static_cast<std::uint32_t>(text.size()));
    std::copy_n("tEXt", 4, chunk.begin() + 4);
    std::copy(text.begin(), text.end(), chunk.begin() + 8);
    putBig(chunk, 8 + text.size(), 0x12345678u);
    // 33 is the end of the header chunk: 8 bytes of signature plus 12 + 13 for the chunk itself.
    // The header has to stay first in the file.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// Brings a surface of whatever pixel format to R, G, B, A bytes without padding, so that two
// decoders can be compared even if their surfaces differ in format or pitch. The caller still owns
// s.
Bytes rgbaOf(SDL_Surface* s)
{
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Bytes out;
    for (int y = 0; y < c->h; ++y) {
        // Rows are found by pitch, which may be larger than the width times four; copying the
        // whole block at once could take padding along.
        const auto* row = static_cast<const unsigned char*>(c->pixels) + y * c->pitch;
        out.insert(out.end(), row, row + c->w * 4);
    }
    SDL_FreeSurface(c);
    return out;
}

struct LayoutCase {
    const char* name;
    png_uint_32 format;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PngLayouts : public testing::TestWithParam<LayoutCase> {};

// The damage function takes a good file by value and returns the spoilt one; reason is a piece of
// text that the reported problem must contain, not the whole message.
struct DamageCase {
    const char* name;
    Bytes (*damage)(Bytes);
    const char* reason;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPng : public testing::TestWithParam<DamageCase> {};

}  // namespace

TEST_P(PngLayouts, DecodeAsSdlImageDoes)
{
    // A width of 7 is no multiple of the four-colour cycle, so the pattern shifts from row to row
    // (the second starts with the fourth colour) and rows that are mixed up or skewed cannot match
    // by chance.
    const Bytes png = makePng(GetParam().format, 7, 5);
    ASSERT_FALSE(png.empty());
    std::string problem;
    SDL_Surface* ours = decodePng(png, &problem, nullptr);
    ASSERT_NE(ours, nullptr) << problem;
    // The stream reads straight from png without copying it, so png has to outlive the call; the
    // final 1 lets SDL_image close the stream.
    SDL_Surface* theirs = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    ASSERT_NE(theirs, nullptr) << IMG_GetError();
    EXPECT_EQ(ours->w, 7);
    EXPECT_EQ(ours->h, 5);
    EXPECT_EQ(rgbaOf(ours), rgbaOf(theirs));
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngLayouts,
                         testing::Values(LayoutCase{"Rgba", PNG_FORMAT_RGBA}, LayoutCase{"Rgb", PNG_FORMAT_RGB},
                                         LayoutCase{"Grey", PNG_FORMAT_GRAY}, LayoutCase{"GreyAlpha", PNG_FORMAT_GA},
                                         LayoutCase{"Palette", PNG_FORMAT_RGBA_COLORMAP},
                                         LayoutCase{"Sixteen", PNG_FORMAT_LINEAR_RGB_ALPHA}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PngDecode, KeepsThePixelsExactly)
{
    SDL_Surface* s = decodePng(makePng(PNG_FORMAT_RGBA, 4, 1), nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    // Four pixels show each value of makePng's cycle once. The first has alpha 0 but must keep its
    // 255, 64, 128: the decoder may neither clear hidden colours nor premultiply them.
    EXPECT_EQ(rgbaOf(s), (Bytes{255, 64, 128, 0, 0, 255, 128, 85, 0, 64, 255, 170, 0, 64, 128, 255}));
    SDL_FreeSurface(s);
}

TEST_P(DamagedPng, IsRefusedWithLibpngsReasonAndPrintsNothing)
{
    const DamageCase& c = GetParam();
    const Bytes png = c.damage(makePng(PNG_FORMAT_RGBA, 16, 16));
    std::string problem;
    std::vector<std::string> warnings;
    // Capture covers the decoding alone and ends before the checks, so neither building the
    // picture nor a failure message can end up in the text that must be empty.
    testing::internal::CaptureStderr();
    SDL_Surface* s = decodePng(png, &problem, &warnings);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
    if (s) SDL_FreeSurface(s);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    EXPECT_EQ(printed, "");
}

// The two size cases go through withSize, which repairs the checksum, so that the size is the only
// thing wrong; HeaderChanged alters a width byte and leaves the checksum stale. 20000 breaks the
// limit on a side, while 5000 x 5000 is refused for its 25,000,000 pixels with another message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedPng,
    testing::Values(
        DamageCase{"CutShort", [](Bytes b) { b.resize(b.size() / 2); return b; }, "cut short"},
        DamageCase{"SignatureOnly", [](Bytes b) { b.resize(8); return b; }, "cut short"},
        DamageCase{"ImageDataChanged",
                   [](Bytes b) {
                       // Chunk data starts 8 bytes after the chunk's offset, so + 10 is the first
                       // byte behind the two-byte zlib header. The checksum is wrong now as well,
                       // which is why only the "IDAT: " prefix is expected.
                       b[chunkAt(b, "IDAT") + 10] ^= 0x55;
                       return b;
                   },
                   "IDAT: "},
        DamageCase{"ImageDataChecksumWrong",
                   [](Bytes b) {
                       const std::size_t at = chunkAt(b, "IDAT");
                       // The two low bytes of the length are enough: 16 x 16 RGBA is 1024 bytes
                       // plus 16 filter bytes before compression, far below 65536. The byte
                       // flipped next is the first of the checksum, so the data itself stays
                       // intact.
                       const std::size_t len = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
                       b[at + 8 + len] ^= 0x55;
                       return b;
                   },
                   "IDAT: CRC error"},
        DamageCase{"HeaderChanged", [](Bytes b) { b[17] ^= 1; return b; }, "CRC error"},
        DamageCase{"WiderThanAnySide", [](Bytes b) { return withSize(std::move(b), 20000, 1); }, "Invalid IHDR"},
        DamageCase{"MorePixelsThanAllowed", [](Bytes b) { return withSize(std::move(b), 5000, 5000); },
                   "too large (5000 x 5000)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ImageFile, AWarningOfAPictureThatDecodesIsOneLogLineNamingIt)
{
    const std::filesystem::path dir = tempFolder();
    const std::filesystem::path file = dir / "warned.png";
    const Bytes png = withBadTextChunk(makePng(PNG_FORMAT_RGBA, 4, 4));
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    // The same file is loaded twice: quiet has to silence the report but must not keep the picture
    // from decoding.
    for (const bool quiet : {false, true}) {
        setLogQuiet(quiet);
        std::string problem;
        testing::internal::CaptureStderr();
        SDL_Surface* s = loadImageFile(file, &problem);
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_NE(s, nullptr) << problem;
        SDL_FreeSurface(s);
        if (quiet) {
            EXPECT_EQ(printed, "");
        } else {
            // Exactly one newline means that libpng's own warning did not also reach stderr next
            // to the engine's line.
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
            EXPECT_NE(printed.find("\"warned.png\""), std::string::npos) << printed;
            EXPECT_NE(printed.find("tEXt: CRC error"), std::string::npos) << printed;
        }
    }
    // The quiet setting outlives the test, so it is put back for the tests that run after it.
    setLogQuiet(false);
    std::filesystem::remove_all(dir);
}

TEST(ImageFile, OtherFormatsGoThroughSdlImageAndEmptyFilesAreRefused)
{
    const std::filesystem::path dir = tempFolder();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(src, nullptr, SDL_MapRGBA(src->format, 10, 200, 30, 255));
    ASSERT_EQ(SDL_SaveBMP(src, (dir / "plain.bmp").string().c_str()), 0);
    SDL_FreeSurface(src);
    // Opening the stream is what creates the file; nothing is written, so it has a size of zero.
    std::ofstream(dir / "empty.png").flush();

    std::string problem;
    SDL_Surface* bmp = loadImageFile(dir / "plain.bmp", &problem);
    ASSERT_NE(bmp, nullptr) << problem;
    EXPECT_EQ(rgbaOf(bmp), (Bytes{10, 200, 30, 255, 10, 200, 30, 255, 10, 200, 30, 255, 10, 200, 30, 255, 10, 200, 30,
                                  255, 10, 200, 30, 255}));
    SDL_FreeSurface(bmp);
    EXPECT_EQ(loadImageFile(dir / "empty.png", &problem), nullptr);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(loadImageFile(dir / "absent.png", &problem), nullptr);
    // The string still holds the empty file's reason, so an exact match also shows that a new
    // failure replaces the old text rather than adding to it.
    EXPECT_EQ(problem, "cannot be read");
    std::filesystem::remove_all(dir);
}

TEST(ImageFile, ATiffFileGoesThroughTheEnginesOwnReaderWithItsCodecs)
{
    // The same reader as embedded images: the same codecs on every build,
    // the same refusal naming the one that is not read.
    const std::filesystem::path dir = tempFolder();
    // Decodes a base64 text fixture and writes the bytes under the given name in the temporary
    // folder, so that the loader meets an ordinary binary file on disk.
    const auto fromFixture = [&](const char* fixture, const char* name) {
        std::ifstream in(std::string(QUIZZARO_TEST_DIR "/engine/data/particles/") + fixture, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const Bytes bytes = decodeBase64(text, &error);
        EXPECT_FALSE(bytes.empty()) << fixture << ": " << error;
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    fromFixture("codec-tiff-lzw.b64", "spark.tif");
    fromFixture("refused-tiff-jpeg.b64", "photo.tiff");

    std::string problem;
    SDL_Surface* s = loadImageFile(dir / "spark.tif", &problem);
    ASSERT_NE(s, nullptr) << problem;
    EXPECT_EQ(s->w, 16);
    EXPECT_EQ(s->h, 4);
    const Bytes rgba = rgbaOf(s);
    // The last four bytes are the bottom right pixel, which comes out right only if decompression
    // ran to the end of the picture.
    EXPECT_EQ(Bytes(rgba.end() - 4, rgba.end()), (Bytes{10, 20, 250, 255}));
    SDL_FreeSurface(s);
    EXPECT_EQ(loadImageFile(dir / "photo.tiff", &problem), nullptr);
    EXPECT_NE(problem.find("compressed with JPEG (7)"), std::string::npos) << problem;
    std::filesystem::remove_all(dir);
}

// An uncompressed 8-bit grey TIFF of w x h pixels, all `grey`, with `data`
// bytes of pixels (fewer than w x h: a header that claims more than it holds).
Bytes greyTiff(std::uint32_t w, std::uint32_t h, unsigned char grey, std::uint32_t data)
{
    // Each pair is a tag number and its field type, 4 for a 32-bit LONG and 3 for a 16-bit SHORT.
    // Tags must rise in number, as TIFF requires, and values below runs in parallel: the two lists
    // have to change together, along with the count of nine.
    const std::uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                     {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    // The pixels form a single strip: it starts at 8, right after the file header, holds all h
    // rows and claims only the bytes really present.
    const std::uint32_t values[] = {w, h, 8, 1, 1, 8, 1, h, data};
    Bytes b = {'I', 'I', 42, 0};
    // Appends the low bytes of v, lowest first, matching the "II" byte order mark at the start of
    // the file.
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // With 12000 bytes of pixels the directory lands at 12008. TIFF wants it on an even offset, so
    // data should be even.
    put(8 + data, 4);  // the directory follows the pixels
    b.insert(b.end(), data, grey);
    put(9, 2);
    for (std::size_t i = 0; i < 9; ++i) {
        put(tags[i][0], 2);
        put(tags[i][1], 2);
        put(1, 4);
        put(values[i], 4);  // a SHORT sits in the low bytes of the field
    }
    // A next-directory offset of zero marks this directory as the last.
    put(0, 4);
    return b;
}

TEST(ImageFile, ATiffFileIsBoundedAsAPngFileIs)
{
    // Wider than an embedded image may be, but no more pixels than a PNG
    // file may have: read. More pixels than that: refused from the header.
    const std::filesystem::path dir = tempFolder();
    // The first two cases hold all their pixels (6000 x 2 = 12000, 2 x 9000 = 18000). 5000 x 4000
    // keeps both sides under 16384 but makes 20,000,000 pixels; 20000 x 1 has few pixels but one
    // side too long. Each limit is thus met by itself.
    const struct {
        std::uint32_t w, h, data;
        const char* refusal;  // null: read
    } cases[] = {
        {6000, 2, 12000, nullptr},
        {2, 9000, 18000, nullptr},
        {5000, 4000, 64, "5000 x 4000 pixels, more than 16777216 in all"},
        {20000, 1, 64, "20000 x 1 pixels, more than 16384 x 16384"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
        const Bytes bytes = greyTiff(c.w, c.h, 77, c.data);
        // Every case reuses one file name; opening for output empties the file first, so a short
        // case keeps no tail of a longer one before it.
        std::ofstream(dir / "wide.tif", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string problem;
        SDL_Surface* s = loadImageFile(dir / "wide.tif", &problem);
        if (c.refusal == nullptr) {
            ASSERT_NE(s, nullptr) << what << ": " << problem;
            EXPECT_EQ(s->w, static_cast<int>(c.w)) << what;
            EXPECT_EQ(s->h, static_cast<int>(c.h)) << what;
            // Grey has no alpha of its own, so the last pixel's alpha must come out opaque, and
            // the first red byte must be the grey value unchanged.
            EXPECT_EQ(rgbaOf(s).back(), 255) << what;
            EXPECT_EQ(rgbaOf(s).front(), 77) << what;
            SDL_FreeSurface(s);
        } else {
            EXPECT_EQ(s, nullptr) << what;
            EXPECT_NE(problem.find(c.refusal), std::string::npos) << what << ": " << problem;
        }
    }
    std::filesystem::remove_all(dir);
}

// The decoder fuzz target's PNG seeds are real files of every layout
// (palette with transparency, grey, 16-bit, interlaced): each decodes as
// SDL_image decodes it.
TEST(PngDecode, EverySeedOfTheFuzzTargetDecodesAsSdlImageDoes)
{
    const std::filesystem::path seeds = std::filesystem::path(QUIZZARO_TEST_DIR) / "fuzz" / "corpus" / "png_decode";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(seeds)) {
        if (e.path().extension() != ".png") continue;  // the others are damaged on purpose
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string problem;
        SDL_Surface* ours = decodePng(png, &problem, nullptr);
        SDL_Surface* theirs = IMG_Load(e.path().string().c_str());
        ASSERT_NE(ours, nullptr) << e.path() << ": " << problem;
        ASSERT_NE(theirs, nullptr) << e.path() << ": " << IMG_GetError();
        EXPECT_EQ(rgbaOf(ours), rgbaOf(theirs)) << e.path();
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
        ++files;
    }
    // Without a minimum, a folder that lost its pictures would let the test pass with nothing
    // compared.
    EXPECT_GE(files, 5);
}

namespace {

// The same picture as makePng's RGBA, interlaced (Adam7), with libpng's own writer.
Bytes makeInterlacedPng(int w, int h)
{
    // The pixels come back through decodePng and go to the writer as they lie in the surface, so
    // this relies on the decoder giving four bytes per pixel in R, G, B, A order.
    const Bytes plain = makePng(PNG_FORMAT_RGBA, w, h);
    SDL_Surface* s = decodePng(plain, nullptr, nullptr);
    if (s == nullptr) return {};
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            // libpng delivers the file in pieces, so each one is appended to the vector that was
            // registered as the I/O pointer.
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(s->pixels) + y * s->pitch;
    // libpng keeps these row pointers and does not copy the pixels, so both rows and the surface
    // must live until png_write_png returns. That call picks the pixels of each interlace pass out
    // of the full rows by itself.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    SDL_FreeSurface(s);
    return out;
}

// Makes a fresh copy in a buffer that the result owns, so one picture can feed several PngRows. At
// least one byte is allocated, which gives an empty picture a real pointer too.
FileBytes fileOf(const Bytes& png)
{
    FileBytes f;
    f.size = png.size();
    f.data.reset(new unsigned char[std::max<std::size_t>(f.size, 1)]);
    std::copy(png.begin(), png.end(), f.data.get());
    return f;
}

}  // namespace

// A picture decoded a band of rows at a time (a page spreading its launch
// over frames) is the picture decoded whole, for every layout and band.
TEST(PngRows, BandByBandGiveThePictureDecodedWhole)
{
    const std::pair<const char*, Bytes> pictures[] = {
        {"rgba", makePng(PNG_FORMAT_RGBA, 9, 7)},       {"rgb", makePng(PNG_FORMAT_RGB, 9, 7)},
        {"palette", makePng(PNG_FORMAT_RGBA_COLORMAP, 9, 7)}, {"sixteen", makePng(PNG_FORMAT_LINEAR_RGB_ALPHA, 9, 7)},
        {"interlaced", makeInterlacedPng(9, 7)},
    };
    for (const auto& [name, png] : pictures) {
        ASSERT_FALSE(png.empty()) << name;
        SDL_Surface* whole = decodePng(png, nullptr, nullptr);
        ASSERT_NE(whole, nullptr) << name;
        // The bands cover single rows, one that divides neither dimension evenly, one that fits
        // the width of 9 but not the height of 7, and one larger than the picture.
        for (const int band : {1, 2, 3, 100}) {
            SCOPED_TRACE(std::string(name) + ", bands of " + std::to_string(band));
            PngRows rows(fileOf(png));
            // Counting starts at 1 because the call that returns false ends the loop uncounted,
            // yet it does work as well.
            int calls = 1;
            while (rows.decode(band)) ++calls;
            EXPECT_EQ(rows.rowsDone(), rows.rowsInAll());
            // The rows divided by the band, rounded up: for 7 rows, bands of 2 need (7 + 1) / 2 =
            // 4 calls and bands of 100 need one. decode must therefore return false on the very
            // call that finishes the picture, not on an extra one after it.
            EXPECT_EQ(calls, static_cast<int>((rows.rowsInAll() + band - 1) / band));
            // The surface taken belongs to the caller, which frees it here for each band.
            SDL_Surface* banded = rows.take();
            ASSERT_NE(banded, nullptr);
            EXPECT_EQ(rgbaOf(banded), rgbaOf(whole));
            SDL_FreeSurface(banded);
        }
        SDL_FreeSurface(whole);
    }
}

TEST(PngRows, ADamagedPictureGivesNothingAndPrintsNothing)
{
    Bytes png = makePng(PNG_FORMAT_RGBA, 16, 16);
    // The cut removes the 12-byte end chunk and 18 bytes before it, so the header still reads well
    // and the damage lies at the end of the file.
    png.resize(png.size() - 30);
    testing::internal::CaptureStderr();
    PngRows rows(fileOf(png));
    // This loop also requires decode to return false once it fails; a decoder that kept asking for
    // more calls would hang the test.
    while (rows.decode(4)) {
    }
    SDL_Surface* s = rows.take();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s, nullptr);
    if (s) SDL_FreeSurface(s);
}
