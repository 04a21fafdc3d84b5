#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/app/System.h"
#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioSource;
class NullAudioBackend;

/// The audio service: owns the back end (SDL2_mixer, or the recorder when the engine is
/// headless or no device opens) and the global pause, a setting of the whole program that
/// outlives scene loads. Audio runs on unscaled time: the time scale does not pause it.
class AudioSystem : public System {
  public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    /// Pauses or resumes every sound, including those started while the pause is on.
    void setPaused(bool paused);
    /// Whether the global pause is on.
    bool isPaused() const { return paused_; }

    /// Every audio source on an active object, enabled or not, in scene order (kept-alive
    /// objects included).
    std::vector<AudioSource*> sources() const;

    /// The back end in use (the mixer, or the recorder).
    AudioBackend& backend() { return *backend_; }
    /// The recorder when running headless, else null.
    NullAudioBackend* recorder() const;
    /// The recorded events (empty on the desktop back end).
    const std::vector<SoundEvent>& events() const;

    /// Adds an event to the record, stamped with the current frame.
    void note(SoundEvent::Kind kind, const std::string& source, const std::string& clip = {});

    /// Advances the back end's clock by the unscaled frame time.
    void beginFrame(float unscaledDt) override;

  private:
    std::unique_ptr<AudioBackend> backend_;
    bool paused_ = false;
};

} // namespace engine
