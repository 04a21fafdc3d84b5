#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// One thing the audio layer was asked to do, as the headless recorder keeps it for the report.
struct SoundEvent {
    enum class Kind { Play, OneShot, Stop, Mute, Unmute, Pause, Resume };

    int64_t frame = 0; ///< Frame number in which it happened (0 before the first frame).
    Kind kind = Kind::Play;
    std::string source; ///< Name of the source's object (empty for the global pause).
    std::string clip;   ///< Clip name for plays and one-shots, else empty.

    bool operator==(const SoundEvent&) const = default;
};

/// "play", "oneShot", "stop", "mute", "unmute", "pause" or "resume".
const char* soundEventKindName(SoundEvent::Kind kind);

/// The events as the runner's report lists them: [{"frame", "event", "source", "clip"}, ...].
nlohmann::json soundEventsJson(const std::vector<SoundEvent>& events);

} // namespace engine
