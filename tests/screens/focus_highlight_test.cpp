// The keyboard focus's highlight as the player sees it: a light ring inside
// a dark one around the focused button, drawn only while the focus shows.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "tests/screens/ScreenCompare.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb pixelAt(SDL_Surface* s, double x, double designY)
{
    const int px = static_cast<int>(x), py = static_cast<int>(640 - designY);
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const Uint8*>(s->pixels) + py * s->pitch;
    const Uint32 v = *reinterpret_cast<const Uint32*>(row + px * 4);
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

int brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

}  // namespace

TEST(FocusHighlight, RingsTheFocusedButtonLightInsideDarkAndGoesWithTheNextTouch)
{
    const fs::path dir = tempFolder();
    const std::string shown = (dir / "shown.png").string(), hidden = (dir / "hidden.png").string();
    // Tab shows the focus on the sound button; a tap on nothing hides it.
    const HeadlessRun run = runHeadless("2 key tab\n2 screenshot " + shown + "\n2.5 tap 5 5\n2.5 screenshot " + hidden +
                                        "\n3 end\n",
                                        {"--arc4random", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto focus = run.of("focus");
    ASSERT_EQ(focus.size(), 2u);
    const auto& box = focus[0]["box"];
    const double x = box[0].get<double>(), w = box[2].get<double>();
    const double cy = box[1].get<double>() + box[3].get<double>() / 2;

    SDL_Surface* rawShown = IMG_Load(shown.c_str());
    SDL_Surface* rawHidden = IMG_Load(hidden.c_str());
    ASSERT_NE(rawShown, nullptr) << IMG_GetError();
    ASSERT_NE(rawHidden, nullptr) << IMG_GetError();
    SDL_Surface* a = SDL_ConvertSurfaceFormat(rawShown, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(rawHidden, SDL_PIXELFORMAT_ARGB8888, 0);
    // Left and right of the box: the light ring 3 to 6 units out, the dark
    // one 6 to 9 units out.
    for (const double light : {x - 4.5, x + w + 4.5}) {
        EXPECT_GT(brightness(pixelAt(a, light, cy)), 230) << "light ring at x " << light;
    }
    for (const double dark : {x - 7.5, x + w + 7.5}) {
        EXPECT_LT(brightness(pixelAt(a, dark, cy)), 25) << "dark ring at x " << dark;
    }
    // Without the focus the same places show the menu's own pixels.
    int changed = 0;
    for (const double at : {x - 4.5, x + w + 4.5, x - 7.5, x + w + 7.5}) {
        const Rgb p = pixelAt(a, at, cy), q = pixelAt(b, at, cy);
        changed += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
    }
    EXPECT_EQ(changed, 4) << "the hidden focus still draws a ring";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_FreeSurface(rawShown);
    SDL_FreeSurface(rawHidden);
    fs::remove_all(dir);
}

TEST(FocusHighlight, AtTheScreensEdgeTheRingsRunAlongItSoThatTheyShowAllRound)
{
    const fs::path dir = tempFolder();
    const std::string shown = (dir / "shown.png").string(), bare = (dir / "bare.png").string();
    // The open prize list: a panel the screen's full height along its right edge.
    const HeadlessRun run = runHeadless("1.5 tap 940 355\n14 tap 1079 457\n14.4 screenshot " + bare +
                                            "\n14.5 key tab\n14.5 screenshot " + shown + "\n15 end\n",
                                        {"--arc4random", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto focus = run.of("focus");
    ASSERT_EQ(focus.size(), 1u);
    ASSERT_EQ(focus[0]["name"], "Close prize list");
    ASSERT_EQ(focus[0]["box"], nlohmann::json::array({886.0, 0.0, 250.0, 640.0}));

    SDL_Surface* rawShown = IMG_Load(shown.c_str());
    SDL_Surface* rawBare = IMG_Load(bare.c_str());
    ASSERT_NE(rawShown, nullptr) << IMG_GetError();
    ASSERT_NE(rawBare, nullptr) << IMG_GetError();
    SDL_Surface* a = SDL_ConvertSurfaceFormat(rawShown, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(rawBare, SDL_PIXELFORMAT_ARGB8888, 0);
    // Each side: a point on the light ring and one on the dark ring, the
    // dark one at the screen's very edge where the box reaches it.
    const struct {
        const char* side;
        double lightX, lightY, darkX, darkY;
    } sides[] = {
        {"left", 886 - 4.5, 320, 886 - 7.5, 320},
        {"right", 1136 - 4.5, 320, 1136 - 1.5, 320},
        {"top", 1011, 640 - 4.5, 1011, 640 - 1.5},
        {"bottom", 1011, 4.5, 1011, 1.5},
    };
    for (const auto& s : sides) {
        const Rgb light = pixelAt(a, s.lightX, s.lightY), before = pixelAt(b, s.lightX, s.lightY);
        EXPECT_GT(brightness(light), 230) << s.side;
        EXPECT_LT(brightness(before), 230) << s.side << ": the panel is that light itself";
        EXPECT_LT(brightness(pixelAt(a, s.darkX, s.darkY)), 25) << s.side;
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_FreeSurface(rawShown);
    SDL_FreeSurface(rawBare);
    fs::remove_all(dir);
}
