// Images embedded in particle files: base64, inflating, PNG and TIFF
// decoding, the caps, and each refusal with its reason. The fixtures are
// written by tests/engine/data/particles/make-fixtures.py.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/ColourBleed.h"
#include "engine/assets/EmbeddedImage.h"

namespace engine {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QUIZZARO_TEST_DIR "/engine/data/particles/") + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << name;
    return s.str();
}

struct Argb {
    unsigned a, r, g, b;
};
Argb split(std::uint32_t p) { return {p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff}; }

TEST(EmbeddedImage, EachFormatAndPackingGivesItsPixels)
{
    const struct {
        const char* file;
        int w, h;
        Argb first;  // every pixel of these solid pictures
    } cases[] = {
        {"green-png-gzip.b64", 8, 8, {255, 0, 255, 0}},              // gzip, line breaks and tabs inside
        {"blue-tiff-gzip.b64", 8, 8, {255, 0, 0, 255}},              // gzip TIFF, little-endian
        {"yellow-png-zlib.b64", 8, 8, {255, 255, 255, 0}},           // zlib
        {"cyan-tiff-bigendian-plain.b64", 8, 8, {255, 0, 255, 255}},  // not compressed, big-endian
    };
    for (const auto& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeEmbeddedImage(fixture(c.file), {}, image, &error)) << c.file << ": " << error;
        EXPECT_EQ(image.width, c.w) << c.file;
        EXPECT_EQ(image.height, c.h) << c.file;
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.w * c.h)) << c.file;
        for (std::uint32_t p : image.pixels) {
            const Argb got = split(p);
            EXPECT_EQ(got.a, c.first.a) << c.file;
            EXPECT_EQ(got.r, c.first.r) << c.file;
            EXPECT_EQ(got.g, c.first.g) << c.file;
            EXPECT_EQ(got.b, c.first.b) << c.file;
        }
    }
}

TEST(EmbeddedImage, TranslucentPixelsComeOutStraightFromEveryFormat)
{
    // Rows 0-1: (200, 100, 50) at alpha 128; rows 2-3 opaque (10, 20, 250).
    // A TIFF's associated alpha is stored premultiplied; one rounding step
    // may be lost in undoing that.
    for (const char* file :
         {"translucent-png.b64", "translucent-tiff-associated.b64", "translucent-tiff-unassociated.b64"}) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeEmbeddedImage(fixture(file), {}, image, &error)) << file << ": " << error;
        ASSERT_EQ(image.pixels.size(), 16u) << file;
        const Argb soft = split(image.pixels[0]), solid = split(image.pixels[12]);
        EXPECT_EQ(soft.a, 128u) << file;
        EXPECT_NEAR(soft.r, 200, 1) << file;
        EXPECT_NEAR(soft.g, 100, 1) << file;
        EXPECT_NEAR(soft.b, 50, 1) << file;
        EXPECT_EQ(solid.a, 255u) << file;
        EXPECT_EQ(solid.r, 10u) << file;
        EXPECT_EQ(solid.g, 20u) << file;
        EXPECT_EQ(solid.b, 250u) << file;
    }
}

// Rows 0-1 of these 16 x 4 pictures are `soft`, rows 2-3 `solid`; a TIFF's
// premultiplied or 16-bit samples may lose one rounding step.
void expectRows(const char* file, Argb soft, Argb solid)
{
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeEmbeddedImage(fixture(file), {}, image, &error)) << file << ": " << error;
    ASSERT_EQ(image.width, 16) << file;
    ASSERT_EQ(image.height, 4) << file;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; x += 5) {
            const Argb got = split(image.pixels[static_cast<std::size_t>(y * 16 + x)]);
            const Argb& want = y < 2 ? soft : solid;
            EXPECT_EQ(got.a, want.a) << file << " at " << x << "," << y;
            EXPECT_NEAR(got.r, want.r, 1) << file << " at " << x << "," << y;
            EXPECT_NEAR(got.g, want.g, 1) << file << " at " << x << "," << y;
            EXPECT_NEAR(got.b, want.b, 1) << file << " at " << x << "," << y;
        }
    }
}

TEST(EmbeddedImage, EveryTiffCodecAndLayoutThatIsReadGivesTheSamePixels)
{
    // One picture rewritten by libtiff: LZW (also with its predictor),
    // deflate under both its tags, PackBits, tiles of 16 x 16 (uncompressed
    // and deflated), samples in planes, and 16 bits a sample.
    for (const char* file : {"codec-tiff-lzw.b64", "codec-tiff-lzw-predictor.b64", "codec-tiff-deflate.b64",
                             "codec-tiff-deflate-old-tag.b64", "codec-tiff-packbits.b64", "codec-tiff-tiled.b64",
                             "codec-tiff-tiled-deflate.b64", "codec-tiff-planes.b64", "rgba16-tiff.b64"})
        expectRows(file, {128, 200, 100, 50}, {255, 10, 20, 250});
}

