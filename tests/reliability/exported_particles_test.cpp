// A particle file as the designer tools export it, dropped into the asset
// folder in place of the main menu's burst: the headless game draws it from
// its embedded image in its own blend mode and prints nothing; with no image
// at all it is reported once and draws the placeholder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(QUIZZARO_TEST_DIR).parent_path() / "assets";
constexpr const char* kBurst = "COmpletepart.plist";
constexpr const char* kSpark = "<string>particle_spark.png</string>";

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// Gives `key` the value element `value` ("<integer>1</integer>").
void setValue(std::string& text, const std::string& key, const std::string& value)
{
    const std::size_t k = text.find("<key>" + key + "</key>");
    ASSERT_NE(k, std::string::npos) << key;
    const std::size_t open = text.find('<', k + key.size() + 11);
    const std::size_t close = text.find('>', text.find("</", open));
    ASSERT_NE(close, std::string::npos) << key;
    text.replace(open, close + 1 - open, value);
}

struct Picture {
    long magenta = 0;    // changed pixels in the placeholder's colours (the burst's tint on magenta)
    long differing = 0;  // pixels unlike the same moment without the burst
};

// Tap play (the burst starts at the button), photograph 0.15 s later.
HeadlessRun playWith(const fs::path& assets, const fs::path& shot)
{
    return runHeadless("1.5 tap 940 355\n1.65 screenshot " + shot.string() + "\n",
                       {"--until", "2", "--assets", assets.string()});
}

Picture look(const fs::path& shot, const fs::path& without)
{
    Picture p;
    SDL_Surface* a = IMG_Load(shot.string().c_str());
    SDL_Surface* b = IMG_Load(without.string().c_str());
    EXPECT_NE(a, nullptr) << shot;
    EXPECT_NE(b, nullptr) << without;
    if (a && b) {
        SDL_Surface* x = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* y = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
        for (int row = 0; row < x->h && row < y->h; ++row) {
            const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(x->pixels) + row * x->pitch);
            const auto* py = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(y->pixels) + row * y->pitch);
            for (int col = 0; col < x->w && col < y->w; ++col) {
                if (px[col] == py[col]) continue;
                ++p.differing;
                const int red = (px[col] >> 16) & 0xff, green = (px[col] >> 8) & 0xff, blue = px[col] & 0xff;
                p.magenta += red > green + 100 && blue > green + 60 ? 1 : 0;
            }
        }
        SDL_FreeSurface(x);
        SDL_FreeSurface(y);
    }
    if (a) SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return p;
}

TEST(ExportedParticles, DrawFromTheirOwnImageAndPrintNothing)
{
    const std::string tiff = slurp(QUIZZARO_TEST_DIR "/engine/data/particles/glow-tiff-gzip.b64");
    const std::string png = slurp(QUIZZARO_TEST_DIR "/engine/data/particles/glow-png-gzip.b64");
    ASSERT_FALSE(tiff.empty());
    const std::string game = slurp(kAssets / kBurst);

    const fs::path dir = tempFolder();
    const fs::path copy = dir / "assets";
    fs::copy(kAssets, copy, fs::copy_options::recursive);
    // The spark image is gone: only an embedded image can draw.
    fs::remove(copy / "particle_spark.png");

    // The same moment with no burst at all, to see that one is drawn.
    fs::remove(copy / kBurst);
    ASSERT_EQ(playWith(copy, dir / "without.png").exitCode, 0);

    const auto embedded = [&](const std::string& name, const std::string& data, const char* blend) {
        std::string text = game;
        replace(text, kSpark, "<string>" + name + "</string>\n<key>textureImageData</key>\n<string>" + data + "</string>");
        setValue(text, "blendFuncSource", std::string("<integer>") + blend + "</integer>");
        setValue(text, "startColorRed", "<real>1.0000001</real>");
        return text;
    };
    const struct {
        const char* what;
        std::string file;
        bool reported;
    } cases[] = {
        {"embedded TIFF, empty name, 1/1", embedded("", tiff, "1"), false},
        {"embedded PNG, named file absent, 770/1", embedded("particle_spark.png", png, "770"), false},
        {"neither", [&] {
             std::string text = game;
             replace(text, kSpark, "<string></string>");
             return text;
         }(),
         true},
    };
    for (const auto& c : cases) {
        std::ofstream(copy / kBurst, std::ios::binary) << c.file;
        const HeadlessRun run = playWith(copy, dir / "shot.png");
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << run.stderrText;
        const Picture p = look(dir / "shot.png", dir / "without.png");
        EXPECT_GT(p.differing, 2000) << c.what << ": no burst to be seen";
        if (c.reported) {
            EXPECT_GT(p.magenta, 100) << c.what << ": no placeholder";
            EXPECT_EQ(run.stderrText.find("quizzaro: asset \"COmpletepart.plist\" has no image"), 0u)
                << c.what << "\n" << run.stderrText;
            EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
        } else {
            EXPECT_LT(p.magenta, 20) << c.what;
            EXPECT_EQ(run.stderrText, "") << c.what;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
