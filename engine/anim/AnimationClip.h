#pragma once
// Keyframed clip data: local position and rotation curves for bones (named by their path below
// the animated object) and events at clip times.
#include <string>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

/// One position key.
struct PositionKey {
    float time = 0.0f; ///< s from the clip start.
    Vec3 value{};      ///< Local position (m).
};

/// One rotation key.
struct RotationKey {
    float time = 0.0f; ///< s from the clip start.
    Quat value{};      ///< Local rotation.
};

/// The curves of one bone. Either list may be empty (that channel is not animated).
struct BoneCurve {
    std::string bone;                   ///< Slash-separated path from the animated object ("" = itself).
    int boneIndex = -1;                 ///< Index into the owning graph's bone list.
    std::vector<PositionKey> positions; ///< Sorted by time; sampled linearly.
    std::vector<RotationKey> rotations; ///< Sorted by time; sampled by slerp.

    /// Position at clip time t (s); held at the first and last key outside the keyed range.
    Vec3 samplePosition(float t) const;
    /// Rotation at clip time t (s); held at the first and last key outside the keyed range.
    Quat sampleRotation(float t) const;
};

/// A call into the animated object's components when playback passes `time`.
struct AnimationEvent {
    float time = 0.0f;    ///< s from the clip start, 0..length.
    std::string function; ///< Operation name ("AddTrick").
    std::string text;     ///< Text argument, passed unchanged (may be empty).
};

/// A clip: curves plus events, `length` seconds long.
struct AnimationClip {
    std::string name;                   ///< File stem, for messages.
    float length = 1.0f;                ///< s; always above 0.
    std::vector<BoneCurve> curves;      ///< One per animated bone.
    std::vector<AnimationEvent> events; ///< Sorted by time.
};

} // namespace engine
