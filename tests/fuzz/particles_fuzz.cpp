// Feeds arbitrary bytes to the particle file reader and, when they are
// accepted, runs the emitter for five seconds of frames, checking that what
// the renderer would read stays sane.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleEmitter.h"

namespace {

bool unit(float v) { return v >= -1e-5f && v <= 1.0f + 1e-5f; }

void check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = engine::parseParticleConfig(xml, &error);
    if (!config) {
        check(!error.empty());  // every refusal says why
        return 0;
    }
    check(config->maxParticles >= 1 && config->maxParticles <= 10000);
    check(!config->textureFile.empty() && config->textureFile.find('/') == std::string::npos &&
          config->textureFile.find("..") == std::string::npos);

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
