/*
 * Turns the calls made on a source into voices of the AudioSystem's back end and notes them for
 * the recorder. The source holds only voice ids: one for its own clip, and a list of one-shots
 * with the scale each was started at. No callback announces the end of a voice, so the code asks
 * the back end whether an id still plays and drops finished one-shots when it next looks.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

void AudioSource::describe(Schema& s) {
    s.field("clip", clip_);
    s.field("volume", volume_);
    s.field("mute", mute_);
    s.field("loop", loop_);
    s.field("playOnStart", playOnStart_);
}

AudioSystem* AudioSource::system() {
    if (isDestroyed() || !object_) return nullptr;
    return &engine().system<AudioSystem>();
}

AudioSystem* AudioSource::existingSystem() const {
    // Stopping or querying never opens a device: with no system yet, nothing plays.
    if (isDestroyed() || !object_) return nullptr;
    return engine().findSystem<AudioSystem>();
}

void AudioSource::onCreate() {
    // describe() hands volume_ itself to the schema, past the clamp in setVolume(), so the range
    // is enforced here.
    volume_ = clamp01(volume_);
    if (auto* sys = system(); sys && clip_) sys->backend().prepare(*clip_);
}

void AudioSource::onStart() {
    if (playOnStart_) play();
}

void AudioSource::onDeactivate() {
    stopVoices(false);
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || !clip_) return;
    AudioSystem* sys = system();
    if (!sys) return;
    // Must come before voice_ is overwritten: once the id is lost, this source could no longer
    // stop or mute the old voice.
    if (voice_) sys->backend().stop(voice_);
    voice_ = sys->backend().play({clip_.get(), gain(1.0f), loop_});
    // Noted even when the back end returned 0, so the record shows what was asked for, not what
    // was heard.
    sys->note(SoundEvent::Kind::Play, object().name(), clip_->name());
}

void AudioSource::stop() {
    if (isDestroyed()) return;
    stopVoices(true);
}

void AudioSource::stopVoices(bool record) {
    AudioSystem* sys = existingSystem();
    if (!sys) {
        voice_ = 0;
        oneShots_.clear();
        return;
    }
    // Has to be worked out before the stops below, which would make it false every time.
    const bool sounding = isPlaying() || playingOneShots() > 0;
    // voice_ may be 0 or long ended; the back end ignores such ids.
    sys->backend().stop(voice_);
    for (const auto& o : oneShots_)
        sys->backend().stop(o.voice);
    voice_ = 0;
    oneShots_.clear();
    // An explicit stop is always part of the record; a deactivation only when it cut a sound.
    if (record || sounding) sys->note(SoundEvent::Kind::Stop, object().name());
}

void AudioSource::playOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    AudioSystem* sys = system();
    if (!sys) return;
    // Pruning before each addition keeps the list from growing with every one-shot ever played.
    pruneOneShots();
    const float scale = clamp01(volumeScale);
    const VoiceId v = sys->backend().play({clip, gain(scale), false});
    // The scale is kept so that applyGain() can recompute the gain later: scale 0.4 at volume 0.5
    // gives 0.2, and raising the volume to 1 gives 0.4.
    if (v) oneShots_.push_back({v, scale});
    sys->note(SoundEvent::Kind::OneShot, object().name(), clip->name());
}

bool AudioSource::isPlaying() const {
    auto* sys = existingSystem();
    return sys && voice_ && sys->backend().isPlaying(voice_);
}

// Const because the const query playingOneShots() calls it; the list is mutable for that reason.
void AudioSource::pruneOneShots() const {
    auto* sys = existingSystem();
    if (!sys) {
        oneShots_.clear();
        return;
    }
    std::erase_if(oneShots_, [&](const OneShot& o) { return !sys->backend().isPlaying(o.voice); });
}

int AudioSource::playingOneShots() const {
    if (isDestroyed()) return 0;
    pruneOneShots();
    return static_cast<int>(oneShots_.size());
}

// Recomputes every gain from volume, mute and scale instead of adjusting the current one, so
// unmuting restores the right level even if the volume changed meanwhile.
void AudioSource::applyGain() {
    auto* sys = existingSystem();
    if (!sys) return;
    if (voice_) sys->backend().setGain(voice_, gain(1.0f));
    for (const auto& o : oneShots_)
        sys->backend().setGain(o.voice, gain(o.scale));
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (isDestroyed()) return;
    // Setting the same clip again leaves a playing voice alone.
    if (clip.get() == clip_.get()) return;
    // A new clip ends the old one, as a fresh play of it would.
    if (auto* sys = existingSystem(); sys && voice_) sys->backend().stop(voice_);
    voice_ = 0;
    clip_.set(std::move(clip));
    if (!created_ || !clip_) return;
    if (auto* sys = system()) sys->backend().prepare(*clip_);
}

void AudioSource::setVolume(float v) {
    if (isDestroyed()) return;
    volume_ = clamp01(v);
    applyGain();
}

void AudioSource::setMute(bool m) {
    // An unchanged value returns early, so the record holds only real mute changes.
    if (isDestroyed() || m == mute_) return;
    mute_ = m;
    applyGain();
    if (auto* sys = system())
        sys->note(m ? SoundEvent::Kind::Mute : SoundEvent::Kind::Unmute, object().name());
}

void AudioSource::setLoop(bool l) {
    if (isDestroyed()) return;
    loop_ = l;
}

void AudioSource::setPlayOnStart(bool p) {
    if (isDestroyed()) return;
    playOnStart_ = p;
}

} // namespace engine