TEST(EmbeddedImage, GreyTiffsComeOutStraightWithTheirAlpha)
{
    // Grey 200 at alpha 128 over opaque grey 60, however it is stored.
    for (const char* file : {"grey8-straight-tiff.b64", "grey8-associated-tiff.b64", "grey16-straight-tiff.b64",
                             "grey16-associated-tiff.b64", "grey8-white-straight-tiff.b64", "grey16-tiled-tiff.b64",
                             "grey8-tiled-planes-tiff.b64", "grey16-bigendian-tiff.b64"})
        expectRows(file, {128, 200, 200, 200}, {255, 60, 60, 60});
    expectRows("grey16-opaque-tiff.b64", {255, 200, 200, 200}, {255, 60, 60, 60});
    expectRows("palette-tiff.b64", {255, 200, 100, 50}, {255, 10, 20, 250});
}

TEST(EmbeddedImage, GreyTiffsAreTurnedUprightAsTheirOrientationSaysAsRgbOnesAre)
{
    // 4 x 3 samples, each pixel its own grey and alpha, stored under each
    // orientation. Those that swap rows and columns (5 to 8) are read as
    // the RGB reader reads them: mirrored as their first four, not turned.
    const struct {
        const char* file;
        bool mirrored, upsideDown;
    } cases[] = {
        {"oriented-1-grey-tiff.b64", false, false}, {"oriented-1-rgb-tiff.b64", false, false},
        {"oriented-2-grey-tiff.b64", true, false},  {"oriented-2-rgb-tiff.b64", true, false},
        {"oriented-3-grey-tiff.b64", true, true},   {"oriented-3-rgb-tiff.b64", true, true},
        {"oriented-4-grey-tiff.b64", false, true},  {"oriented-4-rgb-tiff.b64", false, true},
        {"oriented-5-grey-tiff.b64", false, false}, {"oriented-5-rgb-tiff.b64", false, false},
        {"oriented-6-grey-tiff.b64", true, false},  {"oriented-6-rgb-tiff.b64", true, false},
        {"oriented-7-grey-tiff.b64", true, true},   {"oriented-7-rgb-tiff.b64", true, true},
        {"oriented-8-grey-tiff.b64", false, true},  {"oriented-8-rgb-tiff.b64", false, true},
        {"oriented-3-grey8-tiled-planes-tiff.b64", true, true}, {"oriented-3-grey16-tiff.b64", true, true},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeEmbeddedImage(fixture(c.file), {}, image, &error)) << c.file << ": " << error;
        ASSERT_EQ(image.width, 4) << c.file;
        ASSERT_EQ(image.height, 3) << c.file;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int stored = (c.upsideDown ? 2 - y : y) * 4 + (c.mirrored ? 3 - x : x);
                const Argb got = split(image.pixels[static_cast<std::size_t>(y * 4 + x)]);
                EXPECT_EQ(got.a, 255u - 8u * static_cast<unsigned>(stored)) << c.file << " at " << x << "," << y;
                // Straight alpha goes through the RGB reader premultiplied.
                EXPECT_NEAR(got.r, 10 + 20 * stored, 1) << c.file << " at " << x << "," << y;
                EXPECT_EQ(got.g, got.r) << c.file;
                EXPECT_EQ(got.b, got.r) << c.file;
            }
        }
    }
}

TEST(EmbeddedImage, TilesCutByTheEdgeAreRead)
{
    // 40 x 24 in tiles of 16 x 16, uncompressed: white every third column.
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeEmbeddedImage(fixture("tiled-tiff-40x24.b64"), {}, image, &error)) << error;
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 24);
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += image.pixels[static_cast<std::size_t>(y * 40 + x)] != (x % 3 == 0 ? 0xffffffffu : 0xff0080ffu);
    EXPECT_EQ(wrong, 0);
}

TEST(EmbeddedImage, OtherTiffCodecsAndColourKindsAreRefusedNamingThem)
{
    // Refused from the tags alone, before any decoder sees the data, with
    // the same words on every build (the browser's libtiff has none of
    // these codecs).
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"refused-tiff-jpeg.b64", "compressed with JPEG (7), which is not read"},
        {"refused-tiff-lzma.b64", "compressed with LZMA (34925)"},
        {"refused-tiff-zstd.b64", "compressed with ZSTD (50000)"},
        {"refused-tiff-webp.b64", "compressed with WebP (50001)"},
        {"refused-tiff-thunderscan.b64", "compressed with ThunderScan (32809)"},
        {"refused-tiff-unknown-codec.b64", "compressed with an unknown method (12345)"},
        {"refused-tiff-cmyk.b64", "colour is separated (CMYK) (photometric 5), which is not read"},
        {"refused-tiff-lab.b64", "colour is L*a*b* (photometric 8)"},
        {"refused-tiff-grey4.b64", "samples of 4 bits, which are not read"},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeEmbeddedImage(fixture(c.file), {}, image, &error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": \"" << error << "\"";
        EXPECT_EQ(error.find("cannot be decoded"), std::string::npos) << c.file << ": \"" << error << "\"";
        EXPECT_TRUE(image.pixels.empty()) << c.file;
    }
}

