// The desktop back end on SDL2_mixer, run on SDL's dummy driver (no sound card needed): voices
// overlap on separate channels beyond the first channel count, and the global pause holds
// channels started while it is on, which SDL_mixer itself would start unpaused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerAudioBackend.h"

using namespace engine;

namespace {

// A minute of silence (8 kHz, 8 bit): long enough that no sound in a test ends on its own,
// however slowly the machine runs, since the dummy driver plays in real time.
std::filesystem::path writeLongClip() {
    const auto path =
        std::filesystem::temp_directory_path() / ("parkrider_long_" + std::to_string(::getpid()) + ".wav");
    const uint32_t bytes = 8000 * 60;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(bytes);
    const std::string silence(bytes, static_cast<char>(128));
    out.write(silence.data(), bytes);
    return path;
}

class MixerTest : public ::testing::Test {
  protected:
    static EngineConfig desktop() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineConfig c;
        c.headless = false;
        return c;
    }
    void SetUp() override {
        mixer = dynamic_cast<MixerAudioBackend*>(&engine.system<AudioSystem>().backend());
        if (!mixer) GTEST_SKIP() << "SDL2_mixer did not open even on the dummy driver";
    }

    void TearDown() override { std::filesystem::remove(longFile); }

    Engine engine{desktop()};
    MixerAudioBackend* mixer = nullptr;
    std::shared_ptr<AudioClip> loopClip =
        AudioClip::load(std::string(PARKRIDER_ASSETS_DIR) + "/audio/loop_freewheel.wav");
    std::filesystem::path longFile = writeLongClip();
    std::shared_ptr<AudioClip> hit = AudioClip::load(longFile);
};

TEST_F(MixerTest, OneShotsOverlapBeyondTheInitialChannelCount) {
    auto& src = engine.createObject("Bike").addComponent<AudioSource>();
    src.setClip(loopClip);
    src.setLoop(true);
    src.play();
    for (int i = 0; i < 40; ++i)
        src.playOneShot(hit.get());
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 40);
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 0);
}

TEST_F(MixerTest, GlobalPauseHoldsChannelsStartedWhileOn) {
    auto& music = engine.createObject("Music").addComponent<AudioSource>();
    music.setClip(loopClip);
    music.setLoop(true);
    music.play();
    engine.system<AudioSystem>().setPaused(true);
    auto& pedal = engine.createObject("Pedal").addComponent<AudioSource>();
    pedal.setClip(loopClip);
    pedal.setLoop(true);
    pedal.play();

    // Voice ids are handed out in order: 1 is the music, 2 the pedal sound started while paused.
    EXPECT_TRUE(mixer->isChannelPaused(1));
    EXPECT_TRUE(mixer->isChannelPaused(2)) << "a channel started during the pause must be paused too";
    EXPECT_TRUE(pedal.isPlaying());

    engine.system<AudioSystem>().setPaused(false);
    EXPECT_FALSE(mixer->isChannelPaused(1));
    EXPECT_FALSE(mixer->isChannelPaused(2));
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(MixerTest, RestartReusesNoStaleVoice) {
    auto& src = engine.createObject("Cue").addComponent<AudioSource>();
    src.setClip(hit);
    src.play();
    src.play();
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    // The stopped voices' channels are free again and a new play is tracked on its own.
    src.play();
    EXPECT_TRUE(src.isPlaying());
}

} // namespace
