#pragma once
// The sound-effect player on SDL2_mixer: effects decoded once per file and
// kept, 32 mixing channels so that a new effect never cuts one that is
// playing, the effect and music volumes, and pause and resume. Without an
// audio device it says so once and stays silent; the game goes on.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

    // An output that is held back at first: a browser plays sound only after
    // the player's first gesture. While `ready` says no, effects started are
    // held with their start time on `clock` (seconds). resumeHeld(), called by
    // the host once a frame, starts them when the output runs, each from the
    // point it would have reached by then (those already over are dropped),
    // so sound is in step with the game from the first moment it is heard.
    void setOutputGate(std::function<bool()> ready, std::function<double()> clock);
    // Returns how many held effects it started (0 while the output is held).
    std::size_t resumeHeld();
    [[nodiscard]] std::size_t heldEffects() const { return held_.size(); }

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
    struct Held {
        Mix_Chunk* chunk;
        double startedAt;
        float pan, gain;
    };
    // Plays `c` on a free channel with the effect's volume and panning; the channel or -1.
    int play(Mix_Chunk* c, bool loop, float pan, float gain);
    void freeFinishedTails();
    std::function<bool()> ready_;
    std::function<double()> clock_;
    std::vector<Held> held_;
    // The rests of held effects, which borrow their sound from the decoded
    // chunk, and the channel each plays on.
    std::vector<std::pair<Mix_Chunk*, int>> tails_;
    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    bool effectsPaused_ = false;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

}  // namespace engine
