/*
 * Chooses the sound back end once, at construction, and from then on relays the pause state, the
 * frame time and event notes to it. Sources start voices through backend() and report through
 * note(); events() gives the record back only when the back end is the recorder, and the run
 * report turns that into JSON.
 */
#include "engine/audio/AudioSystem.h"

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/log/Log.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine) : System(engine) {
    if (!engine.config().headless) {
        std::string why;
        backend_ = MixerAudioBackend::open(&why);
        if (!backend_) Log::warning("audio: no sound device (" + why + "); sounds are only recorded");
    }
    // Covers both a headless run and a device that failed to open. backend_ is therefore set once
    // construction ends, and the other methods use it unchecked.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::setPaused(bool paused) {
    // Repeating the current state adds no second event to the record.
    if (paused == paused_) return;
    paused_ = paused;
    backend_->setPaused(paused);
    note(paused ? SoundEvent::Kind::Pause : SoundEvent::Kind::Resume, {});
}

std::vector<AudioSource*> AudioSystem::sources() const {
    // Disabled sources count too: muting "every source present" must reach them before they are
    // enabled again.
    std::vector<AudioSource*> out;
    engine().forEachComponentWhile([&](Component& c) {
        if (auto* s = dynamic_cast<AudioSource*>(&c)) out.push_back(s);
        return true;
    });
    return out;
}

NullAudioBackend* AudioSystem::recorder() const {
    return dynamic_cast<NullAudioBackend*>(backend_.get());
}

const std::vector<SoundEvent>& AudioSystem::events() const {
    // Static, because the function returns a reference that must outlive the call when there is no
    // recorder.
    static const std::vector<SoundEvent> none;
    const NullAudioBackend* r = recorder();
    return r ? r->events() : none;
}

void AudioSystem::note(SoundEvent::Kind kind, const std::string& source, const std::string& clip) {
    backend_->note({engine().time().frameCount(), kind, source, clip});
}

void AudioSystem::beginFrame(float unscaledDt) {
    backend_->update(unscaledDt);
}

namespace {
// The runner's "sounds" block: every recorded play, one-shot, stop, mute change and pause.
nlohmann::json soundsReport(Engine& engine) {
    const AudioSystem* audio = engine.findSystem<AudioSystem>();
    // A run without an audio system reports an empty array.
    return audio ? soundEventsJson(audio->events()) : nlohmann::json::array();
}
} // namespace
ENGINE_REPORT_SECTION(sounds, soundsReport);

} // namespace engine
