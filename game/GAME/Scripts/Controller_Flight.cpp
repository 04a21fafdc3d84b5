/*
 * Works out flights toward a landing: one routine launches the body at a ramp or the ground, the
 * other returns a rail landing as a plan and leaves the body untouched. Both find the surface by
 * casting down from above a point; on a miss the velocity stays as it was or the plan comes back
 * empty. The ramp routine also stores the surface normal in landingUpHelper, which
 * AirLandingAssitance levels the body onto while a ramp or transfer landing is flagged.
 */
#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "engine/spline/SplineExtruder.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/GameMath.h"
#include "game/GAME/Scripts/PhysicsQueries.h"
#include "game/GAME/Scripts/RailQueries.h"

namespace game {

namespace {

constexpr float kHopAheadTime = 0.5f;      // s of the current velocity ahead of the body
constexpr float kRayLift = 2.0f;           // m above the point looked under
constexpr float kRayLength = 100.0f;       // m
constexpr float kHopHeightPerRise = 0.5f;  // hop height per m/s of rising speed
constexpr float kMinHopHeight = 0.5f;      // m
constexpr float kMaxHopHeight = 3.0f;      // m
constexpr float kTransferExtraPeak = 1.0f; // m above a ramp return's peak

constexpr float kRailSearchRadius = 1.5f;  // m
constexpr float kRailSearchLift = 3.0f;    // m
constexpr float kRailSearchLength = 10.0f; // m
constexpr float kRailSideOffset = 0.05f;   // m beside the rail centre
constexpr float kRailFlightTime = 1.0f;    // s

} // namespace

void Controller::HandleRampReturnExit(engine::Vec3 landingPoint, float arkpeak) {
    engine::SceneObject& self = object();
    // A zero point stands for no planned landing: the ground ahead is probed and hopped to
    // instead.
    if (landingPoint == engine::Vec3::zero()) {
        const engine::Vec3 velocity = r->velocity();
        const engine::Vec3 origin =
            self.position() + velocity.normalized() * kHopAheadTime + engine::Vec3{0.0f, kRayLift, 0.0f};
        const auto hit = castRay(engine(), origin, engine::Vec3::down(), kRayLength, maskOf(groundLayer));
        if (!hit) return;
        // A vertical speed of 4 m/s gives a 2 m hop; 0.4 m/s is raised to 0.5 m and 8 m/s is cut
        // to 3 m.
        const float h =
            engine::clamp(std::fabs(kHopHeightPerRise * velocity.y), kMinHopHeight, kMaxHopHeight);
        if (auto launch = GameMath::CalculateJumpToHeight(hit->point, h, self)) r->setVelocity(*launch);
        landingUpHelper = hit->normal;
        // Set even when no launch was found. While it is set, FreeAirMovements leaves out its
        // extra downward force.
        shouldLandOnRamp = true;
        return;
    }
    const auto hit = castRay(engine(), landingPoint + engine::Vec3{0.0f, kRayLift, 0.0f},
                             engine::Vec3::down(), kRayLength, maskOf(groundLayer));
    if (!hit) return;
    const float peak = shouldLandTransfer ? arkpeak + kTransferExtraPeak : arkpeak;
    if (auto launch = GameMath::CalculateJumpToReachPeak(hit->point, self, peak)) r->setVelocity(*launch);
    landingUpHelper = hit->normal;
}

RailLandingPlan Controller::CheckForGrindingRail(engine::Vec3 predictedLandingPoint) {
    const auto hit =
        castSphere(engine(), predictedLandingPoint + engine::Vec3{0.0f, kRailSearchLift, 0.0f},
                   kRailSearchRadius, engine::Vec3::down(), kRailSearchLength, maskOf(grindingLayer));
    if (!hit || !hit->object) return {};
    const engine::SplineContainer* container = hit->object->getComponent<engine::SplineContainer>();
    if (!isRail(container)) return {};
    if (!hit->object->getComponent<engine::SplineExtruder>()) return {};

    const engine::SceneObject& owner = container->object();
    const engine::Spline& spline = container->splines.front();
    const engine::Vec3 q = owner.inverseTransformPoint(hit->point);
    const auto nearest = spline.nearestPoint(q, kSplineResolution, kSplineIterations);
    float t = nearest.t;
    engine::Vec3 p = nearest.point;
    // Snapping changes the parameter, so the point must be evaluated again or the two would
    // disagree.
    if (const std::optional<float> snapped = GameMath::RailEndSnap(t)) {
        t = *snapped;
        p = spline.evaluatePosition(t);
    }
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) return {};

    const engine::Vec3 w = owner.transformPoint(p);
    const engine::Vec3 tangent = owner.rotation() * spline.evaluateTangent(t);
    const engine::Vec3 up = owner.rotation() * spline.evaluateUp(t);
    // In left-handed axes this cross product points left of the tangent, so subtracting it below
    // aims 5 cm to the right, the side OnGroundGrdiningMovements rides on.
    const engine::Vec3 side = engine::cross(tangent, up).normalized();
    const engine::Vec3 aim = w - side * kRailSideOffset;
    const auto velocity = GameMath::CalculateJumpTogrindVel(aim, kRailFlightTime, object());
    if (!velocity) return {};

    const engine::Vec3 f = object().forward().normalized();
    const engine::Vec3 n = tangent.normalized();
    // Faces along or against the rail, whichever is nearer the current heading: a dot product of
    // -0.3 picks the reversed tangent.
    const engine::Quat rotation = engine::dot(f, n) >= 0.0f
                                      ? engine::Quat::lookRotation(tangent, engine::Vec3::up())
                                      : engine::Quat::lookRotation(-tangent, engine::Vec3::up());
    return RailLandingPlan{true, *velocity, rotation, w};
}

} // namespace game
