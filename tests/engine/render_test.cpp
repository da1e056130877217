// The SDL renderer drawing real scenes into an offscreen target, checked
// pixel by pixel with solid-colour images made here: transforms down the
// tree, mirroring, the exact-fit view, opacity, text in its box, particles'
// blending, the fade cover and the placeholder of a missing image.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/assets/EmbeddedImage.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Fonts.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Headless.h"

using namespace engine;

namespace {

// Channels are ints rather than bytes so that pixel() can answer -1 for a place off the target, a
// value no real colour has, and so that three channels can be added up without wrapping.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// gtest finds this operator when a comparison fails and prints a colour as (255,0,0) instead of a
// dump of its bytes.
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kMagenta{255, 0, 255}, kWhite{255, 255, 255};

// Pixel boxes on the target, in pixels from the top left, edges included.
struct PixelBox {
    // The box starts inside out, so the first pixel ink() takes in sets all four edges through min
    // and max. A box that took in nothing keeps x1 below x0, which is what empty() tests. The
    // other getters mean nothing until empty() is false.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    [[nodiscard]] bool empty() const { return x1 < x0; }
    // Both edges belong to the box, hence the + 1: edges 259 and 308 make 50 pixels.
    [[nodiscard]] int width() const { return x1 - x0 + 1; }
    [[nodiscard]] int height() const { return y1 - y0 + 1; }
};

// Fixture holding a chain of three objects: a surface in memory, SDL's software renderer drawing
// into it, and the engine's SdlRenderer on top. A test writes its images, builds nodes under the
// scene, calls frame(), and then reads the surface's memory back through pixel(), at() or ink().
class Render : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir_ = tempFolder();
        // The temporary folder comes first, so images a test writes there are found by their bare
        // names, while fonts such as commonfont.ttf still come from the source assets behind it.
        Assets::instance().setSearchPaths({dir_, QUIZZARO_SOURCE_ASSETS});
        // This is the design size itself, so one design unit is one pixel unless a test calls
        // target() with another size.
        target(1136, 640);
    }
    void TearDown() override
    {
        // The SDL objects go before the base class tears down, the reverse of the order in
        // SetUp().
        release();
        EngineTest::TearDown();
    }

    void release()
    {
        // Taken down in reverse order of creation: the SdlRenderer works through renderer_, and
        // renderer_ draws into surface_. The pointers are cleared afterwards because release()
        // runs again, from target() and from TearDown(), and must find nothing left to free.
        ctx_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        surface_ = nullptr;
    }

    // A fresh offscreen target of w x h pixels with its own renderer.
    void target(int w, int h)
    {
        // A test may call this in mid-run to change size. Whatever the old SdlRenderer had cached
        // goes with it, and so do the old pixels: what is still needed from them must be copied
        // out first. The image files in dir_ stay.
        release();
        // The format has 32 bits a pixel and no alpha. pixel() relies on this when it reads the
        // memory as Uint32.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface_, nullptr);
        // The software renderer draws straight into the surface's memory, so results can be read
        // from there without SDL_RenderReadPixels.
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        ctx_ = std::make_unique<SdlRenderer>(renderer_);
    }

    // Writes a w x h PNG whose colour at (x, y) (from its top left) is fill(x, y).
    void image(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& fill)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgb c = fill(x, y);
                // Rows lie pitch bytes apart, which may be more than 4 * w, so the row is found in
                // bytes first and only then indexed as 32-bit pixels. Alpha is 255 throughout:
                // images made here are opaque.
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b), 255);
            }
        }
        // The name may hold a folder, as in "package/late.png", but that folder has to exist
        // already.
        ASSERT_EQ(IMG_SavePNG(s, (dir_ + "/" + name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    void solid(const std::string& name, int w, int h, Rgb c)
    {
        image(name, w, h, [c](int, int) { return c; });
    }
    // Top-left red, top-right green, bottom-left blue, bottom-right yellow.
    void quadrants(const std::string& name, int w, int h)
    {
        // Rows count downwards from the top, so y < h / 2 is the upper half. For 80 x 40 the
        // colours meet at x 40 and y 20. Four different colours tell a turn from a mirroring,
        // which a symmetrical image could not.
        image(name, w, h, [w, h](int x, int y) {
            if (y < h / 2) return x < w / 2 ? kRed : kGreen;
            return x < w / 2 ? kBlue : kYellow;
        });
    }

    void frame()
    {
        ctx_->drawFrame(Director::instance());
        // SDL may hold drawing commands back in a batch. Without the flush the surface could still
        // show the frame before.
        SDL_RenderFlush(renderer_);
    }

    [[nodiscard]] Rgb pixel(int x, int y) const
    {
        // A place off the target gives a colour equal to none of the constants, so a misplaced
        // probe fails its comparison instead of reading outside the surface. It also stays below
        // the thresholds used with ink().
        if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1};
        const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch)[x];
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(p, surface_->format, &r, &g, &b);
        return {r, g, b};
    }
    // The pixel under a design point (origin bottom left).
    [[nodiscard]] Rgb at(Vec2 design) const
    {
        // The factors are worked out from the surface rather than asked of the renderer, so a
        // wrong scale there cannot hide itself here. On the 568 x 1280 target they are 0.5 and 2.
        const float sx = static_cast<float>(surface_->w) / 1136.0f, sy = static_cast<float>(surface_->h) / 640.0f;
        // Design y points up and rows run down, hence 640 - y: on the 1:1 target (310, 120) is
        // column 310, row 520. floor sends a point just left of the target to column -1, where a
        // plain cast would pull it in to column 0.
        return pixel(static_cast<int>(std::floor(design.x * sx)), static_cast<int>(std::floor((640.0f - design.y) * sy)));
    }
    // Where any channel is above `threshold`.
    [[nodiscard]] PixelBox ink(int threshold = 40) const
    {
        // Scans the whole target and assumes a black background. The default threshold passes over
        // the faint edges of antialiased text. Tests that must catch even slight spill pass 10
        // instead. With nothing above the threshold the result is an empty() box.
        PixelBox b;
        for (int y = 0; y < surface_->h; ++y) {
            for (int x = 0; x < surface_->w; ++x) {
                const Rgb c = pixel(x, y);
                if (std::max({c.r, c.g, c.b}) > threshold) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
            }
        }
        return b;
    }
    // A node's content rectangle on the target, in pixels (1:1 design).
    [[nodiscard]] static PixelBox onScreen(const Node& n)
    {
        // The rectangle is taken through the node's whole chain of transforms and then turned
        // upside down into rows. The far edges lose 1 because a PixelBox includes its edges:
        // 418..718 across and 280..360 up become columns 418..717 and rows 280..359. The 640 ties
        // this to the 1136 x 640 target.
        const Rect r = n.nodeToWorldTransform().applyToRect(Rect(0, 0, n.getContentSize().width, n.getContentSize().height));
        return PixelBox{static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(640 - r.maxY())),
                        static_cast<int>(std::lround(r.maxX())) - 1, static_cast<int>(std::lround(640 - r.minY())) - 1};
    }

    // The test's own folder: images and particle files are written here, and it is on the search
    // path from SetUp() on.
    std::string dir_;
    // The surface and the renderer are owned here as raw pointers and freed only in release().
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> ctx_;
};

