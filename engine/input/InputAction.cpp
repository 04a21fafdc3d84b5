/*
 * Computes an action's value and its press and release edges once per update. update() takes the
 * scripted value if there is one, otherwise the strongest binding from evaluate(), and compares
 * the result with the previous pressed state to find the edges. Per-frame edges last one update,
 * while the since-step edges build up until clearPhysicsStepEdges().
 */
#include "engine/input/InputAction.h"

#include <cmath>

#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// Rescales so the output starts at 0 at the zone's edge: with dz 0.2, -0.6 gives -(0.4 / 0.8) =
// -0.5.
float deadzoned(float v, float dz) {
    const float a = std::fabs(v);
    if (dz <= 0.0f) return v;
    if (a < dz) return 0.0f;
    const float r = std::fmin((a - dz) / (1.0f - dz), 1.0f);
    return v < 0.0f ? -r : r;
}
// Works on the length, so direction is kept: (0.3, 0.4) with dz 0.2 goes from length 0.5 to 0.375.
Vec2 deadzoned(Vec2 v, float dz) {
    const float m = v.magnitude();
    if (dz <= 0.0f || m == 0.0f) return v;
    if (m < dz) return {};
    return v * (deadzoned(m, dz) / m);
}
} // namespace

void InputAction::disable() {
    enabled_ = false;
    value_ = {};
    pressed_ = pressedThisFrame_ = releasedThisFrame_ = false;
    pressedSinceStep_ = releasedSinceStep_ = false;
}

Vec2 InputAction::evaluate(const InputSystem& in) const {
    // Several bindings: the one pushed furthest wins, so a resting stick does not mask a key.
    Vec2 best{};
    // Below any squared length, so the first binding is taken even at rest; on a tie the earlier
    // binding stays.
    float bestLength = -1.0f;
    for (const InputBinding& b : bindings_) {
        Vec2 v{};
        switch (b.kind) {
        case InputBinding::Kind::Control:
            if (kind_ == ActionKind::Vector2)
                v = deadzoned(Vec2{in.control(b.path + "/x"), in.control(b.path + "/y")}, b.deadzone);
            else
                v = {deadzoned(in.control(b.path), b.deadzone), 0.0f};
            break;
        case InputBinding::Kind::Composite2D: {
            v = {in.control(b.right) - in.control(b.left), in.control(b.up) - in.control(b.down)};
            // Two keys give (1, 1), which is cut to about (0.71, 0.71) so diagonals aren't
            // stronger.
            if (v.sqrMagnitude() > 1.0f) v = v.normalized();
            break;
        }
        case InputBinding::Kind::Axes2D:
            v = deadzoned(Vec2{in.control(b.x), in.control(b.y)}, b.deadzone);
            break;
        case InputBinding::Kind::Axis1D:
            v = {in.control(b.positive) - in.control(b.negative), 0.0f};
            break;
        }
        // Scaling comes before the comparison, so it also affects which binding wins.
        v = v * b.scale;
        const float len = v.sqrMagnitude();
        if (len > bestLength) {
            best = v;
            bestLength = len;
        }
    }
    return best;
}

void InputAction::update(const InputSystem& input, const std::optional<Vec2>& scriptValue) {
    pressedThisFrame_ = releasedThisFrame_ = false;
    if (!enabled_) return;
    Vec2 v = scriptValue ? *scriptValue : evaluate(input);
    if (kind_ != ActionKind::Vector2) v.y = 0.0f;
    value_ = v;
    const float actuation = kind_ == ActionKind::Vector2 ? v.magnitude() : std::fabs(v.x);
    const bool was = pressed_;
    pressed_ = actuation >= pressThreshold_;
    pressedThisFrame_ = pressed_ && !was;
    releasedThisFrame_ = !pressed_ && was;
    pressedSinceStep_ = pressedSinceStep_ || pressedThisFrame_;
    releasedSinceStep_ = releasedSinceStep_ || releasedThisFrame_;
}

} // namespace engine
