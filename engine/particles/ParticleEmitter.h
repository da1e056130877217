#pragma once
// The simulation of one particle emitter: births particles at the config's
// rate, moves and ages them, and keeps the live ones packed at the front of
// a pool allocated once, which the renderer reads as a span.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/particles/ParticleConfig.h"

namespace engine {

struct Particle {
    Vec2 pos;          // relative to the emitter's origin (node space, y up)
    float size = 0;    // diameter in design units
    float rotation = 0;  // degrees, clockwise
    float r = 1, g = 1, b = 1, a = 1;  // 0..1

    // Simulation state.
    float timeToLive = 0;  // seconds left
    float life = 0;        // seconds at birth
    Vec2 origin;           // birth offset: the start point, or the centre circled in radial mode
    Vec2 velocity;         // gravity mode
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0;     // radial mode, degrees
    float startRadius = 0, deltaRadius = 0;    // radial mode, over the whole life
    float startSize = 0, deltaSize = 0;
    float startRotation = 0, deltaRotation = 0;
    float startColor[4] = {1, 1, 1, 1}, deltaColor[4] = {0, 0, 0, 0};
};

// Small, fast and owned by one emitter, so that no process-wide generator is
// advanced (the game's shuffles depend on the shared one's sequence).
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint32_t seed = 1) { reseed(seed); }
    void reseed(std::uint32_t seed);
    std::uint32_t next();
    // Uniform in [-1, 1).
    float symmetric();

private:
    std::uint64_t state_ = 0;
};

class ParticleEmitter {
public:
    // `seed` makes the run reproducible: the same config and seed give the same particles.
    explicit ParticleEmitter(ParticleConfig config, std::uint32_t seed = 1);

    // Ages and moves the live particles, removes the dead, then emits at the
    // config's rate (fractions of a particle carry over to the next update).
    // Does not allocate.
    void update(double dt);

    [[nodiscard]] std::span<const Particle> particles() const { return {pool_.data(), count_}; }
    // Still emitting: the duration is not over and stop() was not called.
    [[nodiscard]] bool isActive() const { return active_; }
    // Not emitting and no particle alive.
    [[nodiscard]] bool isFinished() const { return !active_ && count_ == 0; }
    // Ends emission; the live particles play out.
    void stop() { active_ = false; }
    // Back to the state right after construction, same random sequence included.
    void reset();
    [[nodiscard]] const ParticleConfig& config() const { return config_; }
    // Seconds since construction or reset().
    [[nodiscard]] double elapsed() const { return elapsed_; }

private:
    void emit();
    void advance(Particle& p, float dt) const;

    ParticleConfig config_;
    std::uint32_t seed_;
    ParticleRandom random_;
    std::vector<Particle> pool_;
    std::size_t count_ = 0;
    double elapsed_ = 0;
    double emitCarry_ = 0;  // particles owed to the next update, < 1 after each update
    bool active_ = true;
};

}  // namespace engine