// ---------------------------------------------------------------------------
// Geometry

TEST_F(Render, AChildOfARotatedParentLandsWhereWorkedOutByHand)
{
    // The expected places are worked out by hand, not taken from the engine's transform, so this
    // test anchors the parameterised one below, which trusts nodeToWorldTransform().
    quadrants("q.png", 80, 40);
    Node* parent = Node::create();
    parent->setPosition(300, 200);
    parent->setRotation(90);  // clockwise: the parent's up points right, its right points down
    scene->addChild(parent);
    Sprite* child = Sprite::create("q.png");
    child->setPosition(100, 0);  // lands at (300, 100), turned with the parent
    parent->addChild(child);
    frame();

    // The image's top half (red, green) now faces right, its left half (red,
    // blue) faces up: red is up right of the centre, yellow down left.
    EXPECT_EQ(at({310, 120}), kRed);
    // A clockwise quarter turn sends an offset (x, y) to (y, -x). The child's own (100, 0) becomes
    // (0, -100), which puts it at (300, 100). Green's centre, (20, 10) from the middle, becomes
    // (10, -20) and lands at (310, 80); blue's (-20, -10) becomes (-10, 20) and lands at (290,
    // 120).
    EXPECT_EQ(at({310, 80}), kGreen);
    EXPECT_EQ(at({290, 120}), kBlue);
    EXPECT_EQ(at({290, 80}), kYellow);
    // Turned, it is 40 wide and 80 tall around (300, 100).
    EXPECT_EQ(at({300 + 25, 100}), kBlack);
    EXPECT_EQ(at({300, 100 + 45}), kBlack);
    EXPECT_EQ(at({300, 100 - 45}), kBlack);
}

// One parent and one child, each with a turn in clockwise degrees and a scale per axis. flipX
// concerns the child's image alone, not its transform.
struct TransformCase {
    // Becomes the end of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores.
    const char* name;
    float parentRotation, parentScaleX, parentScaleY;
    float childRotation, childScaleX, childScaleY;
    bool flipX;
    Vec2 childPosition;
};

class RenderTransforms : public Render, public ::testing::WithParamInterface<TransformCase> {};

// Checks that drawing agrees with nodeToWorldTransform(): points are named in the child's own
// space, sent through that transform, and looked up on the target. A combination of turns and
// scales thus needs no expected positions of its own.
TEST_P(RenderTransforms, EveryQuadrantOfAChildShowsWhereItsWorldTransformPutsIt)
{
    const TransformCase& c = GetParam();
    quadrants("q.png", 80, 40);
    Node* parent = Node::create();
    parent->setPosition(568, 320);
    parent->setRotation(c.parentRotation);
    parent->setScale(c.parentScaleX, c.parentScaleY);
    scene->addChild(parent);
    Sprite* child = Sprite::create("q.png");
    child->setPosition(c.childPosition);
    child->setRotation(c.childRotation);
    child->setScale(c.childScaleX, c.childScaleY);
    child->setFlippedX(c.flipX);
    parent->addChild(child);
    frame();

    // Takes the child's space, with (0, 0) at the image's bottom left, to design space. In the
    // plain case the 80 x 40 image is centred on (568, 320), so local (20, 30) comes out at (548,
    // 330), in the red quadrant.
    const Affine world = child->nodeToWorldTransform();
    struct Probe {
        Vec2 local;  // node space of the child, y up
        Rgb colour;
    };
    // Quadrant centres; mirroring swaps left and right of the image.
    const Probe probes[] = {
        {{20, 30}, c.flipX ? kGreen : kRed},
        {{60, 30}, c.flipX ? kRed : kGreen},
        {{20, 10}, c.flipX ? kYellow : kBlue},
        {{60, 10}, c.flipX ? kBlue : kYellow},
        {{-30, 20}, kBlack},
        {{110, 20}, kBlack},
        {{40, -25}, kBlack},
        {{40, 65}, kBlack},
    };
    // The first four probes sit in the middle of a quadrant and the last four at least 20 units
    // outside the image, so rounding along an edge cannot change the answer.
    for (const Probe& p : probes) {
        const Vec2 w = world.apply(p.local);
        EXPECT_EQ(at(w), p.colour) << "child point (" << p.local.x << ", " << p.local.y << ") at design (" << w.x
                                   << ", " << w.y << ")";
    }
}

// Mirroring comes in two kinds here. flipX swaps the image's halves inside an unchanged transform,
// so the probe table swaps its colours. A scale of -1 is part of the transform, so the probe
// points move and the colours stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderTransforms,
    ::testing::Values(TransformCase{"plain", 0, 1, 1, 0, 1, 1, false, {0, 0}},
                      TransformCase{"mirrored", 0, 1, 1, 0, 1, 1, true, {0, 0}},
                      TransformCase{"parentTurned30", 30, 1, 1, 0, 1, 1, false, {120, 40}},
                      TransformCase{"parentScaledTwiceChildHalved", 0, 2, 2, 0, 0.5f, 0.5f, false, {60, -30}},
                      TransformCase{"parentStretchedChildTurned", 0, 2.5f, 1, 45, 1, 1, false, {20, 50}},
                      TransformCase{"negativeScaleMirrorsLikeFlip", 0, -1, 1, 0, 1, 1, false, {100, 0}},
                      TransformCase{"upsideDown", 180, 1, 1, 0, 1, 1, true, {-90, 60}},
                      TransformCase{"turnedScaledAndMirrored", -60, 1.5f, 0.75f, 20, 1.2f, 1.4f, true, {-40, 30}}),
    [](const ::testing::TestParamInfo<TransformCase>& p) { return std::string(p.param.name); });

