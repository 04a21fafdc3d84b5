// Airborne steps: the main-trick latch, spins and flips by torque and their measurement, extra
// gravity, landing assistance, and the turn toward a planned rail landing.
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
#include "game/GAME/Scripts/ControllerOutput.h"
#include "game/GAME/Scripts/PhysicsQueries.h"

namespace game {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kExtraGravity = 50.0f;       ///< N, straight down, without a planned landing.
constexpr float kLockedAirSpinReturn = 5.0f; ///< 1/s toward 0 once the trick is locked.
constexpr float kIdleAirSpinReturn = 1.0f;   ///< 1/s toward 0 while nothing is latched.
constexpr float kRailFacingRate = 3.0f;      ///< 1/s toward the planned rail landing rotation.
constexpr float kSpinTorqueMax = 10000.0f;   ///< per step length, acceleration mode.
constexpr float kSpinTorqueMin = 1500.0f;
constexpr float kSpinTorqueFalloff = 15.0f;          ///< per degree of total rotation.
constexpr float kFullTurn = 360.0f;                  ///< deg.
constexpr float kSpinAirSpinRate = 2.0f;             ///< 1/s toward ±1 while turning.
constexpr float kSpinTurnRate = 1.0f;                ///< 1/s toward ±1 while turning.
constexpr float kLeftSpinReturnRate = 2.0f;          ///< 1/s toward 0 after a full left turn.
constexpr float kRightSpinReturnRate = 1.0f;         ///< 1/s toward 0 after a full right turn.
constexpr float kFlipBikeJumpRate = 4.0f;            ///< 1/s toward -1.
constexpr Vec3 kFlipCenterOfMass{0.0f, 1.0f, 0.07f}; ///< m, body space.
constexpr float kFlipTorque = 70000.0f;              ///< per step length, force mode.
constexpr float kAssistRayLength = 20.0f;            ///< m.
constexpr float kAssistMinRate = 0.2f;               ///< 1/s with the body upside down over the ground.
constexpr float kAssistRateRange = 1.8f;             ///< added up to 2/s when upright.
constexpr float kAssistFallbackSqr = 0.001f;         ///< squared length below which the heading is projected.

/// The turn about the body's up axis that the air steps add to their targets: the world y spin
/// rate (rad/s) times the step, read as degrees on purpose: a small nudge of the target, not a
/// whole step of the spin.
Quat SpinCarry(const engine::RigidBody& body, float step) {
    return Quat::angleAxis(body.angularVelocity().y * step, Vec3::up());
}
} // namespace

TrickCommand Controller::ParseMainTrickCommand(bool /*ground*/) const {
    const Vec2 stick = engine::readVec2(moveAction);
    if (stick == Vec2::zero()) return TrickCommand::None;
    if (std::fabs(stick.y) > std::fabs(stick.x))
        return stick.y > 0.0f ? TrickCommand::Front : TrickCommand::Back;
    return stick.x > 0.0f ? TrickCommand::Right : TrickCommand::Left;
}

void Controller::TrickLatch() {
    const float step = engine().time().deltaTime();
    const TrickCommand c = ParseMainTrickCommand(false);
    if (trickCommand == TrickCommand::Locked) {
        bike->AirSpin = engine::stepToward(bike->AirSpin, 0.0f, kLockedAirSpinReturn * step);
    } else if (trickCommand == TrickCommand::None) {
        // The trick's rotation starts in the next step, if the stick is still held the same way.
        trickCommand = c;
        bike->AirSpin = engine::stepToward(bike->AirSpin, 0.0f, kIdleAirSpinReturn * step);
    } else if (trickCommand == c) {
        AirRotations();
    } else {
        trickCommand = TrickCommand::Locked;
        r->setAngularVelocity(Vec3::zero());
    }
}

void Controller::FreeAirMovements() {
    const bool landingPlanned = shouldLandOnRamp || shouldLandGrind || shouldLandTransfer ||
                                trickCommand == TrickCommand::SwitchOnLand || shouldLandWall;
    if (!landingPlanned) r->addForce({0.0f, -kExtraGravity, 0.0f}, engine::ForceMode::Force);
    TrickLatch();
    AirLandingAssitance();
}

