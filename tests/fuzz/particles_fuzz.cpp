// Feeds arbitrary bytes to the particle file reader and, when they are
// accepted, decodes the embedded image if there is one and runs the emitter
// for five seconds of frames, checking that what the renderer would read
// stays sane. Bytes that start like gzip, zlib, PNG or TIFF data also go
// straight to the inflater and the image decoders, which base64 would
// otherwise keep out of the mutator's reach.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/EmbeddedImage.h"
#include "engine/assets/codecs/Inflate.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleEmitter.h"

namespace {

bool unit(float v) { return v >= -1e-5f && v <= 1.0f + 1e-5f; }

void check(bool ok)
{
    if (!ok) std::abort();
}

// Smaller than the game's caps, so that a bomb fits in the target's inputs.
const engine::ImageLimits kLimits{1u << 20, 1024};

void checkImage(bool decoded, const engine::DecodedImage& image, const std::string& error)
{
    if (!decoded) {
        check(!error.empty());
        return;
    }
    check(image.width >= 1 && image.width <= kLimits.maxSide && image.height >= 1 && image.height <= kLimits.maxSide);
    check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
}

bool startsLikeImageData(const std::uint8_t* d, std::size_t n)
{
    if (n < 4) return false;
    const bool gzip = d[0] == 0x1f && d[1] == 0x8b;
    const bool zlib = (d[0] & 0x0f) == 8 && ((d[0] << 8) | d[1]) % 31 == 0;
    const bool png = d[0] == 0x89 && d[1] == 'P';
    const bool tiff = (d[0] == 'I' && d[1] == 'I') || (d[0] == 'M' && d[1] == 'M');
    return gzip || zlib || png || tiff;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = engine::parseParticleConfig(xml, &error);
    if (!config) {
        check(!error.empty());  // every refusal says why
        if (startsLikeImageData(data, size)) {
            std::vector<unsigned char> bytes(data, data + size);
            std::string why;
            engine::DecodedImage image;
            const bool decoded = engine::inflateIfCompressed(bytes, kLimits.maxBytes, &why) &&
                                 engine::decodeImage(bytes, kLimits, image, &why);
            checkImage(decoded, image, why);
        }
        return 0;
    }
    check(config->maxParticles >= 1 && config->maxParticles <= 10000);
    // A texture name stays inside the asset folder.
    const std::string& name = config->textureFile;
    check(name.empty() || engine::assetNameProblem(name).empty());
    check(name.find('\\') == std::string::npos && (name.empty() || (name.front() != '/' && name.front() != ' ')));
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        check(name.compare(start, end - start, "..") != 0);  // never a folder up
        start = end + 1;
    }
    if (config->textureImageData) {
        engine::DecodedImage image;
        std::string why;
        checkImage(engine::decodeEmbeddedImage(*config->textureImageData, kLimits, image, &why), image, why);
    }

    std::uint32_t seed = 2166136261u;
    for (std::size_t i = 0; i < size; i += 7) seed = (seed ^ data[i]) * 16777619u;
    engine::ParticleEmitter emitter(*config, seed);
    for (int frame = 0; frame < 300; ++frame) {
        if (frame == 200) emitter.stop();
        if (frame == 250 && (seed & 1)) emitter.reset();
        emitter.update(1.0 / 60.0);
        const auto particles = emitter.particles();
        check(particles.size() <= static_cast<std::size_t>(config->maxParticles));
        for (const engine::Particle& p : particles) {
            check(std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.rotation));
            check(std::isfinite(p.size) && p.size >= -1e-3f);
            check(unit(p.r) && unit(p.g) && unit(p.b) && unit(p.a));
            check(p.timeToLive > 0);
        }
    }
    return 0;
}
