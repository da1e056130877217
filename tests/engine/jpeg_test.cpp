// The engine's JPEG decoder, on files made by real encoders (cjpeg and PIL,
// tests/engine/data/jpeg/make.sh): every kind decodes to exactly what
// djpeg makes of it, whole or a band of rows at a time, and a damaged,
// oversized or refused file gives nothing but its reason, printing nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/ImageFile.h"
#include "engine/assets/codecs/Jpeg.h"
#include "tests/support/Headless.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const fs::path kData = fs::path(QUIZZARO_TEST_DIR) / "engine" / "data" / "jpeg";

// A file that can't be opened comes back as empty bytes, not as an error.
Bytes readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A binary PPM (P6) or PGM (P5) file's pixels as RGB; empty when it is neither.
Bytes rgbOfPnm(const Bytes& pnm, int* width, int* height)
{
    std::size_t at = 0;
    // Skips blanks, then takes characters up to the next blank and leaves `at` on it. Called in
    // turn, it yields the header's magic, width, height and maximum, for example P6, 37, 23, 255.
    const auto word = [&] {
        while (at < pnm.size() && std::isspace(pnm[at])) ++at;
        std::string w;
        while (at < pnm.size() && !std::isspace(pnm[at])) w += static_cast<char>(pnm[at++]);
        return w;
    };
    const std::string magic = word();
    *width = std::stoi(word());
    *height = std::stoi(word());
    // A maximum of 255 means one byte per sample, which the copying below relies on. The call also
    // moves `at` past the maximum, so it has to come first.
    if (word() != "255" || (magic != "P5" && magic != "P6")) return {};
    // Step over exactly one: a first sample of 0x20 or 0x0A looks like a blank, and skipping
    // blanks in a loop would eat it.
    ++at;  // the one blank after the maximum
    const Bytes samples(pnm.begin() + static_cast<std::ptrdiff_t>(at), pnm.end());
    if (magic == "P6") return samples;
    Bytes rgb;
    // A grey sample v becomes the pixel v, v, v, so it can be compared with the RGB24 bytes from
    // rgbOf.
    for (unsigned char v : samples) rgb.insert(rgb.end(), {v, v, v});
    return rgb;
}

// The surface's pixels as tightly packed RGB. The caller keeps ownership of `s`; the converted
// copy is freed here.
Bytes rgbOf(SDL_Surface* s)
{
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    Bytes out;
    for (int y = 0; y < c->h; ++y) {
        // Rows start `pitch` bytes apart, which may be more than w * 3 (111 bytes for 37 pixels),
        // so each row is copied without its padding.
        const auto* row = static_cast<const unsigned char*>(c->pixels) + y * c->pitch;
        out.insert(out.end(), row, row + c->w * 3);
    }
    SDL_FreeSurface(c);
    return out;
}

FileBytes fileOf(const Bytes& b)
{
    FileBytes f;
    f.size = b.size();
    // At least one byte is allocated, so empty input still has a buffer, while `size` stays 0.
    f.data.reset(new unsigned char[std::max<std::size_t>(f.size, 1)]);
    std::copy(b.begin(), b.end(), f.data.get());
    return f;
}

void writeFile(const fs::path& p, const Bytes& b)
{
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the caller loads the file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Offset of the first marker 0xFF `code` (its 0xFF byte), or 0.
std::size_t markerAt(const Bytes& b, unsigned char code)
{
    // Starts past the two bytes of the opening marker, so a found offset is at least 2 and can't
    // be mistaken for the 0 that means none. It compares bytes and doesn't walk segments.
    for (std::size_t i = 2; i + 1 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == code) return i;
    }
    return 0;
}

// The frame header's size changed (the height and width follow its
// length and precision).
Bytes withSize(Bytes b, unsigned w, unsigned h)
{
    // Needs a baseline frame header (0xC0). The coded picture stays as it was; only the size
    // claimed for it changes.
    const std::size_t sof = markerAt(b, 0xC0);
    // Both sizes are stored high byte first: a width of 20000 is 0x4E20, written as 0x4E then
    // 0x20.
    b[sof + 5] = static_cast<unsigned char>(h >> 8);
    b[sof + 6] = static_cast<unsigned char>(h);
    b[sof + 7] = static_cast<unsigned char>(w >> 8);
    b[sof + 8] = static_cast<unsigned char>(w);
    return b;
}

