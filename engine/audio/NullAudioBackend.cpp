/*
 * Simulates playback with a map of voices whose clocks update() advances. Being in the map is what
 * counts as playing: stop() and the end of a non-looping pass erase the entry, so the queries are
 * plain lookups.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

VoiceId NullAudioBackend::play(const VoiceStart& start) {
    if (!start.clip) return 0;
    const VoiceId id = next_++;
    voices_[id] = Voice{start.clip, start.clip->duration(), 0.0f, start.gain, start.loop};
    return id;
}

void NullAudioBackend::stop(VoiceId voice) {
    voices_.erase(voice);
}

void NullAudioBackend::setGain(VoiceId voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

bool NullAudioBackend::isPlaying(VoiceId voice) const {
    return voices_.count(voice) != 0;
}

void NullAudioBackend::update(float unscaledDt) {
    if (paused_) return; // a paused voice holds its place
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.position += unscaledDt;
        if (v.position >= v.duration) {
            if (!v.loop) {
                // erase() returns the next entry, so the increment at the bottom must be skipped.
                it = voices_.erase(it);
                continue;
            }
            // Carries the overshoot into the next pass: length 1.0 and position 2.25 give 0.25.
            // Zero length is handled apart because fmod by zero yields NaN.
            v.position = v.duration > 0.0f ? std::fmod(v.position, v.duration) : 0.0f;
        }
        ++it;
    }
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

bool NullAudioBackend::isAudible(VoiceId id) const {
    const Voice* v = voice(id);
    return v && !paused_ && v->gain > 0.0f;
}

} // namespace engine
