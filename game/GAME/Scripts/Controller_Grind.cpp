// Rail grinding: the body rides the rail spline kinematically beside the rail; the first stick
// direction is latched and releasing the stick hops that way; either end of the rail lets go.
// The timed routines keep the rider from catching the rail again right after leaving it.
#include <cmath>
#include <string>

#include "engine/app/Engine.h"
#include "engine/input/InputAction.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "engine/spline/SplineExtruder.h"
#include "game/GAME/Scripts/Bike.h"
#include "game/GAME/Scripts/Controller.h"

namespace game {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr int kSplineResolution = 4;
constexpr int kSplineIterations = 2;
constexpr float kTravelSenseAngle = 90.0f; ///< deg between rail tangent and camera forward.
constexpr float kRailFacingRate = 30.0f;   ///< 1/s.
constexpr float kRailSpeed = 6.0f;         ///< spline length units per second.
constexpr float kHopKick = 6.264184f;      ///< m/s along the rail's up vector.
constexpr float kHopForwardBoost = 0.2f;   ///< times the current speed.
constexpr float kRailColliderOff = 1.0f;   ///< s of scaled time.
constexpr float kLayerSwitchOff = 0.2f;    ///< s of scaled time.
constexpr int kBikeLayer = 0;
constexpr int kRailLayer = 6;
constexpr float kGrindObjectColliderOff = 0.4f; ///< s of frame time.

/// Puts collisions between the bike and rail layers back on when the routine that switched them
/// off ends early (its scene ends during the wait), so no later scene rides with them off.
class LayerPairRestore {
  public:
    explicit LayerPairRestore(engine::Engine& e) : engine_(e) {}
    LayerPairRestore(const LayerPairRestore&) = delete;
    LayerPairRestore& operator=(const LayerPairRestore&) = delete;
    ~LayerPairRestore() {
        if (armed_) engine::Physics::setLayerCollision(engine_, kBikeLayer, kRailLayer, true);
    }
    void disarm() { armed_ = false; }

  private:
    engine::Engine& engine_;
    bool armed_ = true;
};
} // namespace

void Controller::OnGroundGrdiningMovements() {
    const float h = engine().time().deltaTime();
    engine::SceneObject& body = object();
    engine::SplineContainer* container = currentGrdiningRailSpline.get();
    if (!container || !container->hasSpline()) {
        // A rail that lost its spline has no line to follow: let go as at its end.
        RailEndExit(nullptr);
        return;
    }
    engine::SceneObject& rail = container->object();

    if (splinetime < 0.0f && splinetimesign == 0.0f) {
        const Vec3 local = rail.inverseTransformPoint(body.position());
        splinetime = container->nearestPoint(local, kSplineResolution, kSplineIterations).t;
        const Vec3 tangent = container->worldTangent(splinetime);
        // Travel the way the camera looks; face the way nearer to the touch-down heading.
        const engine::Camera* camera = engine::Camera::main(engine());
        const Vec3 cameraForward = camera ? camera->forward().normalized() : Vec3::zero();
        splinetimesign = engine::angle(tangent, cameraForward) > kTravelSenseAngle ? -1.0f : 1.0f;
        rotsign = engine::dot(tangent, body.forward().normalized()) < 0.0f ? -1.0f : 1.0f;
    }

    const engine::SplineSample at = container->worldEvaluate(splinetime);
    const Vec3 p = at.position;
    const Vec3 t = at.tangent;
    const Vec3 u = at.up;
    const engine::SplineExtruder* extruder = rail.getComponent<engine::SplineExtruder>();
    const float radius = extruder ? extruder->radius : 0.0f;

    const Quat facing = Quat::lookRotation(t * rotsign, u);
    const Quat turned = Quat::slerp(body.rotation(), facing, kRailFacingRate * h);
    const Vec3 side = engine::cross(u, t).normalized();
    r->movePosition(p + side * radius);
    r->moveRotation(turned);

    splinetime += kRailSpeed / container->length() * h * splinetimesign;

    const std::string d = ParseGrindingHop();
    if (hopdir == "none" && d != "none") hopdir = d;

    if (hopdir != "none" && moveAction && moveAction->wasReleasedSinceLastPhysicsStep()) {
        HopExit(u, rail.getComponent<engine::Collider>());
    } else if (splinetime > 1.0f || splinetime < 0.0f) {
        RailEndExit(rail.getComponent<engine::Collider>());
    }
}

