#pragma once
// The sound-effect player: one-shot (or looping) effects by file name, the
// effect and music volumes, and pause and resume. A backend plays them; the
// null backend plays nothing (headless runs, no audio device).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Starts an effect; returns its id (0 when nothing could be played).
    unsigned playEffect(std::string_view file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void setEffectsVolume(float v);
    void setBackgroundMusicVolume(float v);
    [[nodiscard]] float getEffectsVolume() const { return effectsVolume_; }
    [[nodiscard]] float getBackgroundMusicVolume() const { return musicVolume_; }
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void pauseAllEffects();
    void resumeAllEffects();
    [[nodiscard]] bool effectsPaused() const { return effectsPaused_; }
    [[nodiscard]] bool musicPaused() const { return musicPaused_; }

protected:
    virtual unsigned startEffect(std::string_view file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void applyVolumes(float effects, float music) = 0;
    virtual void applyPause(bool effects, bool music) = 0;

private:
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    bool effectsPaused_ = false;
    bool musicPaused_ = false;
};

// Plays nothing and keeps the names of the effects started.
class NullAudio final : public AudioEngine {
public:
    std::vector<std::string> started;

protected:
    unsigned startEffect(std::string_view file, bool, float, float, float) override
    {
        started.emplace_back(file);
        return static_cast<unsigned>(started.size());
    }
    void applyVolumes(float, float) override {}
    void applyPause(bool, bool) override {}
};

AudioEngine& audio();
void setAudio(std::unique_ptr<AudioEngine> engine);

}  // namespace engine
