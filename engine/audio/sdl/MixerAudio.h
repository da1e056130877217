#pragma once
// The sound-effect player on SDL2_mixer: effects decoded once per file and
// kept, 32 mixing channels so that a new effect never cuts one that is
// playing, the effect and music volumes, and pause and resume. Without an
// audio device it says so once and stays silent; the game goes on.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/Audio.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio final : public AudioEngine {
public:
    static constexpr int kChannels = 32;

    // Opens the audio device (initialising SDL's audio if needed). On
    // failure, writes one warning line to standard error and gives a player
    // that plays nothing.
    static std::unique_ptr<MixerAudio> open();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // False when no device could be opened.
    [[nodiscard]] bool hasDevice() const { return open_; }
    // Files decoded so far (a file that failed counts too: it is not tried again).
    [[nodiscard]] std::size_t cachedEffects() const { return chunks_.size(); }
    // Channels playing now (paused ones included).
    [[nodiscard]] int playingChannels() const;
    // The mixer's volume of a channel, 0..128.
    [[nodiscard]] int channelVolume(int channel) const;

protected:
    unsigned startEffect(std::string_view file, bool loop, float pitch, float pan, float gain) override;
    void applyVolumes(float effects, float music) override;
    void applyPause(bool effects, bool music) override;

private:
    MixerAudio() = default;
    Mix_Chunk* chunk(std::string_view file);

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Mix_Chunk*, StringHash, std::equal_to<>> chunks_;
    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    bool effectsPaused_ = false;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

}  // namespace engine
