/*
 * Runs the physics step of the rider: it finds out whether the bike touches ground or rail, fires
 * the landing or air exit event on a change, and hands over to the movement routine for the
 * current mode. rev() combines short downward rays from the wheel and peg boxes into one contact
 * answer. The probes also leave behind the last ramp, its normal and hit point, and the last rail,
 * which the event handlers then read. For this reason the probes must run before the events, and
 * rev() before the choice of movement.
 */
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/PhysicsQueries.h"
#include "game/GAME/Scripts/RailQueries.h"

namespace game {

namespace {

constexpr float kGroundRayLift = 2.0f;    // m above the body along its up axis
constexpr float kGroundRayLength = 20.0f; // m
constexpr float kDownhillScale = 3.0f;
constexpr float kRailLandingMinAir = 0.2f;     // s
constexpr float kProbeReachBelowBox = 0.05f;   // m past the half height
constexpr float kVerticalSurfaceAngle = 90.0f; // deg
constexpr float kPegRaySpacing = 0.01f;        // m
constexpr engine::Color kProbeRayColor{0.0f, 1.0f, 0.0f, 1.0f};

} // namespace

void Controller::onPhysicsStep() {
    if (!rider->isAlive) return;
    // rev() may change isGrounded and isGrinding, so running it first lets this same step use the
    // new mode.
    rev();
    engine::SceneObject& self = object();
    if (isGrounded) {
        groundVelocity = r->velocity();
        const engine::Vec3 up = self.up().normalized();
        // Starting 2 m above the body, the 20 m ray reaches 18 m below it along the body's own
        // down axis, not the world's.
        if (auto hit = castRay(engine(), self.position() + up * kGroundRayLift, -up, kGroundRayLength,
                               maskOf(groundLayer))) {
            groundSampleReal = hit->normal;
            const engine::Vec3 n = hit->normal.normalized();
            // The horizontal part of a surface normal points downhill and grows with the slope: a
            // 30 degree slope gives length 0.5, scaled to 1.5.
            const engine::Vec3 downhill = engine::Vec3{n.x, 0.0f, n.z} * kDownhillScale;
            // Level ground has no downhill direction, so the last one found is kept.
            if (downhill != engine::Vec3::zero()) groundSample = downhill;
        }
        if (isGrinding)
            OnGroundGrdiningMovements();
        else
            FreeGroundMovements();
        return;
    }
    // In the air the ray goes straight down in the world, however the bike is turned. A miss keeps
    // the previous sample, which onCollisionBegin compares with the bike's tilt.
    if (auto hit = castRay(engine(), self.position(), engine::Vec3::down(), engine::kInfiniteDistance,
                           engine::kDefaultRaycastLayers))
        airGroundSample = hit->normal;
    r->setFreezeRotation(false);
    if (shouldLandGrind)
        ToGrindingAirMovements();
    else
        FreeAirMovements();
}

// Contact is a two-state switch on isGrounded: an event fires only on the step where contact
// changes, not on each step of contact. During a grind the probes rest, so a grind does not end
// here.
void Controller::rev() {
    if (isGrinding) return;
    Bike& b = *bike;
    // The six results are stored before they are combined because each probe also records what it
    // hit. Calling them inside the || chain would skip later probes after the first hit. The order
    // counts too: a later probe's rail replaces an earlier one's.
    const bool fw = WheelGroundDetectorBox(*b.frontWheelBox, maskOf(groundLayer));
    const bool rw = WheelGroundDetectorBox(*b.rearWheelBox, maskOf(groundLayer));
    const bool fg = WheelGroundDetectorBox(*b.frontWheelBox, maskOf(grindingLayer));
    const bool rg = WheelGroundDetectorBox(*b.rearWheelBox, maskOf(grindingLayer));
    const bool fp = WheelGroundDetectorBox2(*b.frontPegBox);
    const bool rp = WheelGroundDetectorBox2(*b.rearPegBox);
    const bool any = fw || rw || fg || rg || fp || rp;
    const bool rail = fg || rg || fp || rp;

    if (any && !isGrounded) {
        // A rail contact starts a grind only after more than 0.2 s of air. With 0.1 s it takes the
        // ordinary landing below, so a short hop does not snap onto the rail or kill the rider.
        if (rail && isRail(currentGrdiningRailSpline.get()) && timeInAir > kRailLandingMinAir) {
            if (checkGrindingAligned()) {
                // The speed is removed while the body is still dynamic; once it is kinematic,
                // forces and collisions no longer move it.
                r->setVelocity(engine::Vec3::zero());
                isGrinding = true;
                if (auto* particles = GrindingParticles.get()) particles->setActive(true);
                r->setKinematic(true);
            } else {
                rider->Kill();
            }
        } else {
            if (auto* particles = GrindingParticles.get()) particles->setActive(false);
            r->setKinematic(false);
            isGrinding = false;
        }
        // Grind, crash and plain landing all pass through here, so isGrounded becomes true in each
        // case and the touch-down is not handled again on the next step.
        r->setAngularVelocity(engine::Vec3::zero());
        HandleLandingEvent();
    } else if (!any && isGrounded) {
        HandleAirExitEvent();
    }
}

// A null object or one without a spline container leaves the earlier rail in place, so a probe
// that finds nothing does not erase what another found.
void Controller::recordRail(const engine::SceneObject* hitObject) {
    if (!hitObject) return;
    if (auto* container = hitObject->getComponent<engine::SplineContainer>())
        currentGrdiningRailSpline = container->ref<engine::SplineContainer>();
}

// Casts nine rays, a 3 by 3 grid over the box's width and length, and reports whether one of them
// met a surface that counts.
bool Controller::WheelGroundDetectorBox(engine::BoxCollider& box, int32_t layer) {
    const engine::SceneObject& boxObject = box.object();
    const engine::Vec3 m = box.bounds().center();
    const engine::Vec3 f = boxObject.forward().normalized();
    const engine::Vec3 s = boxObject.right().normalized();
    const engine::Vec3 down = -boxObject.up();
    const engine::Vec3 size = box.size();
    const engine::Vec3 front = m + f * (size.z / 2.0f);
    const engine::Vec3 back = m - f * (size.z / 2.0f);
    const engine::Vec3 side = s * (size.x / 2.0f);
    const engine::Vec3 origins[9] = {m,    m + side,    m - side,   front, front + side, front - side,
                                     back, back + side, back - side};
    // The rays start at the box's centre, so half the height brings them to its underside and 0.05
    // m beyond: a box 0.6 m high gives 0.35 m.
    const float length = size.y * 0.5f + kProbeReachBelowBox;

    bool result = false;
    engine::SceneObject* hitObject = nullptr;
    // The loop does not stop at a hit. Later rays overwrite earlier ones, so the recorded ramp and
    // normal come from the last ray that counted.
    for (int i = 0; i < 9; ++i) {
        if (i == 3 || i == 6) engine::Log::drawRay(origins[i], down.normalized() * length, kProbeRayColor);
        const auto hit = castRay(engine(), origins[i], down, length, maskOf(layer));
        if (!hit || IsVerticalSurface(hit->normal, kVerticalSurfaceAngle)) continue;
        VerticalRamp* ramp = hit->object ? hit->object->getComponent<VerticalRamp>() : nullptr;
        // A hit on something without a VerticalRamp clears the reference, so leaving ordinary
        // ground is not taken for leaving the ramp ridden before.
        lastVerticalRamp = ramp ? ramp->ref<VerticalRamp>() : engine::ComponentRef<VerticalRamp>();
        lastRampNormal = hit->normal;
        if (i != 3) lastRampHit = hit->point;
        hitObject = hit->object;
        result = true;
    }
    // Any container is recorded, an empty one too: it stands for "no rail here", so an earlier
    // rail of the same step does not decide the touch-down.
    recordRail(hitObject);
    return result;
}

// The peg probe lays one row of closely spaced rays across the box, since a thin rail could slip
// between the wide gaps of the wheel grid. It leaves the ramp fields alone.
bool Controller::WheelGroundDetectorBox2(engine::BoxCollider& box) {
    const engine::SceneObject& boxObject = box.object();
    const engine::Vec3 m = box.bounds().center();
    const engine::Vec3 s = boxObject.right().normalized();
    const engine::Vec3 down = -boxObject.up();
    const engine::Vec3 size = box.size();
    // Rounding up makes the row cover the full width: 0.105 m gives n = 11, so 12 rays run from
    // -0.055 to 0.055 m around the centre.
    const int32_t n = engine::ceilToInt(size.x / kPegRaySpacing);
    const float length = size.y * 0.5f + kProbeReachBelowBox;

    bool result = false;
    engine::SceneObject* hitObject = nullptr;
    for (int32_t i = 0; i <= n; ++i) {
        const float offset = (static_cast<float>(i) - static_cast<float>(n) / 2.0f) * kPegRaySpacing;
        const auto hit = castRay(engine(), m + s * offset, down, length, maskOf(grindingLayer));
        if (!hit) continue;
        hitObject = hit->object;
        result = true;
    }
    recordRail(hitObject);
    return result;
}

bool Controller::IsVerticalSurface(engine::Vec3 hitNormal, float verticalThreshold) const {
    return engine::angle(hitNormal, engine::Vec3::up()) == verticalThreshold;
}

} // namespace game