struct GoodCase {
    const char* file;  // in tests/engine/data/jpeg, beside its .ppm
};
// GoogleTest finds this by the argument's type and prints the file name for the parameter instead
// of its raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.file; }
class GoodJpeg : public testing::TestWithParam<GoodCase> {};

// `make` is a plain function pointer, so its lambdas can't capture; it runs inside the test, not
// when the cases are registered. `reason` need only be part of the reported problem.
struct RefusedCase {
    const char* name;
    Bytes (*make)();
    const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
class RefusedJpeg : public testing::TestWithParam<RefusedCase> {};

// Read afresh on each call, so a case can damage its copy without touching another's.
Bytes background() { return readFile(kData / "baseline-444.jpg"); }

}  // namespace

TEST_P(GoodJpeg, DecodesAsDjpegDoesWholeAndInBands)
{
    const std::string name = GetParam().file;
    const Bytes jpeg = readFile(kData / (name + ".jpg"));
    int w = 0, h = 0;
    const Bytes expected = rgbOfPnm(readFile(kData / (name + ".ppm")), &w, &h);
    ASSERT_FALSE(expected.empty());
    // Neither 37 nor 23 is a multiple of the 8-pixel JPEG block, so every picture has partly used
    // blocks at its right and bottom edges.
    ASSERT_EQ(w, 37);

    // By its path, as the game loads a picture.
    std::string problem;
    // A capture must be ended by GetCapturedStderr before another can start.
    testing::internal::CaptureStderr();
    SDL_Surface* whole = loadImageFile(kData / (name + ".jpg"), &problem);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(whole, nullptr) << problem;
    EXPECT_EQ(whole->w, w);
    EXPECT_EQ(whole->h, h);
    EXPECT_EQ(rgbOf(whole), expected);
    SDL_FreeSurface(whole);

    const std::optional<Size> size = jpegSize(jpeg, &problem);
    ASSERT_TRUE(size) << problem;
    EXPECT_EQ(*size, Size(37, 23));

    // One row at a time, a band that doesn't divide the 23 rows, and a band taller than the
    // picture.
    for (const int band : {1, 5, 100}) {
        SCOPED_TRACE("bands of " + std::to_string(band));
        JpegRows rows(fileOf(jpeg));
        EXPECT_EQ(rows.rowsInAll(), h);
        // Starts at 1 because the call that returns false also decodes the last band. The 23 rows
        // take 23, 5 and 1 calls for bands of 1, 5 and 100.
        int calls = 1;
        while (rows.decode(band)) ++calls;
        EXPECT_EQ(calls, (h + band - 1) / band);
        SDL_Surface* banded = rows.take();
        ASSERT_NE(banded, nullptr) << rows.problem();
        EXPECT_EQ(rgbOf(banded), expected);
        SDL_FreeSurface(banded);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodJpeg,
                         testing::Values(GoodCase{"baseline-444"}, GoodCase{"baseline-420"}, GoodCase{"baseline-422"},
                                         GoodCase{"progressive"}, GoodCase{"grey"}, GoodCase{"restarts"},
                                         GoodCase{"arithmetic"}, GoodCase{"rgb-components"},
                                         GoodCase{"pil-metadata"}),
                         [](const auto& p) {
                             std::string n = p.param.file;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // baseline-444 becomes baseline_444.
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_P(RefusedJpeg, GivesItsReasonAndNothingElse)
{
    const RefusedCase& c = GetParam();
    const Bytes bytes = c.make();
    const fs::path dir = tempFolder();
    writeFile(dir / "picture.jpg", bytes);

    std::string problem;
    // This capture spans both ways of decoding and ends after the second, so output from either
    // fails the test.
    testing::internal::CaptureStderr();
    SDL_Surface* s = loadImageFile(dir / "picture.jpg", &problem);
    // EXPECT, not ASSERT: the test must run on to end the capture and remove its folder.
    EXPECT_EQ(s, nullptr);
    if (s) SDL_FreeSurface(s);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;

    // A band at a time, the damage is found too (some only at the file's end).
    if (isJpeg(bytes)) {
        JpegRows rows(fileOf(bytes));
        // False means finished or failed alike; take() and problem() tell which.
        while (rows.decode(4)) {
        }
        SDL_Surface* banded = rows.take();
        EXPECT_EQ(banded, nullptr);
        if (banded) SDL_FreeSurface(banded);
        EXPECT_NE(rows.problem().find(c.reason), std::string::npos) << rows.problem();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    fs::remove_all(dir);
}

// The two size cases meet different limits: 20000 is over the 16384 allowed for a side, while 5000
// x 5000 is within it and is refused for its 25 million pixels.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedJpeg,
    testing::Values(
        RefusedCase{"CutShort",
                    [] {
                        Bytes b = background();
                        b.resize(b.size() / 2);
                        return b;
                    },
                    "Premature end of JPEG file"},
        RefusedCase{"EndMarkerMissing",
                    [] {
                        Bytes b = background();
                        // Drops just the two-byte end marker; the picture data before it is whole.
                        b.resize(b.size() - 2);
                        return b;
                    },
                    "Premature end of JPEG file"},
        RefusedCase{"BadSegmentAfterThePicture",
                    [] {
                        Bytes b = background();
                        // A Huffman table, between the picture and its end, too short to hold one.
                        b.insert(b.end() - 2, {0xFF, 0xC4, 0x00, 0x03, 0x00});
                        return b;
                    },
                    "Bogus marker length"},
        RefusedCase{"CutInItsHeaders",
                    [] {
                        Bytes b = background();
                        // Keeps the marker and the first of its two length bytes.
                        b.resize(markerAt(b, 0xC4) + 3);
                        return b;
                    },
                    "Premature end of JPEG file"},
        RefusedCase{"PictureDataChanged",
                    [] {
                        Bytes b = background();
                        // Two marker bytes plus a 12-byte header, the length for a scan of three
                        // components.
                        const std::size_t from = markerAt(b, 0xDA) + 14;  // after the scan's header
                        const std::size_t at = from + (b.size() - 2 - from) / 2;
                        // 0xFF 0x00 is how scan data spells a plain 0xFF, but 0xFF 0xFF leads into
                        // a marker, which has no place in mid-picture.
                        b[at] = 0xFF;
                        b[at + 1] = 0x00;
                        b[at + 2] = 0xFF;
                        b[at + 3] = 0xFF;
                        return b;
                    },
                    "Corrupt JPEG data"},
        RefusedCase{"HuffmanTableChanged",
                    [] {
                        Bytes b = background();
                        // Its code counts (after length and class) claim more codes than there are.
                        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(markerAt(b, 0xC4) + 5), 16, 0xFF);
                        return b;
                    },
                    "Bogus Huffman table definition"},
        RefusedCase{"WiderThanAnySide", [] { return withSize(background(), 20000, 23); },
                    "the image is 20000 x 23 pixels, more than 16384 x 16384"},
        RefusedCase{"MorePixelsThanAllowed", [] { return withSize(background(), 5000, 5000); },
                    "too large (5000 x 5000)"},
        RefusedCase{"TooManyScans", [] { return readFile(kData / "many-scans.jpg"); }, "more than 64 scans"},
        RefusedCase{"Cmyk", [] { return readFile(kData / "cmyk.jpg"); }, "a CMYK picture, which is not read"},
        RefusedCase{"AGifNamedJpg", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}; },
                    "Not a JPEG file: starts with 0x47 0x49"},
        RefusedCase{"Text", [] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }, "Not a JPEG file: starts with 0x68 0x65"},
        RefusedCase{"Empty", [] { return Bytes{}; }, "Empty input file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(JpegDecode, ASideOverTheCallersBoundIsRefusedFromTheHeader)
{
    std::string problem;
    EXPECT_EQ(decodeJpeg(background(), &problem, 20), nullptr);
    EXPECT_EQ(problem, "the image is 37 x 23 pixels, more than 20 x 20");
    // The bound is inclusive: a side of exactly 37 passes.
    SDL_Surface* s = decodeJpeg(background(), &problem, 37);
    ASSERT_NE(s, nullptr) << problem;
    SDL_FreeSurface(s);
}