void Controller::ToGrindingAirMovements() {
    TrickLatch();
    const float step = engine().time().deltaTime();
    const Quat target = grindingLandRotation * SpinCarry(*r, step);
    const Quat turned = Quat::slerp(object().rotation(), target, kRailFacingRate * step);
    if (trickCommand == TrickCommand::None) r->setRotation(turned);
    ApplySecondTrickCommand(false);
}

void Controller::AirRotations() {
    const char* name = nullptr;
    bool spin = true;
    switch (trickCommand) {
    case TrickCommand::Left:
        name = "LEFT SPIN";
        break;
    case TrickCommand::Right:
        name = "RIGHT SPIN";
        break;
    case TrickCommand::Front:
        name = "FRONT FLIP";
        spin = false;
        break;
    case TrickCommand::Back:
        name = "BACK FLIP";
        spin = false;
        break;
    default:
        return;
    }

    const float step = engine().time().deltaTime();
    AirTrickSession& session = controllerOutput->airRotationSession;
    session.name = name;
    // Turn since the last measurement, in the body frame of that measurement.
    const Quat q = object().rotation();
    const Vec3 euler = (session.initialRotation.inverse() * q).eulerAngles();
    float a = spin ? euler.y : euler.x;
    if (a > 180.0f) a -= 360.0f;
    session.initialRotation = q;
    session.totalRotation += a;

    if (spin) {
        const float total = session.totalRotation;
        const float torque = engine::clamp(kSpinTorqueMax - kSpinTorqueFalloff * std::fabs(total),
                                           kSpinTorqueMin, kSpinTorqueMax);
        if (trickCommand == TrickCommand::Left) {
            r->addRelativeTorque({0.0f, -torque * step, 0.0f}, engine::ForceMode::Acceleration);
            if (total > -kFullTurn) {
                bike->AirSpin = engine::stepToward(bike->AirSpin, -1.0f, kSpinAirSpinRate * step);
                bike->Turn = engine::stepToward(bike->Turn, -1.0f, kSpinTurnRate * step);
            } else {
                bike->AirSpin = engine::stepToward(bike->AirSpin, 0.0f, kLeftSpinReturnRate * step);
            }
        } else {
            r->addRelativeTorque({0.0f, torque * step, 0.0f}, engine::ForceMode::Acceleration);
            if (total < kFullTurn) {
                bike->AirSpin = engine::stepToward(bike->AirSpin, 1.0f, kSpinAirSpinRate * step);
                bike->Turn = engine::stepToward(bike->Turn, 1.0f, kSpinTurnRate * step);
            } else {
                bike->AirSpin = engine::stepToward(bike->AirSpin, 0.0f, kRightSpinReturnRate * step);
            }
        }
        return;
    }

    bike->BikeJump = engine::stepToward(bike->BikeJump, -1.0f, kFlipBikeJumpRate * step);
    r->setCenterOfMass(kFlipCenterOfMass);
    const float pitch = trickCommand == TrickCommand::Front ? kFlipTorque * step : -kFlipTorque * step;
    r->addRelativeTorque({pitch, 0.0f, 0.0f}, engine::ForceMode::Force);
}

void Controller::AirLandingAssitance() {
    if (trickCommand == TrickCommand::Front || trickCommand == TrickCommand::Back ||
        trickCommand == TrickCommand::SwitchOnLand)
        return;

    engine::SceneObject& body = object();
    const auto hit = castRay(engine(), body.position(), Vec3::down(), kAssistRayLength, groundLayer);
    if (!hit) return;

    const Vec3 up = (shouldLandOnRamp || shouldLandTransfer) ? landingUpHelper : hit->normal;
    // No planned landing normal yet (its ray missed): nothing to level onto this step.
    if (up == Vec3::zero()) return;

    // cross(right, up) is forward in left-handed axes: the heading levelled onto the surface.
    Vec3 heading = engine::cross(body.right(), up);
    if (heading.sqrMagnitude() < kAssistFallbackSqr)
        heading = engine::projectOnPlane(body.forward(), up).normalized();
    heading = heading.normalized();
    if (heading == Vec3::zero()) return;

    const float step = engine().time().deltaTime();
    const Quat target = Quat::lookRotation(heading, up) * SpinCarry(*r, step);
    const float k = (engine::dot(up, body.up()) + 1.0f) / 2.0f;
    const float rate = kAssistMinRate + kAssistRateRange * engine::clamp01(k);
    r->setRotation(Quat::slerp(body.rotation(), target, rate * step));
}

} // namespace game
