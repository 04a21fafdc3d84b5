#pragma once
#include <cstdint>

#include "engine/audio/SoundEvent.h"

namespace engine {

class AudioClip;

/// A handle to one playing sound; 0 is no sound.
using VoiceId = uint32_t;

/// How to start one voice.
struct VoiceStart {
    const AudioClip* clip = nullptr;
    float gain = 1.0f; ///< 0..1; 0 keeps it playing silently (a muted source).
    bool loop = false; ///< Repeat until stopped.
};

/// The sound device behind the AudioSystem: SDL2_mixer on the desktop, a recorder when headless.
/// The global pause is the back end's to keep: it must also hold voices started while it is on.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    /// Short name for logs ("mixer", "null").
    virtual const char* name() const = 0;
    /// Decodes a clip ahead of its first play so that playing it does not stall a frame.
    virtual void prepare(const AudioClip& /*clip*/) {}
    /// Starts a voice (paused at once when the global pause is on). Returns 0 when it cannot play.
    virtual VoiceId play(const VoiceStart& start) = 0;
    /// Stops a voice; an ended or unknown voice is ignored.
    virtual void stop(VoiceId voice) = 0;
    /// Sets a playing voice's gain, 0..1.
    virtual void setGain(VoiceId voice, float gain) = 0;
    /// True while the voice has not ended or been stopped (a paused voice is still playing).
    virtual bool isPlaying(VoiceId voice) const = 0;
    /// Global pause of every voice, new ones included; lifting it resumes them where they were.
    virtual void setPaused(bool paused) = 0;
    /// Once per frame with the unscaled frame time (s): audio does not follow the time scale.
    virtual void update(float /*unscaledDt*/) {}
    /// Something the game asked of the audio layer, for the recorder (the mixer ignores it).
    virtual void note(const SoundEvent& /*event*/) {}
};

} // namespace engine
