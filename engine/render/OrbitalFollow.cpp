#include "engine/render/OrbitalFollow.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(OrbitalFollow);

namespace {
// A damped value is within 1 % of its goal after its damping time.
const float kDampRate = std::log(100.0f);

// Shortest signed turn from a to b, deg in (-180, 180].
float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
} // namespace

void OrbitalFollow::describe(Schema& s) {
    s.field("radius", radius);
    s.field("verticalAxis", verticalAxis);
    s.field("horizontalAxis", horizontalAxis);
    s.field("targetOffset", targetOffset);
    s.field("rotationDamping", rotationDamping);
    s.field("positionDamping", positionDamping);
    s.field("levelFrame", levelFrame);
}

float OrbitalFollow::dampFraction(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    return 1.0f - std::exp(-kDampRate * dt / damping);
}

CameraPose OrbitalFollow::solve(const SceneObject& target, float dt) {
    const Quat q = target.rotation();
    // The heading is the target's forward laid flat (or its right, turned back a quarter); pointing
    // straight up or down that axis gives none, and the orbit keeps the heading it had.
    const Vec3 axis = levelFrame ? q.right() : q.forward();
    const bool hasHeading = axis.x * axis.x + axis.z * axis.z > 1e-8f;
    const float raw = levelFrame ? std::atan2(-axis.z, axis.x) : std::atan2(axis.x, axis.z);
    const float heading = hasHeading ? raw * kRadToDeg : heading_;
    const Vec3 point =
        target.position() + (levelFrame ? Quat::angleAxis(heading, Vec3::up()) : q) * targetOffset;

    if (!hasState_) {
        trackedPoint_ = point;
        heading_ = heading;
        hasState_ = true;
    } else {
        trackedPoint_ += (point - trackedPoint_) * dampFraction(positionDamping, dt);
        heading_ += deltaAngle(heading_, heading) * dampFraction(rotationDamping, dt);
        heading_ = std::fmod(heading_, 360.0f);
    }

    // Yaw then pitch: the view looks down at the tracked point from `verticalAxis` above it.
    const Quat rot = Quat::euler(verticalAxis, heading_ + horizontalAxis, 0.0f);
    return {trackedPoint_ - rot.forward() * radius, rot};
}

} // namespace engine
