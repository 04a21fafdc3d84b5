/*
 * Samples one bone's position and rotation keys at a clip time by holding the end keys outside the
 * keyed range and interpolating between the two surrounding keys inside it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

namespace {
// Index of the last key at or before t, for a non-empty sorted list with t inside its range.
template <class Key> std::size_t segmentStart(const std::vector<Key>& keys, float t) {
    // Finding the first key later than t and stepping back one picks the last of several keys with
    // equal times: for times 0, 1, 1, 2 and t = 1 the result is index 2.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return static_cast<std::size_t>(it - keys.begin()) - 1;
}
} // namespace

Vec3 BoneCurve::samplePosition(float t) const {
    if (positions.empty()) return Vec3::zero();
    if (t <= positions.front().time) return positions.front().value;
    if (t >= positions.back().time) return positions.back().value;
    // The returns above leave t strictly between the first and last key, so key i + 1 exists.
    const std::size_t i = segmentStart(positions, t);
    const PositionKey& a = positions[i];
    const PositionKey& b = positions[i + 1];
    const float span = b.time - a.time;
    return span > 0.0f ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
}

Quat BoneCurve::sampleRotation(float t) const {
    if (rotations.empty()) return Quat::identity();
    if (t <= rotations.front().time) return rotations.front().value;
    if (t >= rotations.back().time) return rotations.back().value;
    const std::size_t i = segmentStart(rotations, t);
    const RotationKey& a = rotations[i];
    const RotationKey& b = rotations[i + 1];
    const float span = b.time - a.time;
    return span > 0.0f ? Quat::slerp(a.value, b.value, (t - a.time) / span) : b.value;
}

} // namespace engine
