// Every asset file the game's code names is in assets/ (under its own name,
// or as the file the folder's catalogue stores it as) and loads: images
// decode, fonts open, sounds decode, particle files parse and name a texture
// that is there too.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/assets/ImageFile.h"
#include "engine/particles/ParticleConfig.h"

namespace fs = std::filesystem;

namespace {

// The macro must name a folder directly below the source root and have no trailing slash, since
// parent_path() of "x/tests/" is "x/tests" and not "x".
const fs::path kRoot = fs::path(QUIZZARO_TEST_DIR).parent_path();

// File names in string literals of the game's sources, with "%d" patterns
// expanded over 1..4 as the game formats them.
std::set<std::string> namedAssets()
{
    std::set<std::string> names;
    // The whole literal, quote to quote, must be a bare file name of letters, digits, underscores
    // and percent signs. A literal with a folder, a blank or a hyphen, such as
    // "PaytoneOne-Regular.ttf", is not collected.
    const std::regex literal(R"re("([A-Za-z0-9_%]+\.(png|mp3|MP3|ttf|plist))")re");
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "game")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        // The regex iterator keeps iterators into this string, so it has to be a named variable
        // that outlives the loop.
        const std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (const auto pos = name.find("%d"); pos != std::string::npos) {
                // The 2 skips the "%d" itself: "opt%d.png" gives opt1.png to opt4.png. The first
                // "%d" in a name is the one expanded.
                for (int i = 1; i <= 4; ++i) names.insert(name.substr(0, pos) + std::to_string(i) + name.substr(pos + 2));
            } else {
                names.insert(name);
            }
        }
    }
    return names;
}

// Case is kept, which is why callers test for both "mp3" and "MP3". A name without a dot would
// come back whole, because npos + 1 is 0.
std::string extension(const std::string& name) { return name.substr(name.rfind('.') + 1); }

}  // namespace

TEST(Assets, EveryFileTheGameNamesIsThereAndLoads)
{
    const std::set<std::string> names = namedAssets();
    ASSERT_GT(names.size(), 40u) << "the scan found too few names: is the pattern right?";
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    const fs::path dir = kRoot / "assets";
    engine::Assets::instance().setSearchPaths({dir});
    for (const std::string& name : names) {
        const std::optional<fs::path> found = engine::Assets::instance().find(name);
        ASSERT_TRUE(found) << name << " is named in game/ but missing from assets/";
        const fs::path& p = *found;
        const std::string ext = extension(name);
        if (ext == "png") {
            // Through the engine's own decoders, as the game loads it.
            std::string problem;
            SDL_Surface* s = engine::loadImageFile(p, &problem);
            EXPECT_NE(s, nullptr) << name << ": " << problem;
            if (s) SDL_FreeSurface(s);
        } else if (ext == "ttf") {
            TTF_Font* f = TTF_OpenFont(p.c_str(), 40);
            EXPECT_NE(f, nullptr) << name << ": " << TTF_GetError();
            // The question bank's typographic characters must have glyphs.
            for (Uint32 ch : {0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2013u, 0x2014u, 0x2026u}) {
                if (f) {
                    EXPECT_NE(TTF_GlyphIsProvided32(f, ch), 0) << name << " lacks U+" << std::hex << ch;
                }
            }
            if (f) TTF_CloseFont(f);
        } else if (ext == "mp3" || ext == "MP3") {
            Mix_Chunk* c = Mix_LoadWAV(p.c_str());
            EXPECT_NE(c, nullptr) << name << ": " << Mix_GetError();
            if (c) {
                EXPECT_GT(c->alen, 0u) << name;
                Mix_FreeChunk(c);
            }
        } else if (ext == "plist") {
            std::string error;
            const auto cfg = engine::loadParticleConfig(p, &error);
            EXPECT_TRUE(cfg.has_value()) << name << ": " << error;
            if (cfg) {
                EXPECT_TRUE(fs::is_regular_file(dir / cfg->textureFile)) << name << " names " << cfg->textureFile;
            }
        }
    }
    TTF_Quit();
    Mix_CloseAudio();
    SDL_Quit();
}

TEST(Assets, EachFontAndItsLicenceStandSideBySide)
{
    for (const char* font : {"commonfont", "PaytoneOne-Regular", "hindifont"}) {
        EXPECT_TRUE(fs::is_regular_file(kRoot / "assets" / (std::string(font) + ".ttf"))) << font;
        EXPECT_TRUE(fs::is_regular_file(kRoot / "assets" / (std::string(font) + ".LICENSE.txt"))) << font;
    }
}
