/*
 * Converts recorded sound events to a JSON array, one object per event in the order given, with
 * each kind written as a fixed name.
 */
#include "engine/audio/SoundEvent.h"

#include <nlohmann/json.hpp>

namespace engine {

const char* soundEventKindName(SoundEvent::Kind kind) {
    switch (kind) {
    case SoundEvent::Kind::Play:
        return "play";
    case SoundEvent::Kind::OneShot:
        return "oneShot";
    case SoundEvent::Kind::Stop:
        return "stop";
    case SoundEvent::Kind::Mute:
        return "mute";
    case SoundEvent::Kind::Unmute:
        return "unmute";
    case SoundEvent::Kind::Pause:
        return "pause";
    case SoundEvent::Kind::Resume:
        return "resume";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

nlohmann::json soundEventsJson(const std::vector<SoundEvent>& events) {
    auto out = nlohmann::json::array();
    for (const auto& e : events) {
        nlohmann::json j{{"frame", e.frame}, {"event", soundEventKindName(e.kind)}, {"source", e.source}};
        // Events without a clip name, such as stops and pauses, omit the key, so readers must
        // treat it as optional.
        if (!e.clip.empty()) j["clip"] = e.clip;
        out.push_back(std::move(j));
    }
    return out;
}

} // namespace engine