TEST(EmbeddedImage, EveryMemberOfAGzipFileIsRead)
{
    // Two members, as "cat a.gz b.gz" writes them: the PNG is split between them.
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeEmbeddedImage(fixture("two-member-gzip.b64"), {}, image, &error)) << error;
    ASSERT_EQ(image.pixels.size(), 64u);
    EXPECT_EQ(image.pixels[63], 0xff00ff00u);
    // The cap on the inflated size counts every member.
    EXPECT_FALSE(decodeEmbeddedImage(fixture("bomb-second-member.b64"), {}, image, &error));
    EXPECT_NE(error.find("gzip data inflates to more than 8 MiB"), std::string::npos) << error;
}

TEST(EmbeddedImage, TransparentPixelsTakeTheColourOfTheirOpaqueNeighbours)
{
    constexpr std::uint32_t O = 0x00000000, W = 0xffffffff, R = 0xffff0000, H = 0x800000ff;  // H: blue at alpha 128
    const struct {
        const char* what;
        int w, h;
        std::vector<std::uint32_t> in, out;
    } cases[] = {
        {"a white dot's ring turns white, the corners beyond stay", 5, 3,
         {O, O, O, O, O,
          O, O, W, O, O,
          O, O, O, O, O},
         {O, 0x00ffffff, 0x00ffffff, 0x00ffffff, O,
          O, 0x00ffffff, W, 0x00ffffff, O,
          O, 0x00ffffff, 0x00ffffff, 0x00ffffff, O}},
        {"between two colours: their mean, weighed by alpha", 3, 1,
         {R, O, H},
         {R, 0x00aa0055, H}},
        {"a transparent pixel keeps its alpha, and nothing opaque changes", 2, 2,
         {W, R, 0x00123456, H},
         {W, R, 0x00cc6699, H}},
        {"all transparent: untouched", 2, 1, {0x00123456, O}, {0x00123456, O}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> pixels = c.in;
        bleedIntoTransparent(pixels.data(), c.w, c.h, static_cast<std::size_t>(c.w));
        EXPECT_EQ(pixels, c.out) << c.what;
    }
    // Rows farther apart than the width (a surface's pitch): the padding is not read or written.
    std::vector<std::uint32_t> padded = {O, W, 0x12345678, O, O, 0x9abcdef0};
    bleedIntoTransparent(padded.data(), 2, 2, 3);
    EXPECT_EQ(padded, (std::vector<std::uint32_t>{0x00ffffff, W, 0x12345678, 0x00ffffff, 0x00ffffff, 0x9abcdef0}));
}

TEST(EmbeddedImage, BadDataIsRefusedWithItsReason)
{
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not base64", "iVBORw0KGgo*AAAA", "'*' at character 12"},
        {"padding inside", "iVBO=w0K", "misplaced '='"},
        {"one character too many", "iVBORw0KG", "middle of a byte"},
        {"only blanks and padding", " \n==", "misplaced '='"},
        {"gzip cut short", fixture("cut-gzip.b64"), "gzip data is cut short"},
        {"gzip damaged", fixture("damaged-gzip.b64"), "gzip data is damaged"},
        {"decompression bomb", fixture("bomb.b64"), "inflates to more than 8 MiB"},
        {"neither PNG nor TIFF", fixture("not-an-image.b64"), "neither a PNG nor a TIFF"},
        {"damaged PNG", fixture("damaged-png.b64"), "PNG image cannot be decoded"},
        {"wider than 4096", fixture("too-wide-png.b64"), "4097 x 1 pixels, more than 4096 x 4096"},
        {"TIFF header only", "SUkqAAgAAAA=", "TIFF image cannot be decoded"},
        {"PNG signature only", "iVBORw0KGgo=", "PNG image cannot be decoded"},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeEmbeddedImage(c.text, {}, image, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": \"" << error << "\"";
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

TEST(EmbeddedImage, CapsAreTheCallersToSet)
{
    // The renderer lowers the side to its texture limit; a small cap on the
    // inflated size catches what the default lets through.
    const std::string green = fixture("green-png-gzip.b64");
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decodeEmbeddedImage(green, {8u << 20, 7}, image, &error));
    EXPECT_NE(error.find("8 x 8 pixels, more than 7 x 7"), std::string::npos) << error;
    EXPECT_FALSE(decodeEmbeddedImage(green, {50, 4096}, image, &error));
    EXPECT_NE(error.find("inflates to more than 50 bytes"), std::string::npos) << error;
    EXPECT_TRUE(decodeEmbeddedImage(green, {8u << 20, 8}, image, &error)) << error;
}

}  // namespace
}  // namespace engine