TEST_F(Render, TheViewStretchesTheDesignWithIndependentFactors)
{
    solid("w.png", 100, 100, kWhite);
    // The image file written above survives this call, but the sprite has to be made and drawn
    // with the new renderer.
    target(568, 1280);  // half as wide, twice as tall: x factor 0.5, y factor 2
    Sprite* s = Sprite::create("w.png");
    s->setPosition(568, 320);  // design 518..618 x 270..370
    scene->addChild(s);
    frame();
    EXPECT_FLOAT_EQ(ctx_->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(ctx_->scaleY(), 2.0f);
    const PixelBox b = ink();
    // 518 * 0.5 is 259 and 618 * 0.5 is 309, whose last pixel is 308. Vertically the top edge is
    // (640 - 370) * 2 = 540 and the bottom (640 - 270) * 2 = 740, so the last row is 739.
    EXPECT_EQ(b.x0, 259);
    EXPECT_EQ(b.x1, 308);
    EXPECT_EQ(b.y0, 540);
    EXPECT_EQ(b.y1, 739);
}

TEST_F(Render, AnImageDrawnOneToOneMatchesItsFileTexelForTexel)
{
    // Every texel different, in an odd size at a whole-pixel position.
    image("grad.png", 301, 157, [](int x, int y) { return Rgb{x & 255, y & 255, (x >> 8) * 64 + (y >> 8) * 16}; });
    Sprite* s = Sprite::create("grad.png");
    // With the anchor in the corner the odd-sized image starts on a whole pixel. Placed by its
    // centre at a whole position it would lie half a pixel off in both directions, and texels and
    // pixels would not line up.
    s->setAnchorPoint({0, 0});
    s->setPosition(17, 23);
    scene->addChild(s);
    frame();
    // Mismatches are counted and checked once, as 47257 separate expectations could bury the log
    // under failures.
    int wrong = 0;
    for (int y = 0; y < 157; ++y) {
        for (int x = 0; x < 301; ++x) {
            // Red repeats after column 255, so blue tells the columns beyond apart: column 300 is
            // (44, y, 64). The height stays below 256, so the row's share of blue is 0 here.
            const Rgb want{x & 255, y & 255, (x >> 8) * 64 + (y >> 8) * 16};
            // The image's bottom edge is 23 units up, so its top row is 640 - 23 - 157 = 460.
            if (pixel(17 + x, 640 - 23 - 157 + y) != want) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Render, AFullScreenImageUpsideDownIsDrawnWhole)
{
    // Large images turned or mirrored go through the triangle path in full.
    quadrants("big.png", 1136, 640);
    Sprite* s = Sprite::create("big.png");
    s->setPosition(568, 320);
    // The half turn negates both offsets from the centre, and the flip negates x once more. What
    // remains is (x, -y), so left and right stay as in the file.
    s->setRotation(180);
    s->setFlippedX(true);
    scene->addChild(s);
    frame();
    // Turned over and mirrored back: the top and bottom halves swap.
    EXPECT_EQ(at({100, 100}), kRed);
    EXPECT_EQ(at({1036, 100}), kGreen);
    EXPECT_EQ(at({100, 540}), kBlue);
    EXPECT_EQ(at({1036, 540}), kYellow);
}

// ---------------------------------------------------------------------------
// Opacity

TEST_F(Render, OpacityIsMultipliedDownTheTree)
{
    solid("w.png", 40, 40, kWhite);
    // White on black makes the grey level the product of the three opacities: 128 of 255 on two
    // levels gives 128 * 128 / 255 = 64, on three levels 32. A zero on one level is enough to hide
    // the sprite.
    struct Case {
        int grandparent, parent, child, grey;
    };
    const Case cases[] = {
        {255, 255, 255, 255}, {255, 128, 255, 128}, {255, 128, 128, 64}, {128, 128, 128, 32}, {255, 0, 255, 0},
        {255, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // The sprites of the case before must go, or they would show through the half-transparent
        // one drawn in the same place.
        scene->removeAllChildren();
        Node* g = Node::create();
        g->setOpacity(static_cast<std::uint8_t>(c.grandparent));
        Node* p = Node::create();
        p->setOpacity(static_cast<std::uint8_t>(c.parent));
        Sprite* s = Sprite::create("w.png");
        s->setOpacity(static_cast<std::uint8_t>(c.child));
        s->setPosition(568, 320);
        scene->addChild(g);
        g->addChild(p);
        p->addChild(s);
        frame();
        const Rgb got = at({568, 320});
        // The 2 leaves room for rounding at each step of the product.
        EXPECT_NEAR(got.r, c.grey, 2) << c.grandparent << " x " << c.parent << " x " << c.child;
        EXPECT_EQ(got.r, got.g);
    }
}

// ---------------------------------------------------------------------------
// Text

std::vector<std::string> words(const std::string& text)
{
    // Splits at blanks and line breaks alike, so a text and its wrapped form give the same list as
    // long as no word was cut.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text has to be too large for its box at fontSize, which the test checks first. A case that
// already fits proves nothing about shrinking.
struct ShrinkCase {
    const char* name;
    const char* text;
    float fontSize;
    Size box;
    // Width in units on each side of the glyphs; 0 leaves the outline off.
    int outline;
    const char* font = "commonfont.ttf";
};

class RenderShrink : public Render, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(RenderShrink, ShrunkTextKeepsEveryWordAndAllItsInkInsideTheBox)
{
    const ShrinkCase& c = GetParam();
    Label* l = Label::createWithTTF(c.text, c.font, c.fontSize, c.box, TextHAlign::Center, TextVAlign::Center);
    l->setOverflow(Overflow::Shrink);
    if (c.outline > 0) l->enableOutline({255, 0, 0, 255}, c.outline);
    l->setPosition(568, 320);
    scene->addChild(l);
    frame();

    const TextLayout& layout = l->layout();
    // Guards the case itself: only a size strictly below the one asked for shows that shrinking
    // took place.
    EXPECT_LT(layout.fontSize, static_cast<int>(c.fontSize)) << "the text should not fit at its own size";
    std::string shown;
    for (const auto& line : layout.lines) shown += line + " ";
    // Catches dropped words and also words broken over two lines, since the halves would count as
    // two. That is the point of the case with a single long word, which must shrink rather than
    // break.
    EXPECT_EQ(words(shown), words(c.text)) << "a word was lost or changed";

    const PixelBox box = onScreen(*l);
    const PixelBox drawn = ink(10);
    // Needed before the edge checks: the untouched box has x0 at 1 << 30 and x1 at -1, which would
    // satisfy all four of them, and a blank frame would pass.
    ASSERT_FALSE(drawn.empty());
    EXPECT_GE(drawn.x0, box.x0);
    EXPECT_LE(drawn.x1, box.x1);
    EXPECT_GE(drawn.y0, box.y0);
    EXPECT_LE(drawn.y1, box.y1);
    // And it uses the room it has: shrunk only as far as needed.
    EXPECT_TRUE(drawn.width() > box.width() / 2 || drawn.height() > box.height() / 2)
        << "ink " << drawn.width() << "x" << drawn.height() << " in a box " << box.width() << "x" << box.height();
    // These rectangles are in the label's own space, from 0 to the box size. They are checked
    // besides the ink because a raster can reach past the box with transparent pixels that ink()
    // does not see. The 0.01 is slack for float rounding.
    for (const Rect& r : ctx_->textLineRects(*l)) {
        EXPECT_GE(r.minX(), -0.01f);
        EXPECT_LE(r.maxX(), c.box.width + 0.01f);
        EXPECT_GE(r.minY(), -0.01f);
        EXPECT_LE(r.maxY(), c.box.height + 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderShrink,
    ::testing::Values(
        ShrinkCase{"longQuestion",
                   "Which freedom fighter, known as the Grand Old Man of India, wrote about the drain of wealth?", 55,
                   {300, 80}, 0},
        ShrinkCase{"oneLongWord", "Supercalifragilisticexpialidocious", 60, {220, 70}, 0},
        ShrinkCase{"twoParagraphs", "Right answer is :\nDadabhai Naoroji of Bombay", 55, {260, 90}, 0},
        ShrinkCase{"outlined", "Loading... Loading... Loading...", 52, {200, 65}, 2},
        // Devanagari: vowel signs above and below, reph, conjuncts; a line of
        // mixed scripts; a sign whose ink rises far above the font's ascent.
        ShrinkCase{"hindiQuestion", "विश्व कप क्रिकेट में सबसे अधिक शतक किस खिलाड़ी ने बनाए हैं?", 55, {300, 80}, 0,
                   "hindifont.ttf"},
        ShrinkCase{"hindiOutlined", "श्रृंखला अर्थव्यवस्था हिन्दी कृष्ण", 44, {220, 44}, 2, "hindifont.ttf"},
        ShrinkCase{"hindiWithLatin", "A: प्रश्न 15 का DOS उत्तर", 44, {200, 44}, 2, "hindifont.ttf"},
        ShrinkCase{"hindiTallSign", "AV क꣰ कीं ट्रू", 50, {150, 50}, 1, "hindifont.ttf"}),
    [](const ::testing::TestParamInfo<ShrinkCase>& p) { return std::string(p.param.name); });

// What is drawn is what was measured: a line's raster is exactly as wide as
// the width layout and shrink-to-fit worked with, for Devanagari (shaped with
// its script), for lines of mixed scripts (each run with its own) and for
// Latin in the same font.
class RenderScripts : public Render, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderScripts, EachLineIsDrawnAsWideAsItWasMeasured)
{
    // Without box dimensions nothing wraps or shrinks, so the text stays on one line and its
    // measured width can be compared directly.
    Label* l = Label::createWithTTF(GetParam(), "hindifont.ttf", 40);
    l->enableOutline({255, 0, 0, 255}, 2);
    l->setPosition(568, 320);
    scene->addChild(l);
    frame();
    const TextLayout& layout = l->layout();
    // Asserted, not just expected, because the checks below read element 0.
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::vector<Rect> rects = ctx_->textLineRects(*l);
    ASSERT_EQ(rects.size(), 1u);
    // The outline adds its width on both sides.
    EXPECT_FLOAT_EQ(rects[0].size.width, layout.lineWidths[0] + 4) << GetParam();
    const PixelBox drawn = ink(10);
    ASSERT_FALSE(drawn.empty());
    // The ink may be narrower than the measured line, as glyphs have room at their sides, but ink
    // wider than it would mean glyphs drawn differently from how they were measured.
    EXPECT_LE(drawn.width(), static_cast<int>(layout.lineWidths[0]) + 4);
}

// No name function is given, so gtest numbers these cases; the texts could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Lines, RenderScripts,
                         ::testing::Values("कि", "हिन्दी में खेलें", "अर्थव्यवस्था क्रिकेट", "A: प्रश्न",
                                           "(क्रिकेट) AV Ty WAVE", "AVATAR: क्या?", "AV Ty WAVE"));

struct AlignCase {
    TextHAlign h;
    TextVAlign v;
};

// The cases below pair the three horizontal with the three vertical alignments.
class RenderAlign : public Render, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(RenderAlign, TextSitsWhereItsAlignmentPutsItInTheBox)
{
    const AlignCase& c = GetParam();
    // The box is far larger than the word, so the nine positions are well apart and a wrong one
    // cannot slip through the tolerances.
    Label* l = Label::createWithTTF("Mix", "commonfont.ttf", 30, Size(400, 150), c.h, c.v);
    l->setPosition(568, 320);
    scene->addChild(l);
    frame();
    const PixelBox box = onScreen(*l);
    const PixelBox drawn = ink();
    ASSERT_FALSE(drawn.empty());
    const int cx = (drawn.x0 + drawn.x1) / 2, boxCx = (box.x0 + box.x1) / 2;
    const int cy = (drawn.y0 + drawn.y1) / 2, boxCy = (box.y0 + box.y1) / 2;
    switch (c.h) {
    // The few pixels allowed are for the empty space a glyph carries at its side.
    case TextHAlign::Left: EXPECT_LE(drawn.x0 - box.x0, 6); break;
    case TextHAlign::Center: EXPECT_NEAR(cx, boxCx, 3); break;
    case TextHAlign::Right: EXPECT_LE(box.x1 - drawn.x1, 6); break;
    }
    // The font's ascent and descent leave some room above and below the ink.
    switch (c.v) {
    case TextVAlign::Top: EXPECT_LE(drawn.y0 - box.y0, 14); break;
    case TextVAlign::Center: EXPECT_NEAR(cy, boxCy, 6); break;
    case TextVAlign::Bottom: EXPECT_LE(box.y1 - drawn.y1, 14); break;
    }
    // The left, right, top and bottom checks above limit the distance from one side only and would
    // accept ink beyond the edge. These four close that gap.
    EXPECT_GE(drawn.x0, box.x0);
    EXPECT_LE(drawn.x1, box.x1);
    EXPECT_GE(drawn.y0, box.y0);
    EXPECT_LE(drawn.y1, box.y1);
}

INSTANTIATE_TEST_SUITE_P(All, RenderAlign,
                         ::testing::Values(AlignCase{TextHAlign::Left, TextVAlign::Top},
                                           AlignCase{TextHAlign::Center, TextVAlign::Top},
                                           AlignCase{TextHAlign::Right, TextVAlign::Top},
                                           AlignCase{TextHAlign::Left, TextVAlign::Center},
                                           AlignCase{TextHAlign::Center, TextVAlign::Center},
                                           AlignCase{TextHAlign::Right, TextVAlign::Center},
                                           AlignCase{TextHAlign::Left, TextVAlign::Bottom},
                                           AlignCase{TextHAlign::Center, TextVAlign::Bottom},
                                           AlignCase{TextHAlign::Right, TextVAlign::Bottom}));

TEST_F(Render, TextColourAndOpacityReachTheInk)
{
    // Upright strokes at a large size are several pixels thick, so some pixels are covered
    // completely and carry the text colour undiluted by antialiasing.
    Label* l = Label::createWithTTF("IIIIIIII", "commonfont.ttf", 80);
    l->setTextColor({255, 255, 0, 255});
    l->setPosition(568, 320);
    scene->addChild(l);
    frame();
    // The brightest ink is the colour itself.
    Rgb brightest;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 1136; ++x) {
            const Rgb p = pixel(x, y);
            if (p.r + p.g + p.b > brightest.r + brightest.g + brightest.b) brightest = p;
        }
    }
    EXPECT_EQ(brightest, kYellow);
    l->setOpacity(128);
    frame();
    int maxRed = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 1136; ++x) maxRed = std::max(maxRed, pixel(x, y).r);
    }
    // Full red at opacity 128 over black is 255 * 128 / 255 = 128.
    EXPECT_NEAR(maxRed, 128, 2);
}

TEST_F(Render, TextIsRasterisedOncePerChangeAndDroppedWhenItsLabelIsGone)
{
    Label* l = Label::createWithTTF("Question", "commonfont.ttf", 40);
    l->setPosition(568, 320);
    scene->addChild(l);
    // Five frames of an unchanged label may cost one raster only. The count starts from zero
    // because SetUp() made a new SdlRenderer.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(ctx_->rasterCount(), 1u);
    const PixelBox before = ink();
    l->setString("Question number two");
    frame();
    EXPECT_EQ(ctx_->rasterCount(), 2u);
    // The raster count alone would not show that the new raster is the one drawn. The longer text
    // must also be visibly wider.
    EXPECT_GT(ink().width(), before.width() * 3 / 2) << "the new text is not the one shown";
    l->setOpacity(100);  // not a change of the text
    frame();
    EXPECT_EQ(ctx_->rasterCount(), 2u);

    l->removeFromParent();
    // The check comes after several frames, so the renderer need not drop the entry in the very
    // first one without the label.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(ctx_->cachedLabelCount(), 0u) << "a removed label's text is still kept";
}

TEST_F(Render, OutlinedTextThatJustFitsItsBoxKeepsItsOutlineInside)
{
    // The box is exactly the measured text: the outline has to be made room for.
    Label* l = Label::createWithTTF("Are you sure?", "commonfont.ttf", 43);
    // Measured before the outline is switched on, so the box leaves no spare room for it.
    const Size measured = l->getContentSize();
    l->setDimensions(measured.width, measured.height);
    l->setOverflow(Overflow::Shrink);
    l->setAlignment(TextHAlign::Center, TextVAlign::Center);
    l->enableOutline({255, 255, 255, 255}, 6);
    l->setPosition(568, 320);
    scene->addChild(l);
    frame();
    // The outline must not cost the text a size: it stays at 43, and the ink, outline included,
    // still has to lie within the box.
    EXPECT_EQ(l->layout().fontSize, 43);
    const PixelBox box = onScreen(*l);
    const PixelBox drawn = ink(10);
    EXPECT_GE(drawn.x0, box.x0);
    EXPECT_LE(drawn.x1, box.x1);
    EXPECT_GE(drawn.y0, box.y0);
    EXPECT_LE(drawn.y1, box.y1);
}

TEST_F(Render, TextIsRasterisedAtTheTargetsPixelScale)
{
    // Size 40 on a target of twice the pixels must look like size 80 on the
    // design-sized one, not like size 40 magnified.
    const auto crop = [this](const PixelBox& b) {
        std::vector<int> grey;
        for (int y = b.y0; y <= b.y1; ++y) {
            for (int x = b.x0; x <= b.x1; ++x) grey.push_back(pixel(x, y).r);
        }
        return grey;
    };
    Label* big = Label::createWithTTF("Hello", "commonfont.ttf", 80);
    big->setPosition(568, 320);
    scene->addChild(big);
    frame();
    const PixelBox direct = ink(10);
    // The copy must be taken now, because target() below frees the surface these pixels are in.
    const std::vector<int> want = crop(direct);
    big->removeFromParent();

    target(2272, 1280);
    Label* small = Label::createWithTTF("Hello", "commonfont.ttf", 40);
    small->setPosition(568, 320);
    scene->addChild(small);
    frame();
    const PixelBox scaled = ink(10);
    EXPECT_NEAR(scaled.width(), direct.width(), 3);
    EXPECT_NEAR(scaled.height(), direct.height(), 3);
    // The two rasters, best aligned, agree nearly everywhere.
    long best = -1;
    // Rounding may place the two rasters a pixel apart, so nine shifts are tried and the best one
    // counts. The shifted box takes its size from the direct raster, so both lists have the same
    // length.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            PixelBox b{scaled.x0 + dx, scaled.y0 + dy, scaled.x0 + dx + direct.width() - 1,
                       scaled.y0 + dy + direct.height() - 1};
            const std::vector<int> got = crop(b);
            long off = 0;
            // A pixel counts as different only when it is more than 64 levels of 255 off, which
            // lets small differences in antialiasing pass.
            for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) off += std::abs(got[i] - want[i]) > 64 ? 1 : 0;
            if (best < 0 || off < best) best = off;
        }
    }
    // At most about one pixel in fifty may differ: for a crop of 200 x 60, fewer than 240 of
    // 12000. Magnified text would have blurred edges along the strokes and exceed that.
    EXPECT_LT(best, static_cast<long>(want.size() / 50)) << "of " << want.size() << " pixels";
}