void Controller::LeaveRail() {
    isGrinding = false;
    splinetime = -1.0f;
    splinetimesign = 0.0f;
    r->setKinematic(false);
    jumpTriggered = false;
    jumpRequested = true;
    bike->BikeJump = 1.0f;
}

void Controller::HopExit(Vec3 railUp, engine::Collider* railCollider) {
    LeaveRail();
    engine::SceneObject& body = object();
    Vec3 side;
    if (hopdir == "left") {
        side = -body.right();
        startRoutine(DeactivateColliderTemporarily(railCollider));
    } else if (hopdir == "right") {
        side = body.right();
        startRoutine(DeactivateColliderTemporarily(railCollider));
    } else {
        // Forward and backward keep the rail's momentum and only let the bike pass through.
        side = r->velocity();
        startRoutine(DeactivateLayercol());
    }
    hopdir = "none";

    const Vec3 f = body.forward();
    const float speed = r->velocity().magnitude();
    r->setVelocity({railUp.x * kHopKick + side.x + f.x * speed * kHopForwardBoost,
                    std::fabs(railUp.y) * kHopKick + side.y + f.y * speed * kHopForwardBoost,
                    railUp.z * kHopKick + side.z + f.z * speed * kHopForwardBoost});
}

void Controller::RailEndExit(engine::Collider* railCollider) {
    hopdir = "none";
    LeaveRail();
    startRoutine(DeactivateColliderTemporarily(railCollider));
}

std::string Controller::ParseGrindingHop() const {
    const Vec2 stick = engine::readVec2(moveAction);
    if (stick == Vec2::zero()) return "none";
    if (std::fabs(stick.y) > std::fabs(stick.x)) return stick.y > 0.0f ? "forward" : "backward";
    return stick.x > 0.0f ? "right" : "left";
}

engine::Routine Controller::DeactivateColliderTemporarily(engine::Collider* myCollider) {
    if (!myCollider || myCollider->isDestroyed()) co_return;
    // The rail may go with its scene during the wait: hold it weakly.
    const engine::Ref<engine::Collider> held = myCollider->ref<engine::Collider>();
    myCollider->setEnabled(false);
    co_await engine::waitSeconds(kRailColliderOff);
    if (engine::Collider* c = held.get()) c->setEnabled(true);
}

engine::Routine Controller::DeactivateLayercol() {
    engine::Engine& e = engine();
    LayerPairRestore restore(e);
    engine::Physics::setLayerCollision(e, kBikeLayer, kRailLayer, false);
    co_await engine::waitSeconds(kLayerSwitchOff);
    engine::Physics::setLayerCollision(e, kBikeLayer, kRailLayer, true);
    restore.disarm();
}

engine::Routine Controller::DisableCurrentGrdiningObjectCollider() {
    secondtrickcomplete = false;
    engine::SceneObject* grindObject = currentGrdiningObject.get();
    engine::Collider* found = grindObject ? grindObject->getComponent<engine::Collider>() : nullptr;
    // Nothing to pass through: do not leave the crash rule armed for the wait.
    if (!found) {
        secondtrickcomplete = true;
        co_return;
    }
    const engine::Ref<engine::Collider> collider = found->ref<engine::Collider>();
    found->setEnabled(false);
    float elapsed = 0.0f;
    while (elapsed < kGrindObjectColliderOff) {
        elapsed += engine().time().deltaTime();
        co_await engine::nextFrame();
    }
    if (engine::Collider* c = collider.get()) c->setEnabled(true);
    secondtrickcomplete = true;
}

} // namespace game
