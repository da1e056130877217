/*
 * Runs one emitter as a fixed pool whose first count_ slots are alive. Each update ages and moves
 * those slots, fills free ones through emit, and only then advances the clock. emit fixes a
 * particle's start values and total changes at birth, and advance interpolates them by the share
 * of life used. Random numbers are drawn only in emit, in a fixed order, so reordering its draws
 * changes the effect a seed produces.
 */
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
// Longest step simulated at once; keeps every product within float range.
constexpr double kMaxStep = 1e6;
// Pool bound for configs that did not come through the reader.
constexpr int kPoolLimit = 10000;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Counter-clockwise from the x axis: 90 degrees with radius 5 gives about (0, 5).
Vec2 polar(float degrees, float radius)
{
    const float a = degrees * kRadiansPerDegree;
    return {std::cos(a) * radius, std::sin(a) * radius};
}

}  // namespace

// PCG32 (XSH RR): 64-bit state, 32-bit output.
void ParticleRandom::reseed(std::uint32_t seed)
{
    // Starting from zero makes the first next() leave a known state; the second mixes the seed in
    // before any output is used.
    state_ = 0;
    next();
    state_ += 0x853c49e6748fea9bULL ^ (static_cast<std::uint64_t>(seed) * 0x9e3779b97f4a7c15ULL);
    next();
}

