// The SDL2_mixer sound player on SDL's silent "dummy" audio device, which
// mixes like a real one: effects decoded once, 32 channels where a new
// effect never cuts a playing one, volumes, pause, and no device at all.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "tests/support/Headless.h"

using engine::MixerAudio;

namespace {

// A mono 16-bit WAV of `seconds` of silence: long enough that nothing ends
// while a test runs.
void writeSilence(const std::string& path, int seconds)
{
    const std::uint32_t rate = 22050, samples = rate * static_cast<std::uint32_t>(seconds), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Integers go out in the host's own byte order, which matches WAV's little-endian fields on a
    // little-endian machine.
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, then the samples. For 30 s that is 36 + 1,323,000.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, 2 bytes per
    // frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    const std::vector<char> zero(bytes, 0);
    out.write(zero.data(), static_cast<std::streamsize>(zero.size()));
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before open(): SDL picks its audio driver from this variable when audio
        // starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = tempFolder();
        writeSilence(dir_ + "/long.wav", 30);
        // A file that is found but cannot be decoded, unlike a name that does not exist at all.
        std::ofstream(dir_ + "/noise.mp3") << "this is not a sound";
        engine::Assets::instance().setSearchPaths({dir_, QUIZZARO_SOURCE_ASSETS});
        audio_ = MixerAudio::open();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(audio_->hasDevice()) << SDL_GetError();
    }
    void TearDown() override
    {
        audio_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::string dir_;
    std::unique_ptr<MixerAudio> audio_;
};

TEST_F(Mixer, ThirtyTwoEffectsPlayTogetherAndAThirtyThirdCutsNone)
{
    // An id of 0 means the effect did not start. At 30 s each, the effects keep their channels
    // busy until the checks below are done.
    for (int i = 0; i < MixerAudio::kChannels; ++i) EXPECT_NE(audio_->playEffect("long.wav"), 0u) << i;
    EXPECT_EQ(audio_->playingChannels(), MixerAudio::kChannels);
    EXPECT_EQ(audio_->playEffect("long.wav"), 0u) << "no free channel: the new effect is the one dropped";
    EXPECT_EQ(audio_->playingChannels(), MixerAudio::kChannels);
    EXPECT_EQ(audio_->cachedEffects(), 1u) << "the file is decoded once";
}

TEST_F(Mixer, TheGamesMp3EffectsDecode)
{
    for (const char* name : {"TapSound.mp3", "ClockSound.mp3", "StartSOund.MP3"}) {
        EXPECT_NE(audio_->playEffect(name), 0u) << name << ": " << Mix_GetError();
    }
}

// Each name is tried twice, so a second failure must leave the single report as it was. One name
// has no file, the other has one without sound data, and both must end up under the name that was
// asked for.
TEST_F(Mixer, AMissingOrBrokenEffectIsSilenceReportedOnce)
{
    for (const char* name : {"nowhere.mp3", "noise.mp3"}) {
        EXPECT_EQ(audio_->playEffect(name), 0u) << name;
        EXPECT_EQ(audio_->playEffect(name), 0u) << name;
        EXPECT_EQ(engine::Assets::instance().reportedMissing().count(name), 1u) << name;
    }
    EXPECT_EQ(audio_->playingChannels(), 0);
    EXPECT_NE(audio_->playEffect("long.wav"), 0u) << "the player goes on";
}

TEST_F(Mixer, EffectVolumeReachesPlayingAndNewChannels)
{
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    audio_->setEffectsVolume(0.5f);
    // MIX_MAX_VOLUME is 128, so 0.5 gives 64. The fixed channel numbers in this test rely on
    // effects taking the lowest free channel: 0, then 1, then 2.
    EXPECT_EQ(audio_->channelVolume(0), MIX_MAX_VOLUME / 2);
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    EXPECT_EQ(audio_->channelVolume(1), MIX_MAX_VOLUME / 2);
    audio_->setEffectsVolume(0.0f);
    audio_->setBackgroundMusicVolume(0.0f);
    EXPECT_EQ(audio_->channelVolume(0), 0);
    EXPECT_EQ(audio_->channelVolume(1), 0);
    // Passing -1 asks for the music volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    ASSERT_NE(audio_->playEffect("long.wav", false, 1.0f, 0.0f, 1.0f), 0u) << "sound off still starts effects";
    EXPECT_EQ(audio_->channelVolume(2), 0);
}

TEST_F(Mixer, PausingHoldsEveryEffectAndEffectsStartedMeanwhile)
{
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    audio_->pauseAllEffects();
    // With -1, Mix_Paused counts the paused channels.
    EXPECT_EQ(Mix_Paused(-1), 2);
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    // The third effect gets a channel and an id but starts out paused, so the single resume below
    // has to release all three.
    EXPECT_EQ(Mix_Paused(-1), 3);
    audio_->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(audio_->playingChannels(), 3);
}

TEST_F(Mixer, EffectsStartedBeforeTheOutputRunsAreHeardInStepOnceItDoes)
{
    bool ready = false;
    double clock = 0;
    // The player asks the first function whether output runs and the second for the time in
    // seconds. The test moves both by assigning to the locals.
    audio_->setOutputGate([&] { return ready; }, [&] { return clock; });
    Mix_Chunk* whole = nullptr;
    ASSERT_NE(audio_->playEffect("long.wav"), 0u) << "held, not refused";
    clock = 29.5;
    ASSERT_NE(audio_->playEffect("long.wav"), 0u);
    EXPECT_EQ(audio_->playingChannels(), 0);
    EXPECT_EQ(audio_->heldEffects(), 2u);

    clock = 31;
    // At 31 s the first effect is already over, yet both stay held: nothing is sorted out until
    // the gate opens.
    EXPECT_EQ(audio_->resumeHeld(), 0u);
    EXPECT_EQ(audio_->heldEffects(), 2u) << "still no output";

    ready = true;
    // The result counts effects started, not effects taken off the hold list: two leave it and one
    // plays.
    EXPECT_EQ(audio_->resumeHeld(), 1u);
    EXPECT_EQ(audio_->heldEffects(), 0u);
    ASSERT_EQ(audio_->playingChannels(), 1) << "the effect from 0 s was over by 31 s; the one from 29.5 s is not";
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    // Bytes for one sample on every channel, in the device's format; 16-bit stereo would give 16 /
    // 8 * 2 = 4.
    const auto frameBytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    for (int ch = 0; ch < MixerAudio::kChannels; ++ch) {
        if (Mix_Playing(ch) == 0) continue;
        // The chunk on the channel holds only what is left to play, so its length shows how much
        // was skipped.
        whole = Mix_GetChunk(ch);
        // A cut inside a frame would shift sample bytes or swap the channels for the rest of the
        // sound.
        EXPECT_EQ(whole->alen % frameBytes, 0u);
        EXPECT_NEAR(static_cast<double>(whole->alen / frameBytes) / frequency, 28.5, 0.01)
            << "1.5 s into its 30 s at 31 s: the rest plays";
    }

    const unsigned now = audio_->playEffect("long.wav");
    EXPECT_NE(now, 0u);
    EXPECT_EQ(audio_->playingChannels(), 2) << "with the output running, effects start at once";
}

TEST(MixerWithoutDevice, SaysSoOnceAndPlaysNothing)
{
    // A driver name SDL does not know makes opening the device fail; open() must still return a
    // usable player.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    auto audio = MixerAudio::open();
    const std::string said = ::testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audio->hasDevice());
    // One newline in the captured text means exactly one line was printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound"), std::string::npos) << said;
    EXPECT_EQ(audio->playEffect("TapSound.mp3"), 0u);
    audio->setEffectsVolume(0.3f);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    // The volume is remembered even though there is no channel to apply it to.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.3f);
}

}  // namespace