// ---------------------------------------------------------------------------
// Missing art, particles, the fade

TEST_F(Render, AMissingOrBrokenImageShowsThePlaceholderAndIsReportedOnce)
{
    {
        std::FILE* f = std::fopen((dir_ + "/broken.png").c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // The first name has no file at all; the second has one that cannot be decoded. Both must end
    // in the same placeholder.
    for (const char* name : {"nowhere.png", "broken.png"}) {
        scene->removeAllChildren();
        Sprite* s = Sprite::create(name);
        s->setPosition(568, 320);
        scene->addChild(s);
        frame();
        // The second frame gives the renderer the chance to report the same name again, which it
        // must not take.
        frame();
        const PixelBox b = ink();
        EXPECT_EQ(b.width(), 64) << name;
        EXPECT_EQ(b.height(), 64) << name;
        int magenta = 0, black = 0;
        // The margin of 4 keeps the white border out of the count. Of the 64 x 64 square 55 x 55 =
        // 3025 pixels remain, and both colours of the pattern must hold over 1000 of them.
        for (int y = b.y0 + 4; y < b.y1 - 4; ++y) {
            for (int x = b.x0 + 4; x < b.x1 - 4; ++x) {
                magenta += pixel(x, y) == kMagenta ? 1 : 0;
                black += pixel(x, y) == kBlack ? 1 : 0;
            }
        }
        EXPECT_GT(magenta, 1000) << name;
        EXPECT_GT(black, 1000) << name;
        EXPECT_EQ(pixel(b.x0, (b.y0 + b.y1) / 2), kWhite) << name << ": no border";
        EXPECT_EQ(Assets::instance().reportedMissing().count(name), 1u) << name;
    }
}

// A package of assets still on its way (the page's second language): what
// the scene names from it draws nothing and is not reported; once it is
// there and the scene is told, every node shows its own.
TEST_F(Render, AwaitedAssetsShowNothingUntilTheyArriveThenTheirOwn)
{
    Assets& assets = Assets::instance();
    // A font opened already, of which another file is on its way (the page's
    // cut of the Hindi font for the menu, before the whole one): not used
    // meanwhile.
    std::filesystem::copy_file(std::filesystem::path(QUIZZARO_SOURCE_ASSETS) / "commonfont.ttf", dir_ + "/late.ttf");
    // Measuring opens the font, so a copy of it is already in use when the name becomes awaited.
    // The checks that follow show that this opened copy is put aside too.
    ASSERT_GT(Fonts::instance().textWidth("late.ttf", 40, "Wide WWW"), 0.0f);
    assets.setAwaited({"late.png", "late.ttf"});
    EXPECT_FALSE(assets.resolve("late.ttf")) << "the file found before is still given";
    Sprite* s = Sprite::create("late.png");
    s->setPosition(568, 320);
    scene->addChild(s);
    Label* l = Label::createWithTTF("Wide WWW", "late.ttf", 40);
    l->setPosition(300, 100);
    scene->addChild(l);
    testing::internal::CaptureStderr();
    frame();
    // Drawn twice, so a report made only on a later frame would also be caught.
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ink().empty()) << "something was drawn for what has not arrived";
    EXPECT_TRUE(assets.reportedMissing().empty());
    // The sprite keeps the placeholder's size for layout although no placeholder is drawn.
    EXPECT_EQ(s->getContentSize(), Assets::kPlaceholderSize);
    // Without its font the label estimates 0.55 of the font size for a character: 0.55 * 40 * 8 =
    // 176 for the eight characters, the blank included.
    EXPECT_EQ(l->getContentSize().width, 0.55f * 40 * 8) << "measured in a font that is not there yet";

    // The package arrives in a folder searched first.
    const std::string package = dir_ + "/package";
    std::filesystem::create_directories(package);
    solid("package/late.png", 30, 20, kGreen);
    std::filesystem::copy_file(std::filesystem::path(QUIZZARO_SOURCE_ASSETS) / "PaytoneOne-Regular.ttf", package + "/late.ttf");
    // The package has to come before dir_, which still holds the other late.ttf; the first folder
    // with the name wins.
    assets.setSearchPaths({package, dir_, QUIZZARO_SOURCE_ASSETS});
    assets.setAwaited({});
    // The caches are emptied before the scene is told. The font opened from the old late.ttf would
    // otherwise still be at hand when the labels measure themselves again.
    Fonts::instance().clear();
    ctx_->clearCaches();
    scene->assetsChanged();
    frame();
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(at({568, 320}), kGreen);
    EXPECT_EQ(l->getContentSize().width, Fonts::instance().textWidth("PaytoneOne-Regular.ttf", 40, "Wide WWW"));
    // The old late.ttf was a copy of commonfont.ttf, so this rules out that the label was measured
    // in the earlier file after all.
    EXPECT_NE(l->getContentSize().width, Fonts::instance().textWidth("commonfont.ttf", 40, "Wide WWW"));
    // The sprite is 30 wide, so wider ink can only come from the label.
    EXPECT_GT(ink().width(), 30) << "the label is not drawn";
    EXPECT_TRUE(assets.reportedMissing().empty());
}

std::string particleFile(const std::string& texture, int blendDestination, double alpha)
{
    // Describes a single motionless particle: at most one lives, for 100 seconds, at speed 0. A
    // rate of 100 per second makes more than one due in a step of 1/60 s, so the particle exists
    // after a single advance(). A finish size of -1 keeps the start size.
    std::ostringstream o;
    o << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      << "<key>maxParticles</key><integer>1</integer>"
      << "<key>particleLifespan</key><real>100</real>"
      << "<key>emissionRate</key><real>100</real>"
      << "<key>duration</key><real>-1</real>"
      << "<key>speed</key><real>0</real>"
      << "<key>startParticleSize</key><real>40</real>"
      << "<key>finishParticleSize</key><real>-1</real>";
    // Start and finish colour are the same, so the particle's age has no effect on the pixels.
    for (const char* when : {"start", "finish"}) {
        o << "<key>" << when << "ColorRed</key><real>1</real>"
          << "<key>" << when << "ColorGreen</key><real>0</real>"
          << "<key>" << when << "ColorBlue</key><real>0</real>"
          << "<key>" << when << "ColorAlpha</key><real>" << alpha << "</real>";
    }
    // The blend factors are written as OpenGL's numbers: 770 multiplies the source by its alpha,
    // 771 the destination by one minus that alpha, and 1 leaves the value as it is.
    o << "<key>blendFuncSource</key><integer>770</integer>"
      << "<key>blendFuncDestination</key><integer>" << blendDestination << "</integer>"
      << "<key>textureFileName</key><string>" << texture << "</string></dict></plist>";
    return o.str();
}

TEST_F(Render, ParticlesAreTintedAndBlendedAsTheirFileSays)
{
    solid("grey.png", 200, 200, {100, 100, 100});
    solid("dot.png", 8, 8, kWhite);
    struct Case {
        const char* file;
        int destination;  // 771: alpha blending, 1: additive
        std::uint8_t nodeOpacity;
        // First case: 0.5 * 255 + 0.5 * 100 = 177.5 for red and 50 for the rest. Second: 127.5 +
        // 100 = 227.5, the rest unchanged. Third: alpha 0.5 * 128 / 255 = 0.25, so 64 + 75 = 139
        // for red and 75 for the rest.
        Rgb expected;
    };
    // Red at alpha 0.5 over grey 100: blended 0.5 red + 0.5 grey; added
    // 0.5 red on top of the grey; the node's opacity halves the alpha again.
    const Case cases[] = {
        {"normal.plist", 771, 255, {178, 50, 50}},
        {"additive.plist", 1, 255, {228, 100, 100}},
        {"halfNormal.plist", 771, 128, {139, 75, 75}},
    };
    for (const Case& c : cases) {
        std::FILE* f = std::fopen((dir_ + "/" + c.file).c_str(), "wb");
        const std::string text = particleFile("dot.png", c.destination, 0.5);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);

        scene->removeAllChildren();
        Sprite* bg = Sprite::create("grey.png");
        bg->setPosition(568, 320);
        scene->addChild(bg);
        ParticleSystem* p = ParticleSystem::create(c.file);
        ASSERT_NE(p->emitter(), nullptr) << c.file;
        p->setPosition(600, 300);
        p->setOpacity(c.nodeOpacity);
        scene->addChild(p);
        // The particle is only born when time passes, so without this step the frame would show
        // the bare background.
        advance(1.0 / 60);
        frame();
        const Rgb got = at({600, 300});
        EXPECT_NEAR(got.r, c.expected.r, 3) << c.file;
        EXPECT_NEAR(got.g, c.expected.g, 3) << c.file;
        // A 40-unit square around the emitter, nothing beyond.
        EXPECT_EQ(at({600 + 25, 300}), (Rgb{100, 100, 100})) << c.file;
        // A point near the corner of the 40-unit square, 15 of 20 units out both ways, must be
        // covered too: the whole texture is drawn, not a round spot.
        EXPECT_NE(at({600 + 15, 300 + 15}), (Rgb{100, 100, 100})) << c.file;
    }
}

