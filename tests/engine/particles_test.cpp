// The particle file reader and the emitter simulation.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleEmitter.h"

// Counts heap allocations while switched on, to prove that update() makes
// none. Replaces the global operators for the whole test binary; when the
// switch is off they behave like the default ones.
namespace {
// Switched on by UpdateDoesNotAllocate just around its update, stop and reset calls, so what the
// test setup, the emitter's construction and the test framework allocate stays out of the count.
// It is atomic because operator new can run on any thread of the test binary, before main() as
// well.
std::atomic<bool> gCountAllocations{false};
// Grows by one per request, whatever its size, and is not cleared when counting stops. The test
// therefore zeroes it before each pass and can still read it after switching off.
std::atomic<long> gAllocations{0};

// Shared by the plain, array and nothrow forms of operator new. The count is taken before the
// memory is requested, so a request that fails is counted too.
void* allocate(std::size_t n)
{
    if (gCountAllocations.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // Zero bytes become one, because malloc(0) may return null, and that would be taken for
    // exhausted memory here and thrown as bad_alloc, while operator new has to give a valid
    // pointer for size zero.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// The counterpart of allocate() for types aligned more strictly than malloc guarantees. Without
// it, such allocations would go past the counter and the test could report zero wrongly.
void* allocateAligned(std::size_t n, std::align_val_t al)
{
    if (gCountAllocations.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(al);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up.
    // For 100 bytes at alignment 64, (100 + 63) / 64 is 2 in whole numbers, which gives 128; for 0
    // bytes at 32 it gives 32.
    const std::size_t rounded = ((n ? n : 1) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

// These replacements belong together with the deletes below. Memory handed out here comes from
// malloc or aligned_alloc and must end in std::free, so leaving one form to the standard library
// could pair an allocation with the wrong release.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t al) { return allocateAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return allocateAligned(n, al); }
// The nothrow forms run the same counted path and turn its bad_alloc into null. The catch is
// required: an exception that leaves a noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try { return allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try { return allocate(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try { return allocateAligned(n, al); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try { return allocateAligned(n, al); } catch (...) { return nullptr; }
}
// std::free takes memory from both malloc and aligned_alloc, so the size and alignment that some
// overloads receive can be ignored. A null pointer is fine as well, since free does nothing with
// it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
// The language calls the nothrow deletes itself when a constructor throws inside a new
// (std::nothrow) expression; ordinary delete expressions use the forms above.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine {
namespace {

// One step at 60 frames a second. The value has no exact binary form, so sums of it drift a
// little; run() therefore counts whole frames and does not add up time until a limit is reached.
constexpr double kFrame = 1.0 / 60.0;

std::string plist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "\n</dict>\n</plist>\n";
}

// The entry a config cannot do without: the rejection cases show that a file lacking maxParticles
// is refused, while a file lacking a texture is accepted. The value 10 also feeds the default
// emission rate checked below.
const std::string kMax = "<key>maxParticles</key><integer>10</integer>";
const std::string kTexture = "<key>textureFileName</key><string>spark.png</string>";

// Advances the emitter by whole frames, the nearest number to the time asked for: 0.55 s becomes
// 33 frames and 0.3 s becomes 18. A time under half a frame, zero included, makes no call to
// update() at all.
void run(ParticleEmitter& e, double seconds)
{
    // Rounding matters here. A quotient that should be 60 can come out slightly below it, and
    // cutting off the fraction would lose a frame and shift the ages and positions the tests
    // expect.
    const auto frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.update(kFrame);
}

// ---------------------------------------------------------------- reader

TEST(ParticleConfig, RealisticFileHasAllItsValues)
{
    std::string error;
    const auto cfg = loadParticleConfig(QUIZZARO_TEST_DIR "/engine/data/particles/sparkle.plist", &error);
    // An ASSERT, not an EXPECT, because the lines below dereference the result; it ends the test
    // with the reader's message when the file was refused.
    ASSERT_TRUE(cfg) << error;

    EXPECT_EQ(cfg->maxParticles, 180);
    EXPECT_EQ(cfg->textureFile, "sparkle.png");
    EXPECT_EQ(cfg->emitterType, 0);
    EXPECT_FALSE(cfg->radial);
    // Both factors stay readable as the file's raw numbers next to the mode derived from them, so
    // the pair 770 and 1 is checked together with the Additive it maps to.
    EXPECT_EQ(cfg->blendFuncSource, 770);
    EXPECT_EQ(cfg->blendFuncDestination, 1);
    EXPECT_EQ(cfg->blend, ParticleBlend::Additive);

    const struct {
        // A pointer to member lets one loop compare a long list of float fields. The name is the
        // key as spelled in the file, such as gravityx with a small x, and is printed when a value
        // differs.
        float ParticleConfig::*member;
        float value;
        const char* name;
    } expected[] = {
        {&ParticleConfig::duration, -1, "duration"},
        {&ParticleConfig::emissionRate, 150, "emissionRate"},
        {&ParticleConfig::particleLifespan, 1.2f, "particleLifespan"},
        {&ParticleConfig::particleLifespanVariance, 0.3f, "particleLifespanVariance"},
        {&ParticleConfig::angle, 90, "angle"},
        {&ParticleConfig::angleVariance, 35.5f, "angleVariance"},
        {&ParticleConfig::speed, 250, "speed"},
        {&ParticleConfig::speedVariance, 60, "speedVariance"},
        {&ParticleConfig::gravityX, 12.5f, "gravityx"},
        {&ParticleConfig::gravityY, -250, "gravityy"},
        {&ParticleConfig::radialAcceleration, -20, "radialAcceleration"},
        {&ParticleConfig::radialAccelVariance, 4, "radialAccelVariance"},
        {&ParticleConfig::tangentialAcceleration, 7, "tangentialAcceleration"},
        {&ParticleConfig::tangentialAccelVariance, 3, "tangentialAccelVariance"},
        {&ParticleConfig::sourcePositionX, 160.25f, "sourcePositionx"},
        {&ParticleConfig::sourcePositionY, 240, "sourcePositiony"},
        {&ParticleConfig::sourcePositionVarianceX, 40, "sourcePositionVariancex"},
        {&ParticleConfig::sourcePositionVarianceY, 6, "sourcePositionVariancey"},
        {&ParticleConfig::startParticleSize, 32, "startParticleSize"},
        {&ParticleConfig::startParticleSizeVariance, 12, "startParticleSizeVariance"},
        {&ParticleConfig::finishParticleSize, 8, "finishParticleSize"},
        {&ParticleConfig::finishParticleSizeVariance, 2, "finishParticleSizeVariance"},
        {&ParticleConfig::rotationStart, 0, "rotationStart"},
        {&ParticleConfig::rotationStartVariance, 20, "rotationStartVariance"},
        {&ParticleConfig::rotationEnd, 360, "rotationEnd"},
        {&ParticleConfig::rotationEndVariance, 30, "rotationEndVariance"},
        {&ParticleConfig::startColorRed, 1, "startColorRed"},
        {&ParticleConfig::startColorGreen, 0.8f, "startColorGreen"},
        {&ParticleConfig::startColorBlue, 0.3f, "startColorBlue"},
        {&ParticleConfig::startColorAlpha, 0.9f, "startColorAlpha"},
        {&ParticleConfig::startColorVarianceRed, 0, "startColorVarianceRed"},
        {&ParticleConfig::startColorVarianceGreen, 0.1f, "startColorVarianceGreen"},
        {&ParticleConfig::startColorVarianceBlue, 0.2f, "startColorVarianceBlue"},
        {&ParticleConfig::startColorVarianceAlpha, 0.1f, "startColorVarianceAlpha"},
        {&ParticleConfig::finishColorRed, 1, "finishColorRed"},
        {&ParticleConfig::finishColorGreen, 0.5f, "finishColorGreen"},
        {&ParticleConfig::finishColorBlue, 0.25f, "finishColorBlue"},
        {&ParticleConfig::finishColorAlpha, 0, "finishColorAlpha"},
        {&ParticleConfig::finishColorVarianceRed, 0.2f, "finishColorVarianceRed"},
        {&ParticleConfig::finishColorVarianceGreen, 0.15f, "finishColorVarianceGreen"},
        {&ParticleConfig::finishColorVarianceBlue, 0.1f, "finishColorVarianceBlue"},
        {&ParticleConfig::finishColorVarianceAlpha, 0.05f, "finishColorVarianceAlpha"},
        {&ParticleConfig::maxRadius, 100, "maxRadius"},
        {&ParticleConfig::maxRadiusVariance, 10, "maxRadiusVariance"},
        {&ParticleConfig::minRadius, 5, "minRadius"},
        {&ParticleConfig::minRadiusVariance, 1, "minRadiusVariance"},
        {&ParticleConfig::rotatePerSecond, 45, "rotatePerSecond"},
        {&ParticleConfig::rotatePerSecondVariance, 15, "rotatePerSecondVariance"},
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, which absorbs the difference between
    // decimal text such as 1.2 parsed by the reader and the float literal in the table.
    for (const auto& e : expected) EXPECT_FLOAT_EQ((*cfg).*e.member, e.value) << e.name;
}

// The life is given although it is optional, because the default emission rate is worked out from
// it: enough new particles per second to keep the pool full.
TEST(ParticleConfig, MissingOptionalKeysTakeDefaults)
{
    std::string error;
    const auto cfg = parseParticleConfig(plist(kMax + kTexture + "<key>particleLifespan</key><real>2</real>"), &error);
    ASSERT_TRUE(cfg) << error;
    EXPECT_FLOAT_EQ(cfg->emissionRate, 5);  // 10 particles over a 2 s life
    EXPECT_LT(cfg->duration, 0);            // emits for ever
    EXPECT_FLOAT_EQ(cfg->startParticleSize, 0);
    EXPECT_FLOAT_EQ(cfg->speed, 0);
    // With start and finish colours all 1 and no variance, a file without colour keys draws its
    // image untinted and opaque from birth to death.
    for (float c : {cfg->startColorRed, cfg->startColorGreen, cfg->startColorBlue, cfg->startColorAlpha,
                    cfg->finishColorRed, cfg->finishColorGreen, cfg->finishColorBlue, cfg->finishColorAlpha})
        EXPECT_FLOAT_EQ(c, 1);
    EXPECT_FLOAT_EQ(cfg->startColorVarianceRed, 0);
    EXPECT_FALSE(cfg->radial);
    EXPECT_EQ(cfg->blend, ParticleBlend::Normal);
}

// Besides the pairs with a mode of their own, the last case holds factors the reader accepts but
// maps to Normal. That differs from an unknown factor such as 12345, which makes the whole file
// fail further down.
TEST(ParticleConfig, BlendFactorsAndEmitterTypeMap)
{
    const struct {
        const char* source;
        const char* destination;
        const char* type;
        ParticleBlend blend;
        bool radial;
    } cases[] = {
        {"770", "771", "0", ParticleBlend::Normal, false},
        {"770", "1", "1", ParticleBlend::Additive, true},
        {"1", "1", "0", ParticleBlend::Additive, false},
        {"1", "771", "1.0", ParticleBlend::Premultiplied, true},
        {"774", "775", "0", ParticleBlend::Normal, false},
    };
    for (const auto& c : cases) {
        std::string error;
        // The source goes in as <integer>, the destination and the type as <real>, and one type is
        // spelled 1.0. Whole-number settings must therefore be read from either element and from a
        // decimal spelling.
        const auto cfg = parseParticleConfig(plist(kMax + kTexture + "<key>blendFuncSource</key><integer>" + c.source +
                                                   "</integer><key>blendFuncDestination</key><real>" + c.destination +
                                                   "</real><key>emitterType</key><real>" + c.type + "</real>"),
                                             &error);
        ASSERT_TRUE(cfg) << error;
        EXPECT_EQ(cfg->blend, c.blend) << c.source << "," << c.destination;
        EXPECT_EQ(cfg->radial, c.radial) << c.type;
        EXPECT_EQ(cfg->emitterType, c.radial ? 1 : 0);
    }
}

// Covers exponents in both cases, a leading plus, a missing digit before the point and blanks or
// line breaks around the number. Speed serves as the carrier because it has a wide range and
// allows negative values.
TEST(ParticleConfig, NumbersInEverySpellingEditorsWrite)
{
    const struct {
        const char* element;
        float value;
    } cases[] = {
        {"<real>1.5</real>", 1.5f},      {"<integer>42</integer>", 42},   {"<real>2.5e1</real>", 25},
        {"<real>-4E-1</real>", -0.4f},   {"<real> \n 7 \t</real>", 7},    {"<real>+3</real>", 3},
        {"<real>.25</real>", 0.25f},     {"<integer>-0</integer>", 0},
    };
    for (const auto& c : cases) {
        std::string error;
        // Speed is 0 when its key is absent, so the -0 case shows acceptance more than the value
        // itself. Negative and positive zero count as equal in the comparison.
        const auto cfg = parseParticleConfig(plist(kMax + kTexture + "<key>speed</key>" + c.element), &error);
        ASSERT_TRUE(cfg) << c.element << ": " << error;
        EXPECT_FLOAT_EQ(cfg->speed, c.value) << c.element;
    }
}

TEST(ParticleConfig, MalformedFilesAreRejectedWithTheirProblem)
{
    // The starting point for the truncated case. Half of its length ends inside the dict, with
    // elements still open, so the XML parser and not a later check has to notice the damage.
    const std::string good = plist(kMax + kTexture);
    const struct {
        const char* what;
        // A std::string, because one case contains a NUL that would end a plain C string. Its
        // explicit length 29 is made of 20 characters before the NUL, the NUL itself and 8 for
        // </plist>; the binary case gives its length of 11 in the same way.
        std::string xml;
        // Fragments that must all occur in the message, usually the quoted key and the kind of
        // problem. Checking pieces leaves the rest of the wording free to change while the message
        // still has to lead an artist to the faulty entry.
        std::vector<std::string> mentions;
    } cases[] = {
        {"empty", "", {"not XML"}},
        {"not XML", "maxParticles = 10", {"not XML"}},
        {"truncated", good.substr(0, good.size() / 2), {"not XML", "line"}},
        {"mismatched tags", "<plist><dict>\n<key>angle</real></dict></plist>", {"not XML", "line 2"}},
        {"NUL byte", std::string("<plist><dict></dict>\0</plist>", 29), {"NUL"}},
        {"no plist", "<dict>" + kMax + kTexture + "</dict>", {"<plist>"}},
        {"no dict", "<plist version=\"1.0\"><array/></plist>", {"<dict>"}},
        {"empty plist", "<plist version=\"1.0\"></plist>", {"<dict>"}},
        {"key without value at the end", plist(kMax + kTexture + "<key>speed</key>"), {"'speed'", "no value"}},
        {"key followed by key", plist(kMax + kTexture + "<key>speed</key><key>angle</key><real>1</real>"),
         {"'speed'", "no value"}},
        {"value without key", plist("<real>1</real>" + kMax + kTexture), {"<real>", "<key>"}},
        {"string for a number", plist(kMax + kTexture + "<key>speed</key><string>fast</string>"),
         {"'speed'", "<string>"}},
        {"boolean for a number", plist(kMax + kTexture + "<key>angle</key><true/>"), {"'angle'", "<true>"}},
        {"not a number", plist(kMax + kTexture + "<key>speed</key><real>12abc</real>"), {"'speed'", "not a number"}},
        {"empty number", plist(kMax + kTexture + "<key>speed</key><real></real>"), {"'speed'", "empty"}},
        {"NaN", plist(kMax + kTexture + "<key>gravityy</key><real>nan</real>"), {"'gravityy'", "finite"}},
        {"infinity", plist(kMax + kTexture + "<key>gravityx</key><real>-inf</real>"), {"'gravityx'", "finite"}},
        {"overflow", plist(kMax + kTexture + "<key>angle</key><real>1e400</real>"), {"'angle'", "range"}},
        {"maxParticles 0", plist(kTexture + "<key>maxParticles</key><integer>0</integer>"), {"'maxParticles'"}},
        {"maxParticles 1e9", plist(kTexture + "<key>maxParticles</key><real>1e9</real>"), {"'maxParticles'"}},
        {"maxParticles negative", plist(kTexture + "<key>maxParticles</key><integer>-5</integer>"),
         {"'maxParticles'"}},
        {"maxParticles missing", plist(kTexture), {"'maxParticles'", "missing"}},
        {"absurd speed", plist(kMax + kTexture + "<key>speed</key><real>2e6</real>"), {"'speed'"}},
        {"absurd size", plist(kMax + kTexture + "<key>startParticleSize</key><real>1e7</real>"),
         {"'startParticleSize'"}},
        {"absurd rate", plist(kMax + kTexture + "<key>emissionRate</key><real>1e6</real>"), {"'emissionRate'"}},
        {"negative rate", plist(kMax + kTexture + "<key>emissionRate</key><real>-1</real>"), {"'emissionRate'"}},
        {"colour above 1", plist(kMax + kTexture + "<key>startColorRed</key><real>1.5</real>"), {"'startColorRed'"}},
        {"unknown emitter type", plist(kMax + kTexture + "<key>emitterType</key><integer>2</integer>"),
         {"'emitterType'"}},
        {"unknown blend factor", plist(kMax + kTexture + "<key>blendFuncSource</key><integer>12345</integer>"),
         {"'blendFuncSource'"}},
        {"texture up a folder", plist(kMax + "<key>textureFileName</key><string>../x.png</string>"),
         {"'textureFileName'", "../x.png"}},
        {"texture absolute path", plist(kMax + "<key>textureFileName</key><string>/etc/x</string>"),
         {"'textureFileName'", "path"}},
        {"texture in a folder", plist(kMax + "<key>textureFileName</key><string>img\\x.png</string>"),
         {"'textureFileName'", "path"}},
        {"texture is the folder up", plist(kMax + "<key>textureFileName</key><string>..</string>"),
         {"'textureFileName'", "'..' part"}},
        {"texture ends up a folder", plist(kMax + "<key>textureFileName</key><string>a/..</string>"),
         {"'textureFileName'", "'..' part"}},
        {"texture blank inside the name", plist(kMax + "<key>textureFileName</key><string>a/\n x.png</string>"),
         {"'textureFileName'", "control character"}},
        {"texture in an empty folder", plist(kMax + "<key>textureFileName</key><string>a//x.png</string>"),
         {"'textureFileName'", "a//x.png", "empty or '.' folder part"}},
        {"texture in the dot folder", plist(kMax + "<key>textureFileName</key><string>./x.png</string>"),
         {"'textureFileName'", "'.'"}},
        {"texture is a folder", plist(kMax + "<key>textureFileName</key><string>particles/</string>"),
         {"'textureFileName'", "folder part"}},
        {"texture on a drive", plist(kMax + "<key>textureFileName</key><string>C:x.png</string>"),
         {"'textureFileName'", "path"}},
        {"texture in a folder up", plist(kMax + "<key>textureFileName</key><string>a/../../x.png</string>"),
         {"'textureFileName'", "'..'"}},
        {"colour a step too far", plist(kMax + kTexture + "<key>finishColorAlpha</key><real>1.001</real>"),
         {"'finishColorAlpha'", "1.001 is not between 0 and 1"}},
        {"colour below 0", plist(kMax + kTexture + "<key>startColorBlue</key><real>-0.01</real>"),
         {"'startColorBlue'", "-0.01"}},
        {"image data twice", plist(kMax + "<key>textureImageData</key><string>AAAA</string>\n"
                                          "<key>textureImageData</key><string>AAAA</string>"),
         {"'textureImageData' (line 6)", "twice"}},
        {"image data not text", plist(kMax + "<key>textureImageData</key><integer>3</integer>"),
         {"'textureImageData'", "<integer>"}},
        {"image data with elements inside", plist(kMax + "<key>textureImageData</key><data><x/></data>"),
         {"'textureImageData'", "<x>"}},
        {"binary property list", std::string("bplist00\xd1\x01\x02", 11), {"binary property list", "XML"}},
        {"texture not a string", plist(kMax + "<key>textureFileName</key><integer>3</integer>"),
         {"'textureFileName'", "<string>"}},
        {"key twice", plist(kMax + kTexture + "<key>angle</key><real>1</real><key>angle</key><real>2</real>"),
         {"'angle'", "twice"}},
    };
    for (const auto& c : cases) {
        std::string error;
        // The error text is fresh for each case, so a fragment cannot be found in a message left
        // over from the case before.
        EXPECT_FALSE(parseParticleConfig(c.xml, &error)) << c.what;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << c.what << ": \"" << error << "\" lacks " << m;
        // Without a place for the message it is still refused, quietly.
        EXPECT_FALSE(parseParticleConfig(c.xml)) << c.what;
    }
}

// The accepting side of limits tested above. A colour of 1.000001 is clamped to 1 while 1.001 is
// refused, and dots inside a name such as spark..png pass while a path part that is exactly two
// dots does not.
TEST(ParticleConfig, WhatTheEditorsWriteIsAccepted)
{
    // Colours a rounding step outside 0..1 are clamped; names may go into
    // folders inside the asset folder; the image may be embedded instead of
    // named, or be absent (the placeholder shows then).
    const struct {
        const char* what;
        std::string entries;
        // Null for the cases about names and images, where no number is of interest; value is
        // ignored then.
        float ParticleConfig::*member;
        float value;
        // The name after the reader has trimmed the blanks and line breaks around it. Blanks
        // inside are kept, as in "my spark.png", and a name of blanks alone comes out empty.
        const char* texture;
        bool embedded;
    } cases[] = {
        {"just above 1", kTexture + "<key>startColorRed</key><real>1.0000001192092896</real>",
         &ParticleConfig::startColorRed, 1, "spark.png", false},
        {"just below 0", kTexture + "<key>finishColorBlue</key><real>-2.9802322e-08</real>",
         &ParticleConfig::finishColorBlue, 0, "spark.png", false},
        {"variance just above 1", kTexture + "<key>startColorVarianceAlpha</key><real>1.000001</real>",
         &ParticleConfig::startColorVarianceAlpha, 1, "spark.png", false},
        {"inside 0..1 untouched", kTexture + "<key>startColorGreen</key><real>0.99999</real>",
         &ParticleConfig::startColorGreen, 0.99999f, "spark.png", false},
        {"a folder", "<key>textureFileName</key><string>particles/spark.png</string>", nullptr, 0,
         "particles/spark.png", false},
        {"two folders", "<key>textureFileName</key><string>a/b/c.png</string>", nullptr, 0, "a/b/c.png", false},
        {"a name on its own line", "<key>textureFileName</key><string>\n\t\tspark.png\n\t</string>", nullptr, 0,
         "spark.png", false},
        {"blanks around a name in a folder", "<key>textureFileName</key><string> \r\n particles/my spark.png \r\n</string>",
         nullptr, 0, "particles/my spark.png", false},
        {"dots inside a name", "<key>textureFileName</key><string>spark..png</string>", nullptr, 0, "spark..png",
         false},
        {"dots inside a folder name", "<key>textureFileName</key><string>a..b/...png</string>", nullptr, 0,
         "a..b/...png", false},
        {"only blanks is no name", "<key>textureFileName</key><string>\n  \n</string>", nullptr, 0, "", false},
        {"embedded, empty name",
         "<key>textureFileName</key><string></string><key>textureImageData</key><string>\n  H4sI\n</string>",
         nullptr, 0, "", true},
        {"embedded as <data>, no name", "<key>textureImageData</key><data>H4sI</data>", nullptr, 0, "", true},
        {"named and embedded", kTexture + "<key>textureImageData</key><string>H4sI</string>", nullptr, 0,
         "spark.png", true},
        {"blank image data is none", kTexture + "<key>textureImageData</key><string> \n </string>", nullptr, 0,
         "spark.png", false},
        {"neither", "", nullptr, 0, "", false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto cfg = parseParticleConfig(plist(kMax + c.entries), &error);
        ASSERT_TRUE(cfg) << c.what << ": " << error;
        // Applying a null pointer to member is undefined, so the number is compared just for the
        // cases that name a field.
        if (c.member) {
            EXPECT_FLOAT_EQ((*cfg).*c.member, c.value) << c.what;
        }
        EXPECT_EQ(cfg->textureFile, c.texture) << c.what;
        // Image data of nothing but blanks counts as absent and leaves this null, so a caller can
        // test the pointer alone to learn whether there is something to decode.
        EXPECT_EQ(cfg->textureImageData != nullptr, c.embedded) << c.what;
        // The line is kept for messages about data that turns out to be undecodable later, when
        // the XML is no longer at hand; the render tests expect it in such a report.
        if (c.embedded) {
            EXPECT_GT(cfg->textureImageDataLine, 0) << c.what;
        }
    }
}

// The second path is an existing folder. On some systems a folder can be opened like a file and
// fails on the first read, so this reaches a different failure from the missing file; here the
// refusal counts, not the wording.
TEST(ParticleConfig, UnreadableFileNamesTheFile)
{
    std::string error;
    EXPECT_FALSE(loadParticleConfig(QUIZZARO_TEST_DIR "/engine/data/particles/absent.plist", &error));
    EXPECT_NE(error.find("absent.plist"), std::string::npos) << error;
    EXPECT_FALSE(loadParticleConfig(QUIZZARO_TEST_DIR "/engine/data/particles", &error));
}

// ---------------------------------------------------------------- simulation

// A plain white emitter: particles sit still, live 100 s, no variance.
ParticleConfig still(float rate, int maxParticles = 1000, float duration = -1, float lifespan = 100)
{
    // Starts from the struct's own defaults, so speed, accelerations and variances do not disturb
    // a test unless it sets them. The texture name is never loaded by these tests.
    ParticleConfig c;
    c.maxParticles = maxParticles;
    c.emissionRate = rate;
    c.duration = duration;
    // The default of 100 s outlasts the runs that use it, so no particle dies and the number alive
    // equals the number emitted.
    c.particleLifespan = lifespan;
    c.textureFile = "spark.png";
    return c;
}

// Expected counts are rate times emitting time, limited by the pool: 30 per second for 0.25 s is
// 7.5, written as 7. The tolerance of one particle covers such fractions and the question whether
// a boundary frame still emits.
TEST(ParticleEmitter, EmitsAtTheRateUpToThePoolAndTheDuration)
{
    const struct {
        float rate;
        int maxParticles;
        float duration;
        double seconds;
        double expected;
    } cases[] = {
        {10, 1000, -1, 2, 20},    // steady rate
        {7.5f, 1000, -1, 2, 15},  // fractions carry over between frames
        {0.5f, 1000, -1, 5, 2},   // less than one per frame still comes out
        {100, 50, -1, 2, 50},     // capped by the pool
        {30, 1000, 1, 1, 30},     // the whole duration emits
        {30, 1000, 1, 3, 30},     // and nothing after it
        {30, 1000, 0.5f, 0.25, 7},
    };
    for (const auto& c : cases) {
        ParticleEmitter e(still(c.rate, c.maxParticles, c.duration));
        run(e, c.seconds);
        EXPECT_NEAR(static_cast<double>(e.particles().size()), c.expected, 1.0)
            << "rate " << c.rate << " max " << c.maxParticles << " duration " << c.duration << " after "
            << c.seconds << " s";
        // The pool limit has no tolerance, unlike the count above: one particle too many would be
        // a broken bound and not a rounding matter.
        EXPECT_LE(e.particles().size(), static_cast<std::size_t>(c.maxParticles));
    }
}

// Active means still emitting, finished means also empty. The checks fall at 0.5 s (emitting),
// 1.05 s (emission over, particles left), 1.35 s (not more than before) and about 1.83 s, past the
// latest possible death at 1 + 0.75 = 1.75 s.
TEST(ParticleEmitter, FinishesWhenTheLastParticleOfTheDurationDies)
{
    ParticleConfig c = still(40, 1000, 1.0f, 0.5f);
    c.particleLifespanVariance = 0.25f;  // lives 0.25 .. 0.75 s
    ParticleEmitter e(c);

    run(e, 0.5);
    EXPECT_TRUE(e.isActive());
    EXPECT_FALSE(e.isFinished());
    run(e, 0.55);
    EXPECT_FALSE(e.isActive());
    EXPECT_FALSE(e.isFinished());
    const std::size_t afterDuration = e.particles().size();
    EXPECT_GT(afterDuration, 0u);
    run(e, 0.3);
    EXPECT_LE(e.particles().size(), afterDuration);  // no new ones
    run(e, 0.75 - 0.3 + 2 * kFrame);                  // duration + longest life, and a frame's slack
    EXPECT_TRUE(e.particles().empty());
    EXPECT_TRUE(e.isFinished());
}

// At 20 per second and a life of 0.5 s the number alive settles at 10. After stop(), 33 frames
// pass, three more than a life of 30 frames, so the last particle is gone.
TEST(ParticleEmitter, StopEndsEmissionAndResetStartsAgain)
{
    ParticleEmitter e(still(20, 1000, -1, 0.5f));
    run(e, 1);
    const std::size_t live = e.particles().size();
    EXPECT_NEAR(static_cast<double>(live), 10, 1);
    e.stop();
    EXPECT_FALSE(e.isActive());
    run(e, 0.55);
    EXPECT_TRUE(e.isFinished());

    e.reset();
    EXPECT_TRUE(e.isActive());
    EXPECT_TRUE(e.particles().empty());
    run(e, 1);
    // Exactly equal, with no tolerance: reset() has to clear the emission time and the carried
    // fraction as well as the particles, or the second run could be one particle off.
    EXPECT_EQ(e.particles().size(), live);
}

TEST(ParticleEmitter, ParticlesLeaveAlongTheirAngle)
{
    // 90 degrees is up, y pointing up.
    const struct {
        float angle;
        Vec2 direction;
    } cases[] = {{0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}}, {45, {0.70710678f, 0.70710678f}}};
    for (const auto& c : cases) {
        // At 1000 per second, 16 particles are due in the first frame but the pool holds one, so
        // the test has a single particle born in the first update. The later position is speed
        // times time, 100 x 0.5 = 50 units along the angle.
        ParticleConfig cfg = still(1000, 1);
        cfg.angle = c.angle;
        cfg.speed = 100;
        ParticleEmitter e(cfg);
        e.update(kFrame);  // born at the origin
        ASSERT_EQ(e.particles().size(), 1u);
        EXPECT_FLOAT_EQ(e.particles()[0].pos.x, 0);
        run(e, 0.5);
        const Particle& p = e.particles()[0];
        EXPECT_NEAR(p.pos.x, 50 * c.direction.x, 0.01) << c.angle;
        EXPECT_NEAR(p.pos.y, 50 * c.direction.y, 0.01) << c.angle;
    }
}

TEST(ParticleEmitter, GravityPullsDownMoreAndMore)
{
    ParticleConfig cfg = still(1000, 1);
    cfg.gravityY = -100;
    ParticleEmitter e(cfg);
    e.update(kFrame);
    float lastY = 0, lastDrop = 0;
    for (int second = 1; second <= 3; ++second) {
        run(e, 1);
        const Particle& p = e.particles()[0];
        EXPECT_FLOAT_EQ(p.pos.x, 0);
        EXPECT_LT(p.pos.y, lastY);
        EXPECT_GT(lastY - p.pos.y, lastDrop);  // it speeds up
        // Adding speed and position frame by frame gives slightly more than the exact curve: 50.83
        // instead of 50 after one second. That excess grows in proportion to time, and so does the
        // tolerance.
        EXPECT_NEAR(p.pos.y, -50.0 * second * second, 2.5 * second);  // about g t^2 / 2
        lastDrop = lastY - p.pos.y;
        lastY = p.pos.y;
    }
}

TEST(ParticleEmitter, RadialAndTangentialAccelerationActFromTheOrigin)
{
    const struct {
        float radial, tangential;
        int outward;  // sign of the change of distance from the origin
        int turn;     // sign of the turn about the origin (+: counter-clockwise)
    } cases[] = {{100, 0, +1, 0}, {-100, 0, -1, 0}, {0, 100, 0, +1}, {0, -100, 0, -1}};
    for (const auto& c : cases) {
        ParticleConfig cfg = still(1000, 1);
        cfg.sourcePositionVarianceX = 40;  // born on the x axis, off the origin
        cfg.radialAcceleration = c.radial;
        cfg.tangentialAcceleration = c.tangential;
        ParticleEmitter e(cfg, 3);
        e.update(kFrame);
        const Vec2 born = e.particles()[0].pos;
        // Near the origin the two effects could not be told apart. A sideways shift of about 0.5
        // at distance 2 lengthens the distance by roughly 0.06, still under the 0.1 that counts as
        // growth below; closer in it would pass that limit.
        ASSERT_GT(std::fabs(born.x), 2.0f);
        run(e, 0.1);
        const Vec2 now = e.particles()[0].pos;
        const float grown = std::hypot(now.x, now.y) - std::hypot(born.x, born.y);
        const float turned = born.x * now.y - born.y * now.x;  // cross product
        // Changes within 0.1 of zero count as none, so rounding and the small side effect of the
        // other direction do not produce a sign. The intended movement, 100 x 0.1 x 0.1 / 2 = 0.5
        // units, is well clear of it.
        const int grownSign = grown > 0.1f ? 1 : grown < -0.1f ? -1 : 0;
        const int turnSign = turned > 0.1f ? 1 : turned < -0.1f ? -1 : 0;
        EXPECT_EQ(grownSign, c.outward) << c.radial << "," << c.tangential << ": " << grown;
        EXPECT_EQ(turnSign, c.turn) << c.radial << "," << c.tangential << ": " << turned;
    }
}

TEST(ParticleEmitter, RadialModeCirclesFromMaxToMinRadius)
{
    ParticleConfig cfg = still(1000, 1, -1, 2);
    cfg.radial = true;
    cfg.emitterType = 1;
    cfg.maxRadius = 100;
    cfg.minRadius = 20;
    cfg.rotatePerSecond = 90;
    // Speed and gravity are set high on purpose: if radial mode used either, the particle would be
    // hundreds of units away from its circle after one second.
    cfg.speed = 500;  // ignored in this mode
    cfg.gravityY = -500;
    ParticleEmitter e(cfg);
    e.update(kFrame);
    EXPECT_NEAR(e.particles()[0].pos.x, 100, 0.01);
    EXPECT_NEAR(e.particles()[0].pos.y, 0, 0.01);
    run(e, 1);  // half the life: radius 60, a quarter turn
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(p.pos.x, 0, 0.05);
    EXPECT_NEAR(p.pos.y, 60, 0.05);
}

TEST(ParticleEmitter, SizeRotationAndColourGoFromStartToFinish)
{
    ParticleConfig cfg = still(1000, 1, -1, 1);
    cfg.startParticleSize = 10;
    cfg.finishParticleSize = 30;
    cfg.rotationStart = 0;
    cfg.rotationEnd = 90;
    cfg.startColorRed = 1, cfg.startColorGreen = 0, cfg.startColorBlue = 0, cfg.startColorAlpha = 1;
    cfg.finishColorRed = 0, cfg.finishColorGreen = 0, cfg.finishColorBlue = 1, cfg.finishColorAlpha = 0;
    ParticleEmitter e(cfg);

    // The values follow from a straight line over a life of 1 s: at 0.95 the size is 10 + 20 x
    // 0.95 = 29 and the rotation 85.5. The stages stop short of 1 because the particle dies there
    // and a newborn one would take its place.
    const struct {
        double after;  // seconds since the particle's birth
        float size, rotation, r, b, a;
    } stages[] = {{0, 10, 0, 1, 0, 1}, {0.5, 20, 45, 0.5f, 0.5f, 0.5f}, {0.95, 29, 85.5f, 0.05f, 0.95f, 0.05f}};
    e.update(kFrame);
    double age = 0;
    for (const auto& s : stages) {
        // Runs just the time since the previous stage, as the emitter keeps its age. The first
        // stage adds no frame and so shows the particle in the state it was born in.
        run(e, s.after - age);
        age = s.after;
        ASSERT_EQ(e.particles().size(), 1u);
        const Particle& p = e.particles()[0];
        EXPECT_NEAR(p.size, s.size, 0.05) << s.after;
        EXPECT_NEAR(p.rotation, s.rotation, 0.2) << s.after;
        EXPECT_NEAR(p.r, s.r, 0.01) << s.after;
        EXPECT_NEAR(p.g, 0, 0.01) << s.after;
        EXPECT_NEAR(p.b, s.b, 0.01) << s.after;
        EXPECT_NEAR(p.a, s.a, 0.01) << s.after;
    }

    // Finish size -1 keeps the start size all life long.
    cfg.finishParticleSize = -1;
    ParticleEmitter same(cfg);
    same.update(kFrame);
    run(same, 0.9);
    EXPECT_FLOAT_EQ(same.particles()[0].size, 10);
}

// Randomness in life, direction, speed, size, red, alpha and start position, so that two runs
// drawing different random numbers end in visibly different particles.
ParticleConfig varied()
{
    ParticleConfig cfg = still(120, 200, -1, 1);
    cfg.particleLifespanVariance = 0.5f;
    cfg.angleVariance = 180;
    cfg.speed = 100, cfg.speedVariance = 50;
    cfg.gravityY = -30;
    cfg.startParticleSize = 20, cfg.startParticleSizeVariance = 10;
    cfg.startColorVarianceRed = 0.5f, cfg.startColorVarianceAlpha = 0.5f;
    cfg.sourcePositionVarianceX = 30;
    return cfg;
}

// Flattened to plain floats so that two emitters can be compared with one ==, exactly and in pool
// order. Green and blue are left out because varied() gives them no variance.
std::vector<float> snapshot(const ParticleEmitter& e)
{
    std::vector<float> out;
    for (const Particle& p : e.particles()) out.insert(out.end(), {p.pos.x, p.pos.y, p.size, p.rotation, p.r, p.a});
    return out;
}

// Equal seeds must agree to the last bit, and a different seed must differ, which shows that the
// seed is really used. The check for particles comes first because two empty snapshots would be
// equal too.
TEST(ParticleEmitter, SeedMakesRunsRepeat)
{
    ParticleEmitter a(varied(), 7), b(varied(), 7), c(varied(), 8);
    run(a, 2);
    run(b, 2);
    run(c, 2);
    ASSERT_FALSE(a.particles().empty());
    EXPECT_EQ(snapshot(a), snapshot(b));
    EXPECT_NE(snapshot(a), snapshot(c));

    const std::vector<float> first = snapshot(a);
    // reset() has to put the random generator back to its seed; if it merely cleared the
    // particles, the second run would continue the sequence and differ.
    a.reset();
    run(a, 2);
    EXPECT_EQ(snapshot(a), first);
}

// The first number after srand(1234) is noted, then the seed is set again and the emitter runs. If
// the emitter drew from rand() or reseeded it, the next number would normally be another one.
TEST(ParticleEmitter, LeavesTheProcessWideGeneratorAlone)
{
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    ParticleEmitter e(varied(), 5);
    run(e, 1);
    EXPECT_EQ(std::rand(), expected);
}

TEST(ParticleEmitter, UpdateDoesNotAllocate)
{
    for (bool radial : {false, true}) {
        ParticleConfig cfg = varied();
        cfg.radial = radial;
        cfg.maxRadius = 50;
        cfg.rotatePerSecond = 30;
        ParticleEmitter e(cfg, 11);
        // Comes after the emitter is built, since setting up the pool may allocate. Zeroing before
        // switching on gives each of the two modes its own count.
        gAllocations = 0;
        gCountAllocations = true;
        for (int i = 0; i < 300; ++i) e.update(kFrame);  // fills the pool, kills, refills
        e.stop();
        // Two seconds without emission, longer than the longest life of 1.5 s, so the pool drains
        // completely before reset() fills it again.
        for (int i = 0; i < 120; ++i) e.update(kFrame);
        e.reset();
        for (int i = 0; i < 60; ++i) e.update(kFrame);
        // Has to be off before the checks, because building a failure message allocates. The check
        // for particles afterwards makes sure that the loops did real work.
        gCountAllocations = false;
        EXPECT_EQ(gAllocations.load(), 0) << (radial ? "radial" : "gravity");
        EXPECT_FALSE(e.particles().empty());
    }
}

TEST(ParticleEmitter, OddStepsAndConfigsStayBounded)
{
    // Steps the caller should not send, and a hand-made config the reader
    // would refuse, neither crash nor grow the pool.
    ParticleConfig cfg = varied();
    cfg.emissionRate = 1e9f;
    ParticleEmitter e(cfg);
    // One emitter takes all the steps in turn, so a NaN or infinity let in by an early one would
    // still show at the end. The last step is an ordinary frame, to see that the emitter goes on
    // working.
    for (double dt : {-1.0, 0.0, std::nan(""), 1e300, kFrame}) e.update(dt);
    EXPECT_LE(e.particles().size(), 200u);
    for (const Particle& p : e.particles()) {
        EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
        // These comparisons are false for NaN, so they catch a broken alpha as well as one out of
        // range.
        EXPECT_GE(p.a, 0.0f);
        EXPECT_LE(p.a, 1.0f);
    }

    // A pool of -4 must count as empty; converted straight to an unsigned size it would be
    // enormous.
    ParticleConfig negative = still(10, -4);
    ParticleEmitter none(negative);
    run(none, 1);
    EXPECT_TRUE(none.particles().empty());
}

}  // namespace
}  // namespace engine
