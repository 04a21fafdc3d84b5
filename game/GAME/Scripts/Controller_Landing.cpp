/*
 * Handles the bike's take-off and touch-down, the collisions that kill the rider, and the test of
 * whether the bike lines up with a rail. rev() calls HandleAirExitEvent when contact is lost and
 * HandleLandingEvent when it returns. The exit predicts the flight and stores its choice in
 * shouldLandTransfer, shouldLandOnRamp or shouldLandGrind; the landing reads the two ramp flags,
 * then clears all three. timeOnGround is zeroed at landing and timeInAir at take-off, so each
 * event can still read how long the phase before it lasted.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/GameMath.h"
#include "game/GAME/Scripts/PhysicsQueries.h"
#include "game/GAME/Scripts/RailQueries.h"

namespace game {

namespace {

constexpr float kLandingRayLift = 2.0f;     // m above the body along its up axis
constexpr float kLandingRayLength = 5.0f;   // m
constexpr float kFlatLandingDot = 0.99f;    // dot of the unit normal with world up (about 8.1 deg)
constexpr float kSpinLandingMinAir = 0.3f;  // s
constexpr float kLandingSoundMinAir = 0.1f; // s
const engine::Vec3 kRidingCenterOfMass{0.0f, 0.09f, 0.07f};
constexpr float kVerticalRampExitAngle = 63.0f;    // deg
constexpr float kVerticalRampMinGroundTime = 0.2f; // s
constexpr float kRailLandingMaxHeight = 4.0f;      // m above or below the rider
constexpr float kTakeOffSpeedCut = 1.3f;
constexpr float kPredictionLineLength = 5.0f; // m
constexpr float kPredictionLineTime = 5.0f;   // s
constexpr engine::Color kPredictionLineColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr int32_t kRampSurfaceLayer = 4;
constexpr float kCrashTilt = 5.0f;     // deg between body up and the ground below
constexpr float kCrashMinAir = 0.5f;   // s
constexpr float kRailAlignment = 0.8f; // dot with the rail direction (about 36.87 deg)

constexpr int32_t kStateSwitchLanding = -3;
constexpr int32_t kStateCoasting = 0;
constexpr int32_t kStateAirNeutral = 3;

// Shortest text that reads back as the same float ("3.9", "4").
std::string formatNumber(float v) {
    // A float in shortest form takes at most 15 characters (sign, nine digits, point, exponent),
    // so 32 cannot overflow and the error code is not read.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// The point of a vertical ramp's landing line nearest to `reference` (world), over every spline of
// the container in order; the zero vector when the container is missing or holds no spline.
engine::Vec3 nearestLandingPoint(const engine::SplineContainer* container, engine::Vec3 reference) {
    if (!container) return engine::Vec3::zero();
    const engine::SceneObject& owner = container->object();
    // The splines store their points in the container's local space, so the world reference is
    // converted before the search.
    const engine::Vec3 local = owner.inverseTransformPoint(reference);
    engine::Vec3 best = engine::Vec3::zero();
    float bestDistance = std::numeric_limits<float>::max();
    for (const engine::Spline& spline : container->splines) {
        // An empty spline has no nearest point to ask for.
        if (spline.empty()) continue;
        const float t = engine::clamp01(spline.nearestPoint(local, kSplineResolution, kSplineIterations).t);
        const engine::Vec3 w = owner.transformPoint(spline.evaluatePosition(t));
        // Distances are compared in world space, so a scaled container does not distort the choice
        // between splines. On a tie the earlier spline stays.
        const float d = engine::distance(reference, w);
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    return best;
}

} // namespace

// The next bike state follows from the plan made at take-off. A planned ramp landing is decided by
// the slope under the bike, a Left or Right trick after more than 0.3 s of air leads to the switch
// landing, and the rest coasts. The flags are wiped only after this choice; wiping them sooner
// would lose the ramp case.
void Controller::HandleLandingEvent() {
    isGrounded = true;
    engine::SceneObject& self = object();
    Bike& b = *bike;

    if (shouldLandOnRamp || shouldLandTransfer) {
        const engine::Vec3 up = self.up().normalized();
        // The ray starts 2 m above the body and is 5 m long, so it finds ground down to 3 m below
        // the body, even when the body has sunk slightly into the surface.
        const auto hit = castRay(engine(), self.position() + up * kLandingRayLift, -self.up(),
                                 kLandingRayLength, maskOf(groundLayer));
        if (hit) {
            turnNormal = hit->normal;
            // A 5 degree slope gives a dot of 0.996 and coasts; a 20 degree slope gives 0.94 and
            // goes to the switch landing.
            if (engine::dot(hit->normal.normalized(), engine::Vec3::up()) >= kFlatLandingDot) {
                shouldSwitchAfterLandRamp = false;
                b.ChangeState(kStateCoasting);
            } else {
                shouldSwitchAfterLandRamp = true;
                b.ChangeState(kStateSwitchLanding);
            }
        } else {
            // With no ground found there is no slope to turn on, so the bike coasts as on flat
            // ground; turnNormal keeps its old value.
            shouldSwitchAfterLandRamp = false;
            b.ChangeState(kStateCoasting);
        }
        shouldSwtichContinueVelocity = engine::Vec3::zero();
    } else if ((trickCommand == TrickCommand::Left || trickCommand == TrickCommand::Right) &&
               timeInAir > kSpinLandingMinAir) {
        // onPhysicsStep updates groundVelocity on grounded steps, after rev() has run, so at this
        // point it is still the velocity from before the flight, not the one at impact.
        turnNormal = groundVelocity;
        shouldSwitchAfterLandRamp = true;
        shouldSwtichContinueVelocity = groundVelocity;
        shouldSwitchSign = trickCommand == TrickCommand::Right ? 1.0f : -1.0f;
        b.ChangeState(kStateSwitchLanding);
    } else {
        b.ChangeState(kStateCoasting);
        shouldSwtichContinueVelocity = engine::Vec3::zero();
    }

    // From here the flight's plan is used up. A flag left set would steer the next flight:
    // shouldLandGrind, for one, selects the rail air movement in onPhysicsStep.
    shouldLandTransfer = false;
    r->setCenterOfMass(kRidingCenterOfMass);
    timeOnGround = 0.0f;
    shouldLandWall = false;
    shouldLandGrind = false;
    jumpTriggered = false;
    jumpRequested = false;
    shouldLandOnRamp = false;
    trickCommand = TrickCommand::None;
    b.OscillationSpeed = 1.0f;
    if (timeInAir > kLandingSoundMinAir && bikeSoundController) {
        if (shouldSwitchAfterLandRamp)
            bikeSoundController->PlaySqk();
        else
            bikeSoundController->PlayTireHit();
    }
}

// Resets the air state, predicts the landing and picks one of three flights: back to a vertical
// ramp, onto a rail, or free. The ramp case returns early, so it gets neither the rail search nor
// the take-off speed cut.
void Controller::HandleAirExitEvent() {
    engine::SceneObject& self = object();
    Bike& b = *bike;

    secondTrickCommand = SecondTrickCommand::None;
    b.AirSpin = 0.0f;
    b.ChangeState(kStateAirNeutral);
    controllerOutput->ResetAirRotationSession(self.rotation());
    isGrounded = false;
    timeInAir = 0.0f;
    // The rail just left must not pass rev()'s rail test at the next touch-down.
    currentGrdiningRailSpline = nullptr;
    // The probes have just missed, so lastRampNormal still belongs to the last surface they
    // touched. Flat ground gives 0 degrees, a wall 90.
    const float rampAngle = engine::angle(engine::Vec3::up(), lastRampNormal);
    b.OscillationSpeed = 0.0f;
    if (jumpRequested) b.BikeJump = 1.0f;
    if (auto* particles = GrindingParticles.get()) particles->setActive(false);

    // The prediction reads the body's present velocity, so it has to come before the branches
    // below that replace it.
    const LandingPrediction prediction = GameMath::PredictLanding(*r, maskOf(groundLayer));
    const engine::Vec3 p = prediction.landingPoint;
    engine::Log::drawLine(p, p + engine::Vec3::up() * kPredictionLineLength, kPredictionLineColor,
                          kPredictionLineTime);

    VerticalRamp* ramp = lastVerticalRamp.get();
    // A ramp flight needs a surface steeper than 63 degrees, upward motion, no jump request and
    // over 0.2 s on the ground. A quick bounce off the ramp therefore counts as an ordinary
    // take-off.
    if (rampAngle > kVerticalRampExitAngle && !jumpRequested && r->velocity().y > 0.0f && ramp &&
        !shouldSwitchAfterLandRamp && timeOnGround > kVerticalRampMinGroundTime) {
        engine::SplineContainer* container = nullptr;
        engine::Vec3 reference;
        if (transferRequested) {
            shouldLandTransfer = true;
            container = ramp->TransferSpline.get();
            // The transfer aims from the free-flight landing (the zero point when none was found).
            reference = p;
        } else {
            shouldLandOnRamp = true;
            container = ramp->LandingSpline.get();
            // Adding the velocity gives the place the bike would reach in one second at its
            // present speed: from (0, 2, 0) at (3, 6, 0) m/s it is (3, 8, 0).
            reference = self.position() + r->velocity();
        }
        const engine::Vec3 landing = nearestLandingPoint(container, reference);
        // The height passed on is the rise from the body to the predicted apex: a body at y = 2
        // with the apex at y = 5 gives 3 m.
        HandleRampReturnExit(landing, prediction.apex.y - self.position().y);
        return;
    }

    // No landing was predicted: the zero point is a marker, not a place, so no rail is looked for.
    if (p != engine::Vec3::zero()) {
        const RailLandingPlan plan = CheckForGrindingRail(p);
        if (plan.found) {
            r->setVelocity(plan.velocity);
            grindingLandRotation = plan.rotation;
            const float dy = std::fabs(plan.railPoint.y - self.position().y);
            engine::Log::line("distance " + formatNumber(dy));
            // The limit is strict: a rail 3.9 m above or below is accepted, one at exactly 4 m is
            // not.
            if (dy < kRailLandingMaxHeight) shouldLandGrind = true;
        }
    }
    // A flight with no rail to reach keeps its direction but loses speed: 13 m/s becomes 10 m/s.
    if (!shouldLandGrind) r->setVelocity(r->velocity() / kTakeOffSpeedCut);
}

void Controller::onCollisionBegin(const engine::Collision& collision) {
    const engine::SceneObject* other = collision.object;
    // The zero vector means that no ground normal has been sampled yet, so there is no tilt to
    // judge. The sample comes from the airborne branch of onPhysicsStep.
    if (airGroundSample != engine::Vec3::zero() && !isGrounded && other &&
        other->layer() == kRampSurfaceLayer && engine::angle(airGroundSample, object().up()) > kCrashTilt &&
        timeInAir > kCrashMinAir)
        rider->Kill();
    // This test stands apart from the one above: an unfinished second trick kills on a collision
    // with any object, whatever the layer, tilt or air time.
    if (!secondtrickcomplete) rider->Kill();
}

// Tells rev() whether a rail touch-down becomes a grind or kills the rider. It reads the rail that
// the probes recorded, so they must run first.
bool Controller::checkGrindingAligned() {
    const engine::SplineContainer* container = currentGrdiningRailSpline.get();
    if (!isRail(container)) return false;
    const engine::SceneObject& owner = container->object();
    const engine::Spline& spline = container->splines.front();
    const engine::Vec3 local = owner.inverseTransformPoint(object().position());
    const float t = spline.nearestPoint(local, kSplineResolution, kSplineIterations).t;
    engine::Vec3 tangent = (owner.rotation() * spline.evaluateTangent(t)).normalized();
    const engine::Vec3 forward = object().forward();
    // A rail can be ridden both ways, so the tangent is flipped to the side the bike faces. At 30
    // degrees off the rail the dot is 0.87 and passes; at 40 degrees it is 0.77 and fails.
    if (engine::dot(forward.normalized(), tangent) < 0.0f) tangent = -tangent;
    return engine::dot(forward, tangent) > kRailAlignment;
}

} // namespace game
