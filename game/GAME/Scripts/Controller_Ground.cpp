// Free ground riding: pedalling, steering, sideways grip, the speed cap, ground alignment, the
// switch-landing turn and slide, and the jump.
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/input/InputAction.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/GAME/Scripts/Bike.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/PhysicsQueries.h"

namespace game {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kRampFlagAngle = 70.0f;                 ///< deg between body up and world up.
constexpr float kSidewaysDampingRate = 40.0f;           ///< 1/s, factor clamp(1 - 40 h, 0, 1) per step.
constexpr float kPedalSpeedLimit = 10.0f;               ///< m/s, no push above it.
constexpr float kPedalAcceleration = 10.0f;             ///< m/s² per unit of "Acceleration".
constexpr float kSpeedCap = 20.0f;                      ///< m/s.
constexpr Vec3 kRidingCenterOfMass{0.0f, 0.09f, 0.07f}; ///< m, body space.
constexpr float kVelocityHoldOff = 0.1f;                ///< s after touch-down before the velocity is set.
constexpr float kSteeringTorque = 5000.0f;
constexpr float kBackwardsAngle = 90.0f; ///< deg between forward axis and velocity.
constexpr float kSwitchRayLength = 5.0f; ///< m.
constexpr float kSwitchTurnTorque = 400.0f;
constexpr float kSwitchTurnClamp = 30.0f; ///< deg.
constexpr float kSlideRate = 3000.0f;     ///< slide speed is 3000 h m/s before the cap.
constexpr float kSlideCap = 13.0f;        ///< m/s.
constexpr float kJumpChargeDelay = 0.5f;  ///< s on the ground before a jump charges.
constexpr float kJumpSpeed = 6.264184f;   ///< m/s along the ground normal (2 m under 9.81).
constexpr float kJumpForwardBoost = 0.2f; ///< times the current speed.
constexpr float kAlignRayLength = 20.0f;  ///< m.
constexpr float kAlignRate = 3.0f;        ///< 1/s.
} // namespace

void Controller::FreeGroundMovements() {
    const float h = engine().time().deltaTime();
    engine::SceneObject& body = object();

    r->setFreezeRotation(false);
    isPotentiallyramp = engine::angle(Vec3::up(), body.up()) > kRampFlagAngle;

    const float a = engine::readFloat(accelerationAction);
    const float s = engine::readVec2(moveAction).x;
    const Vec3 forward = body.forward();
    const Vec3 v = r->velocity();
    const float travelAngle = engine::angle(forward, v);

    if (shouldSwitchAfterLandRamp) {
        SwitchLandingMovements(h);
    } else {
        // Body-space velocity: x sideways (damped), y kept, z forward (pushed).
        const Quat rotation = body.rotation();
        const Vec3 local = rotation.inverse() * v;
        const float k = engine::clamp01(1.0f - kSidewaysDampingRate * h);
        const float push = v.magnitude() > kPedalSpeedLimit ? 0.0f : a * kPedalAcceleration;
        Vec3 w = rotation * Vec3{local.x * k, local.y, local.z + push * h};
        if (w.sqrMagnitude() > kSpeedCap * kSpeedCap) w = w / w.magnitude() * kSpeedCap;

        AlignToGroundOnGround();
        r->setCenterOfMass(kRidingCenterOfMass);
        // Right after a touch-down the landing keeps its own velocity.
        if (timeOnGround > kVelocityHoldOff) r->setVelocity(w);

        float steer = s * h * kSteeringTorque;
        if (travelAngle > kBackwardsAngle) steer = -steer;
        r->addRelativeTorque({0.0f, steer, 0.0f}, engine::ForceMode::Force);
    }

    GroundJump();
}

