/*
 * Keeps the one current audio backend and the volume and pause state common to backends. Calls
 * record the new state, report sounds and volumes to the trace if there is one, and then hand over
 * to the backend's start or apply step.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
std::unique_ptr<AudioEngine>& holder()
{
    static std::unique_ptr<AudioEngine> engine = std::make_unique<NullAudio>();
    return engine;
}
}  // namespace

AudioEngine& audio() { return *holder(); }
// Null brings back the silent backend, so audio() has an engine to return. The old engine is
// destroyed, and references to it with it.
void setAudio(std::unique_ptr<AudioEngine> engine) { holder() = engine ? std::move(engine) : std::make_unique<NullAudio>(); }

unsigned AudioEngine::playEffect(std::string_view file, bool loop, float pitch, float pan, float gain)
{
    // Traced before the lookup, so a missing sound shows up too.
    if (trace()) trace()->sound(file);
    // A missing sound is reported once, whatever the backend; then silence.
    if (!Assets::instance().resolve(file)) return 0;
    return startEffect(file, loop, pitch, pan, gain);
}

void AudioEngine::setEffectsVolume(float v)
{
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (trace()) trace()->volume(effectsVolume_, musicVolume_);
    applyVolumes(effectsVolume_, musicVolume_);
}

void AudioEngine::setBackgroundMusicVolume(float v)
{
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (trace()) trace()->volume(effectsVolume_, musicVolume_);
    applyVolumes(effectsVolume_, musicVolume_);
}

void AudioEngine::pauseBackgroundMusic()
{
    // Both flags are passed on, so pausing music leaves paused effects paused.
    musicPaused_ = true;
    applyPause(effectsPaused_, musicPaused_);
}

void AudioEngine::resumeBackgroundMusic()
{
    musicPaused_ = false;
    applyPause(effectsPaused_, musicPaused_);
}

void AudioEngine::pauseAllEffects()
{
    effectsPaused_ = true;
    applyPause(effectsPaused_, musicPaused_);
}

void AudioEngine::resumeAllEffects()
{
    effectsPaused_ = false;
    applyPause(effectsPaused_, musicPaused_);
}

}  // namespace engine
