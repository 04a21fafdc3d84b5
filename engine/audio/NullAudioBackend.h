#pragma once
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// The headless back end: no device. Voices run on the unscaled frame clock so that a clip ends
/// after its length, and every play, stop, mute change and pause is recorded with its frame.
class NullAudioBackend : public AudioBackend {
  public:
    /// One voice as the recorder tracks it.
    struct Voice {
        const AudioClip* clip = nullptr;
        float duration = 0.0f; ///< Length of one pass, s.
        float position = 0.0f; ///< Time played so far in the current pass, s.
        float gain = 1.0f;     ///< 0..1.
        bool loop = false;
    };

    const char* name() const override { return "null"; }
    VoiceId play(const VoiceStart& start) override;
    void stop(VoiceId voice) override;
    void setGain(VoiceId voice, float gain) override;
    bool isPlaying(VoiceId voice) const override;
    void setPaused(bool paused) override { paused_ = paused; }
    void update(float unscaledDt) override;
    void note(const SoundEvent& event) override { events_.push_back(event); }

    /// Every recorded event, oldest first.
    const std::vector<SoundEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    /// The voice, or null once it has ended or been stopped.
    const Voice* voice(VoiceId id) const;
    /// Voices still playing (paused ones included).
    std::size_t voiceCount() const { return voices_.size(); }
    /// Whether a listener would hear the voice now: playing, not paused, gain above 0.
    bool isAudible(VoiceId id) const;
    bool paused() const { return paused_; }

  private:
    std::map<VoiceId, Voice> voices_;
    std::vector<SoundEvent> events_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

} // namespace engine
