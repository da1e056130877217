// Images embedded in particle files: base64, inflating, PNG and TIFF
// decoding, the caps, and each refusal with its reason. The fixtures are
// written by tests/engine/data/particles/make-fixtures.py.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
