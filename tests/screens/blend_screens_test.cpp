// A burst of particles from an embedded image in each blend mode the
// particle editors write, drawn on the software target over the play
// screen's background and compared with its reference picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/render/PngWriter.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "tests/screens/ScreenCompare.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Headless.h"

using namespace engine;

namespace {

// Draws two bursts of the same particles for each pair of blend numbers and compares the picture
// with the reference of that pair. burst() writes the particle file as text, with only the two
// blend numbers varying and the image's base64 text put in as read. The test saves it in a
// temporary folder on the search path, loads it by name, runs the scene for a fixed time and draws
// one frame into a plain SDL surface. The surface has to be written out as a PNG before it is
// freed, because the comparison works from files.
std::string burst(int source, int destination)
{
    std::ifstream in(QUIZZARO_TEST_DIR "/engine/data/particles/glow-png-gzip.b64", std::ios::binary);
    std::ostringstream image;
    image << in.rdbuf();
    std::ostringstream o;
    o << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n";
    // The blend numbers travel as doubles like the rest; the stream prints a whole 770 without a
    // fraction.
    const std::pair<const char*, double> values[] = {
        {"maxParticles", 90},          {"particleLifespan", 1.6},    {"particleLifespanVariance", 0.4},
        {"emissionRate", 70},          {"angle", 90},                {"angleVariance", 180},
        {"speed", 120},                {"speedVariance", 40},        {"gravityy", -60},
        {"sourcePositionVariancex", 20}, {"startParticleSize", 90},  {"startParticleSizeVariance", 30},
        {"finishParticleSize", 20},    {"startColorRed", 1},         {"startColorGreen", 0.55},
        {"startColorBlue", 0.15},      {"startColorAlpha", 0.9},     {"startColorVarianceBlue", 0.15},
        {"finishColorRed", 0.6},       {"finishColorGreen", 0.2},    {"finishColorBlue", 1},
        {"finishColorAlpha", 0},       {"blendFuncSource", source},  {"blendFuncDestination", destination},
    };
    for (const auto& [key, value] : values) o << "<key>" << key << "</key><real>" << value << "</real>\n";
    o << "<key>textureFileName</key><string></string>\n<key>textureImageData</key><string>" << image.str()
      << "</string>\n</dict></plist>\n";
    return o.str();
}

// WithParamInterface adds just the parameter, since EngineTest is already a fixture and
// TestWithParam would bring in a second testing::Test.
class BlendScreens : public EngineTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(BlendScreens, ABurstInThisModeLooksAsItsReference)
{
    const auto [source, destination] = GetParam();
    const std::string dir = tempFolder();
    Assets::instance().setSearchPaths({dir, QUIZZARO_SOURCE_ASSETS});
    // Particle files are read once per name in a process: one name per mode.
    const std::string name = "blend_" + std::to_string(source) + "_" + std::to_string(destination);
    const std::string file = name + ".plist";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // particle system reads it.
    std::ofstream(dir + "/" + file, std::ios::binary) << burst(source, destination);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 568, 320, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // Lives in its own block so that it is gone before the SDL renderer it was built on is
        // destroyed.
        SdlRenderer ctx(renderer);
        Sprite* bg = Sprite::create("PA_Bg.png");
        bg->setPosition(568, 320);
        scene->addChild(bg);
        // The bursts stand 268 to either side of the background's centre at x = 568.
        for (float x : {300.0f, 836.0f}) {
            ParticleSystem* p = ParticleSystem::create(file);
            ASSERT_NE(p->emitter(), nullptr);
            p->setPosition(x, 300);
            scene->addChild(p);
        }
        // Particles live about 1.2 to 2.0 s, so by now the picture holds both fresh and fading
        // ones.
        advance(1.5);
        ctx.drawFrame(Director::instance());
        // SDL may hold drawing commands back in a batch; flushing puts them into the surface
        // before its pixels are read.
        SDL_RenderFlush(renderer);
    }
    std::filesystem::create_directories(screens::outputFolder());
    std::string error;
    ASSERT_TRUE(writePng(surface, (screens::outputFolder() / (name + ".png")).string(), &error)) << error;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    screens::expectMatchesReference(name);
}

// The pair also names the test and the picture: 770 and 771 give blend_770_771.png, so a new pair
// needs its own reference.
INSTANTIATE_TEST_SUITE_P(Modes, BlendScreens,
                         testing::Values(std::pair{770, 771}, std::pair{770, 1}, std::pair{1, 771}, std::pair{1, 1}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& mode) {
                             return std::to_string(mode.param.first) + "_" + std::to_string(mode.param.second);
                         });

}  // namespace