void Controller::SwitchLandingMovements(float h) {
    engine::SceneObject& body = object();
    const auto hit = castRay(engine(), body.position() + Vec3::up(), -body.up().normalized(),
                             kSwitchRayLength, groundLayer);
    if (!hit) {
        // Over an edge or a gap: ride on normally from the next step.
        shouldSwitchAfterLandRamp = false;
        return;
    }

    const Vec3 target = engine::projectOnPlane(turnNormal, Vec3::up()).normalized();
    const Vec3 flatForward = engine::projectOnPlane(body.forward(), Vec3::up()).normalized();
    const float alpha = engine::signedAngle(flatForward, target, Vec3::up());

    const bool slidePending = shouldSwtichContinueVelocity == Vec3::zero();
    // Once the slide is given the turn keeps one sense, whatever side the target lies on.
    const float turn = slidePending
                           ? engine::clamp(alpha, -kSwitchTurnClamp, kSwitchTurnClamp) * h * kSwitchTurnTorque
                           : std::fabs(alpha) * shouldSwitchSign * h * kSwitchTurnTorque;
    r->addRelativeTorque({0.0f, turn, 0.0f}, engine::ForceMode::Force);

    const Vec3 n = hit->normal;
    if (slidePending && n != Vec3::up()) {
        const Vec3 downSlope = engine::projectOnPlane(engine::Physics::gravity(engine()), n).normalized();
        Vec3 slide = downSlope * (kSlideRate * h);
        if (slide.sqrMagnitude() > kSlideCap * kSlideCap) slide = slide / slide.magnitude() * kSlideCap;
        r->setVelocity(slide);
        shouldSwtichContinueVelocity = r->velocity();
        AlignToGroundOnGround();
    } else if (!slidePending) {
        AlignToGroundOnGround();
    }
}

void Controller::GroundJump() {
    const bool charging = engine::isPressed(jumpAction) && trickCommand == TrickCommand::None &&
                          timeOnGround > kJumpChargeDelay;
    if (charging) {
        jumpTriggered = true;
        return;
    }
    if (!jumpTriggered) return;

    jumpTriggered = false;
    jumpRequested = true;
    bike->BikeJump = 1.0f;
    const Vec3 n = groundSampleReal;
    const Vec3 v = r->velocity();
    const Vec3 f = object().forward();
    const float speed = v.magnitude();
    // |n.y| keeps the kick from ever pointing down.
    r->setVelocity({n.x * kJumpSpeed + v.x + f.x * speed * kJumpForwardBoost,
                    std::fabs(n.y) * kJumpSpeed + v.y + f.y * speed * kJumpForwardBoost,
                    n.z * kJumpSpeed + v.z + f.z * speed * kJumpForwardBoost});
}

void Controller::AlignToGroundOnGround() {
    engine::SceneObject& body = object();
    const auto hit = castRay(engine(), body.position() + body.up().normalized(), Vec3::down(),
                             kAlignRayLength, groundLayer);
    if (!hit) return;

    const Vec3 n = hit->normal.normalized();
    const Vec3 side = engine::cross(body.forward(), n).normalized();
    const Vec3 alongGround = engine::cross(n, side).normalized();
    // Forward along the normal (or a zero normal) leaves no heading to keep: skip, as on a miss.
    if (alongGround == Vec3::zero() || n == Vec3::zero()) return;

    const float h = engine().time().deltaTime();
    const Quat target = Quat::lookRotation(alongGround, n);
    r->setRotation(Quat::slerp(body.rotation(), target, kAlignRate * h));
}

bool Controller::ParseJump(Vec2 rightStick) const {
    if (rightStick == Vec2::zero()) return false;
    return std::fabs(rightStick.y) > std::fabs(rightStick.x) && rightStick.y > 0.0f;
}

float Controller::ComputeYawDelta(Vec3 forwardFlat, Vec3 targetFlat) const {
    const float forwardYaw = std::atan2(forwardFlat.x, forwardFlat.z) * engine::kRadToDeg;
    const float targetYaw = std::atan2(targetFlat.x, targetFlat.z) * engine::kRadToDeg;
    float d = targetYaw - forwardYaw;
    d = engine::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

} // namespace game
