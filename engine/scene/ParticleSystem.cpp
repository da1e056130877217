/*
 * Runs an emitter on a node: the configuration comes from a cache per file name, the emitter is
 * built once in the constructor, and frame updates arrive only between onEnter and onExit. Without
 * a valid configuration there is no emitter, and updating and drawing do nothing.
 */
#include "engine/scene/ParticleSystem.h"

#include <cstdio>
#include <unordered_map>

#include "engine/assets/Assets.h"
#include "engine/render/RenderContext.h"

namespace engine {

const ParticleConfig* particleConfig(std::string_view file)
{
    // Rejected files are stored as empty optionals, so they are not loaded again. Pointers handed
    // out stay valid as the map grows, because rehashing does not move its elements.
    static std::unordered_map<std::string, std::optional<ParticleConfig>> cache;
    const std::string key(file);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::optional<ParticleConfig> cfg;
        if (auto path = Assets::instance().resolve(file)) {
            std::string error;
            cfg = loadParticleConfig(*path, &error);
            if (!cfg) Assets::instance().reportOnce(file, "is not a valid particle file: " + error);
        }
        it = cache.emplace(key, std::move(cfg)).first;
    }
    return it->second ? &*it->second : nullptr;
}

ParticleSystem::ParticleSystem(std::string_view particleFile) : file_(particleFile)
{
    if (const ParticleConfig* cfg = particleConfig(file_)) {
        // Seeded per file so that runs repeat exactly.
        std::uint32_t seed = 2166136261u;
        // Unsigned arithmetic wraps at 32 bits, so the same name gives the same seed in every
        // instance.
        for (unsigned char c : file_) seed = (seed ^ c) * 16777619u;
        emitter_ = std::make_unique<ParticleEmitter>(*cfg, seed);
    }
}

ParticleSystem* ParticleSystem::create(std::string_view particleFile)
{
    return makeAutoreleased<ParticleSystem>(particleFile);
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    if (emitter_) Director::instance().addFrameUpdate(this);
}

void ParticleSystem::onExit()
{
    // Undoes onEnter in reverse order, and is called even if no emitter was ever registered.
    Director::instance().removeFrameUpdate(this);
    Node::onExit();
}

void ParticleSystem::frameUpdate(double dt)
{
    if (emitter_ && !emitter_->isFinished()) emitter_->update(dt);
}

void ParticleSystem::draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity)
{
    if (emitter_ && !emitter_->particles().empty()) ctx.drawParticles(*this, world, opacity);
}

}  // namespace engine
