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
