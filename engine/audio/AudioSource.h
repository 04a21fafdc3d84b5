#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

/// Plays sounds on its object: its own clip (play, stop, loop), and one-shots of any clip on top
/// of whatever it plays, so effects overlap. Mute keeps everything playing silently. Sounds stop
/// when the source is deactivated or destroyed; calls on a destroyed source are ignored.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
  public:
    void describe(Schema& s) override;
    void onCreate() override;
    void onStart() override;
    void onDeactivate() override;

    /// Starts the source's own clip from its beginning, restarting it when it already plays.
    /// Nothing plays when the clip is unset or the source is not active.
    void play();
    /// Stops the own clip and every one-shot of this source.
    void stop();
    /// Plays `clip` once on top of what the source plays, at volume × `volumeScale` (0..1).
    void playOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    /// Same, for a clip field of scene data.
    void playOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.0f) {
        playOneShot(clip.get(), volumeScale);
    }
    /// True while the own clip plays (paused by the global pause counts as playing); one-shots
    /// do not count.
    bool isPlaying() const;
    /// One-shots of this source that are still playing.
    int playingOneShots() const;

    /// The source's own clip; null when unset.
    const AudioClip* clip() const { return clip_.get(); }
    /// Replaces the own clip; a playing own clip stops (one-shots play on).
    void setClip(std::shared_ptr<AudioClip> clip);
    /// Volume, 0..1 (clamped); one-shots follow it too.
    float volume() const { return volume_; }
    void setVolume(float v);
    /// Silences the source (its own clip and its one-shots) without stopping it.
    bool mute() const { return mute_; }
    void setMute(bool m);
    /// Whether the own clip repeats; takes effect at the next play.
    bool loop() const { return loop_; }
    void setLoop(bool l);
    /// Whether the own clip starts by itself when the source starts.
    bool playOnStart() const { return playOnStart_; }
    void setPlayOnStart(bool p);

  private:
    AudioSystem* system();
    AudioSystem* existingSystem() const;
    float gain(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    void stopVoices(bool record);
    void pruneOneShots() const;
    void applyGain();

    AssetRef<AudioClip> clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnStart_ = false;

    VoiceId voice_ = 0;
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    mutable std::vector<OneShot> oneShots_;
};

} // namespace engine