std::uint32_t ParticleRandom::next()
{
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // A rotation right by rot. The mask matters when rot is 0: a shift by 32 would be undefined,
    // while 32 & 31 gives 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float ParticleRandom::symmetric()
{
    // 24 bits: exactly representable in a float.
    return static_cast<float>(next() >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// The pool size reads config_, not the moved-from parameter, and so relies on config_ being
// declared before pool_. A negative maximum gives an empty pool.
ParticleEmitter::ParticleEmitter(ParticleConfig config, std::uint32_t seed)
    : config_(std::move(config)), seed_(seed), random_(seed),
      pool_(static_cast<std::size_t>(std::clamp(config_.maxParticles, 0, kPoolLimit)))
{
}

void ParticleEmitter::reset()
{
    // The pool keeps its old contents, since emit overwrites every field of a slot it hands out.
    random_.reseed(seed_);
    count_ = 0;
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = true;
}

void ParticleEmitter::update(double dt)
{
    if (!(dt > 0)) return;  // also refuses NaN
    dt = std::min(dt, kMaxStep);
    const auto step = static_cast<float>(dt);

    // Age and move; a dead particle takes the last one's place.
    for (std::size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.timeToLive -= step;
        if (p.timeToLive <= 0) {
            // i stays put because the particle moved here has not been aged yet in this step. This
            // changes the order of the particles.
            p = pool_[--count_];
            continue;
        }
        advance(p, step);
        ++i;
    }

    if (active_) {
        // Only the part of this step inside the duration emits.
        double emitting = dt;
        // With duration 1, elapsed 0.9 and a step of 0.25, only 0.1 second emits.
        if (config_.duration >= 0) emitting = std::clamp(config_.duration - elapsed_, 0.0, dt);
        // At 50 per second a 0.05 step adds 2.5: two are emitted now and 0.5 is carried over.
        emitCarry_ += static_cast<double>(config_.emissionRate) * emitting;
        // Bounded by the free slots, whatever the rate and step.
        for (std::size_t room = pool_.size() - count_; emitCarry_ >= 1 && room > 0; --room) {
            emit();
            emitCarry_ -= 1;
        }
        // A full pool drops what did not fit instead of bursting later.
        if (emitCarry_ >= 1) emitCarry_ -= std::floor(emitCarry_);
    }

    // Comes after emission, which needs the time at the start of the step. It also runs after
    // stop().
    elapsed_ += dt;
    if (config_.duration >= 0 && elapsed_ >= config_.duration) active_ = false;
}

void ParticleEmitter::emit()
{
    const ParticleConfig& c = config_;
    ParticleRandom& rnd = random_;

    // Every draw happens whether or not the particle lives, so that one
    // config and seed always walk the same sequence.
    const float life = c.particleLifespan + c.particleLifespanVariance * rnd.symmetric();
    // Braces evaluate left to right, so x is always drawn before y.
    const Vec2 origin{c.sourcePositionVarianceX * rnd.symmetric(), c.sourcePositionVarianceY * rnd.symmetric()};
    const float angle = c.angle + c.angleVariance * rnd.symmetric();

    const float startSize = std::max(0.0f, c.startParticleSize + c.startParticleSizeVariance * rnd.symmetric());
    const float finishDraw = c.finishParticleSize + c.finishParticleSizeVariance * rnd.symmetric();
    // Compares the configured value, not the draw, so variance cannot hide the -1 marker.
    const float finishSize = c.finishParticleSize == -1.0f ? startSize : std::max(0.0f, finishDraw);

    const float startRotation = c.rotationStart + c.rotationStartVariance * rnd.symmetric();
    const float finishRotation = c.rotationEnd + c.rotationEndVariance * rnd.symmetric();

    const float startBase[4] = {c.startColorRed, c.startColorGreen, c.startColorBlue, c.startColorAlpha};
    const float startVar[4] = {c.startColorVarianceRed, c.startColorVarianceGreen, c.startColorVarianceBlue,
                               c.startColorVarianceAlpha};
    const float finishBase[4] = {c.finishColorRed, c.finishColorGreen, c.finishColorBlue, c.finishColorAlpha};
    const float finishVar[4] = {c.finishColorVarianceRed, c.finishColorVarianceGreen, c.finishColorVarianceBlue,
                                c.finishColorVarianceAlpha};
    float startColor[4], finishColor[4];
    for (int i = 0; i < 4; ++i) startColor[i] = clamp01(startBase[i] + startVar[i] * rnd.symmetric());
    for (int i = 0; i < 4; ++i) finishColor[i] = clamp01(finishBase[i] + finishVar[i] * rnd.symmetric());

    // The draws of both modes, always all of them.
    const float speed = c.speed + c.speedVariance * rnd.symmetric();
    const float radialAccel = c.radialAcceleration + c.radialAccelVariance * rnd.symmetric();
    const float tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * rnd.symmetric();
    const float startRadius = c.maxRadius + c.maxRadiusVariance * rnd.symmetric();
    const float endRadius = c.minRadius + c.minRadiusVariance * rnd.symmetric();
    const float degreesPerSecond = c.rotatePerSecond + c.rotatePerSecondVariance * rnd.symmetric();

    // No slot is taken, yet update still counts this as one emission. Past this point life is
    // positive, so advance can divide by it.
    if (!(life > 0)) return;  // born dead

    Particle& p = pool_[count_++];
    p.timeToLive = life;
    p.life = life;
    p.origin = origin;
    p.startSize = startSize;
    p.deltaSize = finishSize - startSize;
    p.startRotation = startRotation;
    p.deltaRotation = finishRotation - startRotation;
    for (int i = 0; i < 4; ++i) {
        p.startColor[i] = startColor[i];
        p.deltaColor[i] = finishColor[i] - startColor[i];
    }
    if (c.radial) {
        // Slots are reused, so each mode clears the fields of the other.
        p.velocity = {};
        p.radialAccel = p.tangentialAccel = 0;
        p.angle = std::fmod(angle, 360.0f);
        p.degreesPerSecond = degreesPerSecond;
        p.startRadius = startRadius;
        p.deltaRadius = endRadius - startRadius;
        p.pos = origin + polar(p.angle, startRadius);
    } else {
        p.velocity = polar(angle, speed);
        p.radialAccel = radialAccel;
        p.tangentialAccel = tangentialAccel;
        p.angle = p.degreesPerSecond = p.startRadius = p.deltaRadius = 0;
        p.pos = origin;
    }
    p.size = startSize;
    p.rotation = startRotation;
    p.r = startColor[0];
    p.g = startColor[1];
    p.b = startColor[2];
    p.a = startColor[3];
}

void ParticleEmitter::advance(Particle& p, float dt) const
{
    // With life 2 and 1.5 left, progress is 0.25.
    const float progress = std::clamp(1.0f - p.timeToLive / p.life, 0.0f, 1.0f);

    if (config_.radial) {
        p.angle = std::fmod(p.angle + p.degreesPerSecond * dt, 360.0f);
        // A radius going from 100 to 20 has a delta of -80, so at progress 0.25 it is 80.
        p.pos = p.origin + polar(p.angle, p.startRadius + p.deltaRadius * progress);
    } else {
        // Radial and tangential accelerations act along and across the line
        // from the emitter's origin; tangential turns counter-clockwise.
        const float distance = std::hypot(p.pos.x, p.pos.y);
        // At the exact centre there is no direction; a zero vector avoids dividing by zero and
        // leaves only gravity.
        const Vec2 out = distance > 0 ? Vec2{p.pos.x / distance, p.pos.y / distance} : Vec2{};
        const Vec2 across{-out.y, out.x};
        const Vec2 accel = Vec2{config_.gravityX, config_.gravityY} + out * p.radialAccel + across * p.tangentialAccel;
        // Velocity changes first and the new value moves the particle: from rest, gravity -100
        // over 0.1 gives velocity -10 and a move of -1.
        p.velocity = p.velocity + accel * dt;
        p.pos = p.pos + p.velocity * dt;
    }

    p.size = p.startSize + p.deltaSize * progress;
    p.rotation = p.startRotation + p.deltaRotation * progress;
    p.r = p.startColor[0] + p.deltaColor[0] * progress;
    p.g = p.startColor[1] + p.deltaColor[1] * progress;
    p.b = p.startColor[2] + p.deltaColor[2] * progress;
    p.a = p.startColor[3] + p.deltaColor[3] * progress;
}

}  // namespace engine
