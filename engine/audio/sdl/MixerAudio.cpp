/*
 * Plays sound effects through SDL_mixer, or does nothing when no device could be opened, which the
 * entry points learn from open_. A started effect goes through chunk(), which decodes a file once
 * and caches the result, and then play(), which puts it on a free channel. While the output gate
 * is closed, one-shot effects wait in held_ until resumeHeld() starts what is left of them. Those
 * remainders borrow the cached sample data, so tails_ has to be freed before chunks_.
 */
#include "engine/audio/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/Assets.h"

namespace engine {

namespace {

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp also matters below zero: Mix_Volume
// takes a negative volume as a query and would change nothing.
int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

#if defined(__linux__)
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes its own lines to standard error when there is no
// sound card; while the device is being opened they are kept quiet, so that a
// machine without sound gets the one line below. (SDL loads ALSA itself; it
// is only looked up here, never required.)
class QuietAlsa {
public:
    QuietAlsa()
    {
        // RTLD_NOLOAD finds a copy the process already has; only without one is the library
        // loaded. Either way the handle counts as a reference, which the destructor gives back.
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (library_ == nullptr) library_ = dlopen("libasound.so.2", RTLD_LAZY);
        if (library_ != nullptr) {
            setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        }
        if (setHandler_ != nullptr) setHandler_(&quietAlsaError);
    }
    ~QuietAlsa()
    {
        // Passing null restores ALSA's default handler. This comes before dlclose, which may
        // unload the code being called.
        if (setHandler_ != nullptr) setHandler_(nullptr);
        if (library_ != nullptr) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};
#else
// No ALSA elsewhere (a browser has Web Audio): nothing to quieten.
struct QuietAlsa {
    QuietAlsa() {}
};
#endif

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open()
{
    // Starts out as a closed player, so each failure below can hand back this same object.
    std::unique_ptr<MixerAudio> a(new MixerAudio());
    const QuietAlsa quiet;
    const auto silent = [&](const char* what) {
        std::fprintf(stderr, "quizzaro: no sound: %s (%s); the game goes on silent\n", what, SDL_GetError());
        return std::move(a);
    };
    // Only a subsystem started here is shut down here; one that the host had already started is
    // left running.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent("the audio system could not start");
        a->ownsAudioSubsystem_ = true;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
        // Undone here because the destructor returns early for a player that never opened.
        Mix_Quit();
        if (a->ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a->ownsAudioSubsystem_ = false;
        return silent("no audio device could be opened");
    }
    Mix_AllocateChannels(kChannels);
    Mix_Volume(-1, MIX_MAX_VOLUME);
    // Set last: from here on the destructor is responsible for closing the device.
    a->open_ = true;
    return a;
}

MixerAudio::~MixerAudio()
{
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Tails go first, while the decoded chunks whose buffers they point into still exist.
    for (auto& t : tails_) Mix_FreeChunk(t.first);
    tails_.clear();
    for (auto& [name, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the decoded sound, or null when the file is missing or cannot be decoded. The null is
// cached too, so a bad file costs one attempt. The cache keeps ownership: callers must not free
// the result.
Mix_Chunk* MixerAudio::chunk(std::string_view file)
{
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (auto path = Assets::instance().resolve(file)) {
        c = Mix_LoadWAV(path->string().c_str());
        if (c == nullptr) Assets::instance().reportOnce(file, "cannot be decoded as a sound");
    }
    chunks_.emplace(std::string(file), c);
    return c;
}

int MixerAudio::play(Mix_Chunk* c, bool loop, float pan, float gain)
{
    // A free channel or none: with every channel busy the new effect is
    // dropped rather than cutting one that plays (the clock tick, say).
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return ch;
    // Channels are reused and keep their last volume, so it is set on each play. Effects volume
    // 0.8 with gain 1.5 makes 1.2, which is clamped to 128.
    Mix_Volume(ch, mixerVolume(effectsVolume_ * gain));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Panning only turns down the far side: pan 0.5 gives left 128 and right 255, pan -1 gives
    // left 255 and right 0.
    const auto side = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    Mix_SetPanning(ch, side(1.0f - p), side(1.0f + p));  // 255, 255 at the centre removes the effect
    // Mix_Pause(-1) reached only the channels active at that time, so an effect started during a
    // pause is paused by itself.
    if (effectsPaused_) Mix_Pause(ch);
    return ch;
}

unsigned MixerAudio::startEffect(std::string_view file, bool loop, float /*pitch: the mixer plays at 1.0 only*/,
                                 float pan, float gain)
{
    if (!open_) return 0;
    Mix_Chunk* c = chunk(file);
    if (c == nullptr) return 0;
    // Loops are not held and go straight to the mixer. clock_ is called unchecked, so a gate needs
    // both of its functions.
    if (ready_ && !ready_() && !loop) {
        held_.push_back(Held{c, clock_(), pan, gain});
    } else if (play(c, loop, pan, gain) < 0) {
        return 0;
    }
    // A held effect gets its id now, before it has a channel. Zero means failure, so the counter
    // skips it when it wraps.
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    return id;
}

void MixerAudio::setOutputGate(std::function<bool()> ready, std::function<double()> clock)
{
    ready_ = std::move(ready);
    clock_ = std::move(clock);
}

void MixerAudio::freeFinishedTails()
{
    std::erase_if(tails_, [](const std::pair<Mix_Chunk*, int>& t) {
        // Both tests are needed: a finished channel still reports its last chunk, and a busy one
        // may since have been given to another effect.
        if (Mix_Playing(t.second) != 0 && Mix_GetChunk(t.second) == t.first) return false;
        Mix_FreeChunk(t.first);
        return true;
    });
}

std::size_t MixerAudio::resumeHeld()
{
    if (!open_) return 0;
    // Done even when nothing is held, since tails from earlier calls end in later frames.
    freeFinishedTails();
    if (held_.empty() || (ready_ && !ready_())) return 0;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        held_.clear();
        return 0;
    }
    const auto frameBytes = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    const double now = clock_();
    std::size_t started = 0;
    for (const Held& h : held_) {
        // Cutting to whole frames keeps the samples and the left and right channels aligned. At
        // 44100 Hz in 16-bit stereo, half a second late is 22050 frames, or 88200 bytes.
        const auto frames = static_cast<Uint32>(std::max(0.0, now - h.startedAt) * frequency);
        const auto skip = static_cast<Uint32>(frames * frameBytes);
        // This also keeps the unsigned subtraction below from wrapping.
        if (skip >= h.chunk->alen) continue;  // over before it could be heard
        // Makes a chunk that points into the decoded buffer without copying it; freeing it leaves
        // that buffer alone.
        Mix_Chunk* tail = Mix_QuickLoad_RAW(h.chunk->abuf + skip, h.chunk->alen - skip);
        if (tail == nullptr) continue;
        const int ch = play(tail, false, h.pan, h.gain);
        if (ch < 0) {
            Mix_FreeChunk(tail);
            continue;
        }
        tails_.emplace_back(tail, ch);
        ++started;
    }
    held_.clear();
    return started;
}

void MixerAudio::applyVolumes(float effects, float music)
{
    // Kept even without a device; play() uses it for effects started later.
    effectsVolume_ = effects;
    if (!open_) return;
    Mix_Volume(-1, mixerVolume(effects));
    Mix_VolumeMusic(mixerVolume(music));
}

void MixerAudio::applyPause(bool effects, bool music)
{
    effectsPaused_ = effects;
    if (!open_) return;
    if (effects) Mix_Pause(-1);
    else Mix_Resume(-1);
    if (music) Mix_PauseMusic();
    else Mix_ResumeMusic();
}

int MixerAudio::playingChannels() const { return open_ ? Mix_Playing(-1) : 0; }

// A volume of -1 asks the mixer for the current value without changing it.
int MixerAudio::channelVolume(int channel) const { return open_ ? Mix_Volume(channel, -1) : 0; }

}  // namespace engine