// ---------------------------------------------------------------------------
// Particle images: named, embedded, both, neither; blend modes exactly

std::string fixtureText(const std::string& name)
{
    // Read as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(std::string(QUIZZARO_TEST_DIR "/engine/data/particles/") + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One still particle of `size` units in the colour `rgba`, with the given
// image keys (either may be absent: nullptr).
std::string imageParticle(const char* name, const std::string* data, int source = 770, int destination = 771,
                          int size = 40, std::array<const char*, 4> rgba = {"1", "1", "1", "1"})
{
    std::ostringstream o;
    o << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
      << "<key>maxParticles</key><integer>1</integer>\n"
      << "<key>particleLifespan</key><real>100</real>\n"
      << "<key>emissionRate</key><real>100</real>\n"
      << "<key>startParticleSize</key><real>" << size << "</real>\n"
      << "<key>finishParticleSize</key><real>-1</real>\n";
    for (const char* when : {"start", "finish"}) {
        const char* const channels[4] = {"Red", "Green", "Blue", "Alpha"};
        for (int i = 0; i < 4; ++i)
            o << "<key>" << when << "Color" << channels[i] << "</key><real>" << rgba[static_cast<std::size_t>(i)]
              << "</real>\n";
    }
    o << "<key>blendFuncSource</key><integer>" << source << "</integer>\n"
      << "<key>blendFuncDestination</key><integer>" << destination << "</integer>\n";
    // A null name leaves the key out, while an empty string writes the key with nothing in it.
    // Both forms are exercised.
    if (name) o << "<key>textureFileName</key><string>" << name << "</string>\n";
    if (data) o << "<key>textureImageData</key>\n<string>" << *data << "</string>\n";
    o << "</dict></plist>\n";
    return o.str();
}

void writeText(const std::string& path, const std::string& text)
{
    // The stream closes when the function returns, so the file is complete before anything reads
    // it. An existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST_F(Render, AParticleFileDrawsFromItsNamedFileOrItsEmbeddedImageOrThePlaceholder)
{
    namespace fs = std::filesystem;
    const std::string fixtures = QUIZZARO_TEST_DIR "/engine/data/particles/";
    fs::copy_file(fixtures + "file-red.png", dir_ + "/file-red.png");
    fs::create_directories(dir_ + "/sub");
    fs::copy_file(fixtures + "sub/file-white.png", dir_ + "/sub/file-white.png");
    // The table below points at these strings instead of copying them, so they must stay alive and
    // unchanged through the loop.
    const std::string png = fixtureText("green-png-gzip.b64"), tiff = fixtureText("blue-tiff-gzip.b64");
    const std::string bomb = fixtureText("bomb.b64"), cut = fixtureText("cut-gzip.b64"), junk = "not*base64";

    // The table fixes the order of choice: a named file that exists wins over embedded data,
    // embedded data steps in silently for an absent one, and only when neither yields an image
    // does the placeholder appear with a report.
    const struct {
        const char* file;
        const char* name;      // textureFileName, nullptr: no such key
        const std::string* data;  // textureImageData, nullptr: no such key
        Rgb expected;          // kMagenta: the placeholder
        const char* reported;  // the asset name reported, nullptr: nothing
        std::vector<std::string> mentions;
    } cases[] = {
        {"file.plist", "file-red.png", nullptr, kRed, nullptr, {}},
        {"in-folder.plist", "sub/file-white.png", nullptr, kWhite, nullptr, {}},
        {"embedded-png.plist", nullptr, &png, kGreen, nullptr, {}},
        {"embedded-tiff.plist", "", &tiff, kBlue, nullptr, {}},
        {"both.plist", "file-red.png", &tiff, kRed, nullptr, {}},
        {"named-absent-embedded.plist", "gone.png", &png, kGreen, nullptr, {}},
        {"neither.plist", "", nullptr, kMagenta, "neither.plist", {"no image", "'textureImageData'"}},
        {"named-absent.plist", "absent.png", nullptr, kMagenta, "absent.png", {"is missing"}},
        {"bomb.plist", nullptr, &bomb, kMagenta, "bomb.plist", {"key 'textureImageData' (line 19)", "8 MiB"}},
        {"cut.plist", "", &cut, kMagenta, "cut.plist", {"'textureImageData'", "cut short"}},
        {"junk.plist", "", &junk, kMagenta, "junk.plist", {"'textureImageData'", "not base64: '*'"}},
    };
    for (const auto& c : cases) {
        writeText(dir_ + "/" + c.file, imageParticle(c.name, c.data));
        scene->removeAllChildren();
        // Two emitters of one file: one decoded image, one report.
        for (float x : {400.0f, 700.0f}) {
            ParticleSystem* p = ParticleSystem::create(c.file);
            ASSERT_NE(p->emitter(), nullptr) << c.file;
            p->setPosition(x, 300);
            scene->addChild(p);
        }
        advance(1.0 / 60);
        // Taken after the emitters are made but before anything is drawn, so the difference is
        // what the first frame loaded. The second frame must add nothing.
        const std::size_t texturesBefore = ctx_->textureCount();
        testing::internal::CaptureStderr();
        frame();
        const std::size_t texturesAfter = ctx_->textureCount();
        frame();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ctx_->textureCount(), texturesAfter) << c.file;
        // At most one, not exactly one, since the renderer lives through the whole loop and may
        // already hold the texture from an earlier case.
        EXPECT_LE(texturesAfter - texturesBefore, 1u) << c.file << ": decoded once for both emitters";
        for (float x : {400.0f, 700.0f}) {
            if (c.expected == kMagenta) {
                // The placeholder is patterned, so its centre need not be magenta. Of the 31 x 31
                // = 961 points probed within the 40-unit particle more than 200 must be.
                int magenta = 0;
                for (int dy = -15; dy <= 15; ++dy)
                    for (int dx = -15; dx <= 15; ++dx) magenta += at({x + dx, 300.0f + dy}) == kMagenta ? 1 : 0;
                EXPECT_GT(magenta, 200) << c.file << ": no placeholder at " << x;
            } else {
                EXPECT_EQ(at({x, 300}), c.expected) << c.file;
            }
        }
        if (c.reported == nullptr) {
            EXPECT_EQ(printed, "") << c.file;
        } else {
            // The report goes under the image's name when a named file is absent, and under the
            // particle file's own name when its embedded data is bad or there is no image at all.
            EXPECT_EQ(Assets::instance().reportedMissing().count(c.reported), 1u) << c.file;
            // One line, once.
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.file << ": " << printed;
            EXPECT_NE(printed.find(std::string("\"") + c.reported + "\""), std::string::npos) << printed;
            for (const std::string& m : c.mentions)
                EXPECT_NE(printed.find(m), std::string::npos) << c.file << ": \"" << printed << "\" lacks " << m;
        }
    }
}

TEST_F(Render, AnExportedEffectDrawsFromItsEmbeddedImageAndPrintsNothing)
{
    namespace fs = std::filesystem;
    fs::copy_file(QUIZZARO_TEST_DIR "/engine/data/particles/exported.plist", dir_ + "/exported.plist");
    solid("grey.png", 200, 200, {100, 100, 100});
    Sprite* bg = Sprite::create("grey.png");
    bg->setPosition(568, 320);
    scene->addChild(bg);
    // Capturing starts before the file is loaded, so a warning from reading it would fail the test
    // as well as one from drawing.
    testing::internal::CaptureStderr();
    ParticleSystem* p = ParticleSystem::create("exported.plist");
    ASSERT_NE(p->emitter(), nullptr);
    EXPECT_EQ(p->emitter()->config().blend, ParticleBlend::Premultiplied);
    p->setPosition(600, 300);
    scene->addChild(p);
    advance(1.0 / 60);
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The soft dot's opaque middle in orange (1, 0.5, 0); its corners, where
    // the image is transparent (but white), leave the grey untouched.
    const Rgb middle = at({600, 300});
    EXPECT_NEAR(middle.r, 255, 12);
    EXPECT_NEAR(middle.g, 128, 12);
    EXPECT_NEAR(middle.b, 0, 12);
    EXPECT_EQ(at({600 - 19, 300 + 19}), (Rgb{100, 100, 100}));
}

TEST_F(Render, ImagesKeepTheirEdgeColourWhereTheyAreTransparent)
{
    // A white square in a transparent frame whose colour is black. Filtered
    // (the window, the browser) the black would blend into the edge as a
    // dark fringe; the texture must hold white in the frame's inner ring
    // instead, and leave the texels beyond. The software target samples
    // without filtering, so the texture is copied out as it is, alpha
    // ignored: as an embedded TIFF, and as a named file (particle, sprite).
    namespace fs = std::filesystem;
    fs::copy_file(QUIZZARO_TEST_DIR "/engine/data/particles/framed-white.png", dir_ + "/framed-white.png");
    const std::string tiff = fixtureText("framed-white-tiff.b64");
    writeText(dir_ + "/embedded.plist", imageParticle(nullptr, &tiff));
    writeText(dir_ + "/named.plist", imageParticle("framed-white.png", nullptr));
    for (const char* file : {"embedded.plist", "named.plist"}) {
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p->emitter(), nullptr) << file;
        p->setPosition(300, 300);
        scene->addChild(p);
    }
    advance(1.0 / 60);
    // This frame is drawn for the renderer's sake, not the picture's: nothing on the target is
    // checked until the textures are copied out below.
    frame();
    const struct {
        const char* what;
        SDL_Texture* texture;
    } cases[] = {
        {"embedded TIFF", ctx_->particleImageTexture("embedded.plist")},
        {"named file", ctx_->particleImageTexture("named.plist")},
        {"sprite's file", ctx_->imageTexture("framed-white.png")},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.texture, nullptr) << c.what;
        // Blue occurs nowhere in the expected result, so a copy that drew nothing cannot pass for
        // the white or the black.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 255, 255);
        SDL_RenderClear(renderer_);
        // Without blending the colours are written whatever their alpha. With it, the transparent
        // ring would show the blue behind it instead of its own colour. The texture belongs to the
        // renderer, so its blend mode is put back after the copy.
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
        const SDL_Rect to{0, 0, 8, 8}, from{0, 0, 8, 8};
        SDL_RenderCopy(renderer_, c.texture, &from, &to);
        SDL_RenderFlush(renderer_);
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The square covers texels 2 to 5 both ways and the ring is the one-texel band
                // around it, 1 to 6. Texels 0 and 7 lie beyond and keep their black.
                const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
                const bool ring = !inside && x >= 1 && x < 7 && y >= 1 && y < 7;
                EXPECT_EQ(pixel(x, y), inside || ring ? kWhite : kBlack) << c.what << " at " << x << "," << y;
            }
    }
}

