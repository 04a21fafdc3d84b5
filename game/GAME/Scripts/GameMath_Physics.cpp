// The parts of the ballistics that read the physics world: gravity, the body and the ray casts.
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/GAME/Scripts/GameMath.h"
#include "game/GAME/Scripts/PhysicsQueries.h"

namespace game {

namespace {

// Divided by the mass, so a heavy body is pulled less: at 80 kg it adds 1.25 m/s² to gravity.
constexpr float kPredictionPull = 100.0f; // extra downward pull (N) of the prediction, over the mass

// The jump formulas divide by gravity and take roots of it, so they need its positive size: a
// world gravity of -9.81 gives 9.81.
float gravityOf(engine::Engine& e) {
    return std::fabs(engine::Physics::gravity(e).y);
}

} // namespace

LandingPrediction GameMath::PredictLanding(engine::RigidBody& rb, int32_t layer) {
    engine::Engine& e = rb.engine();
    const engine::Vec3 acceleration =
        engine::Physics::gravity(e) + engine::Vec3::down() * (kPredictionPull / rb.mass());
    const uint32_t mask = maskOf(layer);
    return PredictLanding(rb.position(), rb.velocity(), acceleration,
                          [&e, mask](engine::Vec3 from, engine::Vec3 to) -> std::optional<engine::Vec3> {
                              const engine::Vec3 d = to - from;
                              // The ray is limited to the step's own length, so ground further on
                              // is left to a later step. At 20 m/s a step covers about 1 m.
                              if (auto hit = castRay(e, from, d, d.magnitude(), mask)) return hit->point;
                              return std::nullopt;
                          });
}

// Uses plain gravity, without the extra pull of PredictLanding. From y = 1 to a target at y = 3
// with 1 m extra, the peak is y = 4 and the launch rises at 7.67 m/s.
std::optional<engine::Vec3> GameMath::CalculateJumpToReachPeak(engine::Vec3 target,
                                                               const engine::SceneObject& transform,
                                                               float extraPeakHeight) {
    return jumpToReachPeak(transform.position(), target, extraPeakHeight, gravityOf(transform.engine()));
}

// The height counts from the start, not from the target: 2 m gives 6.26 m/s upwards at 9.81 m/s²,
// wherever the target lies.
std::optional<engine::Vec3> GameMath::CalculateJumpToHeight(engine::Vec3 target, float maxHeight,
                                                            const engine::SceneObject& transform) {
    return jumpToHeight(transform.position(), target, maxHeight, gravityOf(transform.engine()));
}

// The time is given, so the speed follows from it: 6 m ahead and 1 m up in 1 s needs 6 m/s forward
// and 5.905 m/s upward. A zero time gives no velocity.
std::optional<engine::Vec3> GameMath::CalculateJumpTogrindVel(engine::Vec3 target, float time,
                                                              const engine::SceneObject& transform) {
    return jumpToGrind(transform.position(), target, time, gravityOf(transform.engine()));
}

} // namespace game
