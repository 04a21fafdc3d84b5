#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

/// The desktop back end on SDL2_mixer: one mixer channel per voice, the channel count grown on
/// demand. SDL_mixer starts every channel unpaused, so the global pause is our own flag and each
/// channel started while it is on is paused before it is heard.
class MixerAudioBackend : public AudioBackend {
  public:
    /// Opens the default sound device, or SDL's dummy driver when none opens (a machine with no
    /// sound card still runs with a window). Null, with the reason in `why`, when neither opens.
    static std::unique_ptr<MixerAudioBackend> open(std::string* why);
    ~MixerAudioBackend() override;

    const char* name() const override { return "mixer"; }
    void prepare(const AudioClip& clip) override;
    VoiceId play(const VoiceStart& start) override;
    void stop(VoiceId voice) override;
    void setGain(VoiceId voice, float gain) override;
    bool isPlaying(VoiceId voice) const override;
    void setPaused(bool paused) override;

    /// True when the real device did not open and SDL's dummy driver plays instead.
    bool usingDummyDriver() const { return dummy_; }
    /// Whether the voice's channel is paused (the global pause holds it).
    bool isChannelPaused(VoiceId voice) const;

  private:
    explicit MixerAudioBackend(bool dummy) : dummy_(dummy) {}
    Mix_Chunk* chunk(const AudioClip& clip);
    int freeChannel();
    int channelOf(VoiceId voice) const;

    std::unordered_map<uint64_t, Mix_Chunk*> chunks_; ///< Decoded clips by clip serial.
    std::vector<VoiceId> channelVoice_;               ///< The voice each channel last played.
    VoiceId next_ = 1;
    bool paused_ = false;
    bool dummy_ = false;
};

} // namespace engine