// The blend modes, pixel by pixel: a 32-texel soft white dot (white in its
// transparent texels too) drawn texel for pixel over a grey ramp, tinted
// (1, 0.5, 0.25) at alpha 0.75, against the result worked out here from the
// decoded image: a premultiplied source (1, x) is the image and the colour
// each times its alpha, a straight one (770, x) multiplies by alpha in the
// blend, and both come to the same pixels.
TEST_F(Render, EveryBlendModeDrawsExactlyWhatItsFactorsSay)
{
    const std::string glow = fixtureText("glow-png-gzip.b64");
    DecodedImage dot;
    std::string error;
    // The dot is decoded here as well, so the expected pixels can be computed from its texels.
    ASSERT_TRUE(decodeEmbeddedImage(glow, {}, dot, &error)) << error;
    ASSERT_EQ(dot.width, 32);
    image("ramp.png", 64, 64, [](int x, int) { return Rgb{40 + 2 * x, 40 + 2 * x, 40 + 2 * x}; });

    const struct {
        int source, destination;
        bool additive;
    } modes[] = {{770, 771, false}, {770, 1, true}, {1, 771, false}, {1, 1, true}};
    // These must agree with the colour strings passed to imageParticle() below: one set goes into
    // the file, the other into the expectation.
    const double tint[3] = {1, 0.5, 0.25}, alpha = 0.75;
    for (const auto& m : modes) {
        // Each mode gets a file name of its own, such as mode-770-1.plist, so nothing kept for the
        // mode before can stand in for it.
        const std::string file = "mode-" + std::to_string(m.source) + "-" + std::to_string(m.destination) + ".plist";
        writeText(dir_ + "/" + file,
                  imageParticle(nullptr, &glow, m.source, m.destination, 32, {"1", "0.5", "0.25", "0.75"}));

        scene->removeAllChildren();
        Sprite* bg = Sprite::create("ramp.png");
        bg->setPosition(600, 300);
        scene->addChild(bg);
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p->emitter(), nullptr) << file;
        p->setPosition(600, 300);
        scene->addChild(p);
        advance(1.0 / 60);
        frame();

        // The dot covers pixels 584..615 across and 324..355 down.
        int worst = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Texels are packed with alpha in the top byte, then red, green and blue, row by
                // row from the top.
                const std::uint32_t t = dot.pixels[static_cast<std::size_t>(y * 32 + x)];
                const double a = (t >> 24) / 255.0 * alpha;
                const double texel[3] = {((t >> 16) & 0xff) / 255.0, ((t >> 8) & 0xff) / 255.0, (t & 0xff) / 255.0};
                // The ramp is 64 wide around 600, so it starts at pixel 568, and the dot's column
                // x lies over ramp column x + 16. The grey below runs from 72 at x = 0 to 134 at x
                // = 31.
                const double under = (40 + 2 * (x + 600 - 16 - 568)) / 255.0;
                const Rgb got = pixel(584 + x, 324 + y);
                const int channels[3] = {got.r, got.g, got.b};
                for (int k = 0; k < 3; ++k) {
                    const double source = texel[k] * tint[k] * a;
                    // For an opaque white texel at x = 0, a is 0.75 and red's source 0.75. Blended
                    // that is 0.75 + 72 / 255 * 0.25 = 0.82, or 209; added it passes 1 and is held
                    // at 255.
                    const double want = m.additive ? std::min(1.0, source + under) : source + under * (1 - a);
                    // Only the largest error is kept, so a failing mode prints one line instead of
                    // up to 3072.
                    worst = std::max(worst, std::abs(channels[k] - static_cast<int>(std::lround(want * 255))));
                }
            }
        }
        EXPECT_LE(worst, 2) << file << ": off by up to " << worst << " of 255";
    }
}

TEST_F(Render, TheFadeBetweenScenesCoversThemWithBlack)
{
    // Both scenes are the same plain white, so the brightness read back is the fade's doing alone,
    // whichever scene lies beneath.
    solid("w.png", 1136, 640, kWhite);
    Sprite* a = Sprite::create("w.png");
    a->setPosition(568, 320);
    scene->addChild(a);
    Scene* next = Scene::create();
    Sprite* b = Sprite::create("w.png");
    b->setPosition(568, 320);
    next->addChild(b);
    Director::instance().replaceScene(next, 1.0f);
    const double steps[] = {0.25, 0.25, 0.25, 0.25};
    // The cover takes half of the 1 second to close and half to open. At 0.25 s it is half opaque,
    // 255 * 0.5 = 128; at 0.5 s it is fully black; at 0.75 s it is half open again, and at 1 s it
    // is gone.
    const int expected[] = {128, 0, 128, 255};
    for (int i = 0; i < 4; ++i) {
        advance(steps[i]);
        frame();
        EXPECT_NEAR(at({100, 100}).r, expected[i], 3) << "after " << (i + 1) * 0.25 << " s";
    }
}

}  // namespace
