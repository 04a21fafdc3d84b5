/*
 * Draws a flat fan of debug lines around its object, spread evenly over a full turn, from a count
 * and a length stored with the scene.
 */
#include "game/GAME/Scripts/RealWheel.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RealWheel);

namespace {
constexpr engine::Color kFanColor{1.0f, 0.0f, 1.0f, 1.0f};
constexpr float kFullTurn = 360.0f; // deg
} // namespace

void RealWheel::describe(engine::Schema& s) {
    s.field("rayCount", rayCount);
    s.field("length", length);
}

bool RealWheel::WheelGroundDetectorRadial() {
    const engine::SceneObject& wheel = object();
    const engine::Vec3 origin = wheel.position();
    const engine::Vec3 right = wheel.right();
    const engine::Vec3 forward = wheel.forward();
    // A count of zero or less draws nothing, so the division below only runs with a positive
    // count. With 2.5 the loop runs for i = 0, 1 and 2, at 0, 144 and 288 deg.
    for (int i = 0; static_cast<float>(i) < rayCount; ++i) {
        const float theta = kFullTurn / rayCount * static_cast<float>(i) * engine::kDegToRad;
        const engine::Vec3 dir = (right * std::cos(theta) + forward * std::sin(theta)).normalized();
        engine::Log::drawLine(origin, origin + dir * length, kFanColor);
    }
    return false;
}

} // namespace game
