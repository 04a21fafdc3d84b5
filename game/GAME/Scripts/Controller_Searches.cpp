// Development tools beside the flight planning: a radial wheel probe and two searches that sample
// the ground around a vertical ramp with downward rays and keep the hit whose slope scores best.
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vec3.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/PhysicsQueries.h"

namespace game {

using engine::Color;
using engine::Vec3;

namespace {
// 24 rays at 15 degrees close a full circle, so changing one of the two numbers calls for changing
// the other.
constexpr int kRadialRays = 24;
constexpr float kRadialStepDeg = 15.0f;
constexpr float kRadialRayLength = 0.293f;    ///< m.
constexpr float kRadialSecondFanLift = 0.07f; ///< m along the wheel's up axis.
constexpr float kVerticalThreshold = 90.0f;   ///< deg.
constexpr float kSearchSpacing = 0.1f;        ///< m between sample rays.
constexpr float kSearchLift = 5.0f;           ///< m above the sample points.
// Lower limit of the searched distance, so a landing predicted right beside the bike still gets a
// search area.
constexpr float kTransferMinDistance = 3.0f;  ///< m.
constexpr float kTransferBestSlope = 30.0f;   ///< deg.
constexpr float kLandBackBestSlope = 50.0f;   ///< deg.
// At 0.1 m spacing the 61 rays span 60 gaps, 6 m for a direction of unit length.
constexpr int kLandBackRays = 61;
/// Rays without a length limit.
constexpr float kUnlimited = engine::kInfiniteDistance;

constexpr Color kMagenta{1, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

Vec3 Horizontal(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

float SlopeAngle(Vec3 normal) {
    return engine::angle(normal, Vec3::up());
}

std::string VectorText(Vec3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}
} // namespace

// Casts two fans of rays in the plane of the wheel's right and forward axes, the second 0.07 m
// higher. Each hit overwrites lastRampNormal, so the normal left behind is that of the last hit in
// ray order.
bool Controller::WheelGroundDetectorRadial2(engine::SceneObject& wheel) {
    const Vec3 w = wheel.position();
    const Vec3 right = wheel.right().normalized();
    const Vec3 forward = wheel.forward().normalized();
    const Vec3 up = wheel.up().normalized();

    bool any = false;
    for (int fan = 0; fan < 2; ++fan) {
        const Vec3 origin = fan == 0 ? w : w + up * kRadialSecondFanLift;
        for (int i = 0; i < kRadialRays; ++i) {
            const float a = kRadialStepDeg * static_cast<float>(i) * engine::kDegToRad;
            // The angle starts at the right axis: ray 0 points right, ray 6 (90 degrees) forward,
            // ray 12 left.
            const Vec3 dir = (right * std::cos(a) + forward * std::sin(a)).normalized();
            const auto hit = castRay(engine(), origin, dir, kRadialRayLength, groundLayer);
            if (hit && !IsVerticalSurface(hit->normal, kVerticalThreshold)) {
                lastRampNormal = hit->normal;
                any = true;
            }
            engine::Log::drawLine(origin, origin + dir * kRadialRayLength, kMagenta);
        }
    }
    return any;
}

// Searches the area between two directions from the body, one into the ramp and one towards the
// predicted landing, and returns the hit whose slope is closest to 30 degrees. Without a hit it
// returns no value, so the caller can tell a failed search from a real point.
std::optional<Vec3> Controller::FindTransferSpot(Vec3 predictedLanding) {
    engine::Log::drawLine(predictedLanding, predictedLanding + Vec3::up() * 10.0f, kMagenta, 5.0f);

    const Vec3 p = r->position();
    // The normal points out of the ramp face, so its negated horizontal part leads into the ramp
    // and beyond it.
    const Vec3 rampDir = Horizontal(-lastRampNormal);
    const Vec3 predictedDir = Horizontal(predictedLanding - p).normalized();
    const float distance = std::max(engine::distance(p, predictedLanding), kTransferMinDistance);
    engine::Log::line("Distance to prediction on flat " + fmt::format("{}", distance));

    std::optional<Vec3> bestPoint;
    Vec3 bestNormal{};
    // Scores can be negative, so the start value must lie below them all; starting from 0 would
    // drop hits on very steep ground.
    float bestScore = std::numeric_limits<float>::lowest();
    float bestAngle = 0.0f;
    auto sample = [&](Vec3 origin) {
        const auto hit = castRay(engine(), origin, Vec3::down(), kUnlimited, groundLayer);
        if (!hit) return;
        const float slope = SlopeAngle(hit->normal);
        // The score is 1 at 30 degrees and falls evenly on both sides: 15 degrees gives 0.5, flat
        // ground and 60 degrees give 0, and 90 degrees gives -1.
        const float score = 1.0f - std::fabs(slope - kTransferBestSlope) / kTransferBestSlope;
        // A later hit wins a tie.
        if (score >= bestScore) {
            bestPoint = hit->point;
            bestNormal = hit->normal;
            bestScore = score;
            bestAngle = slope;
        }
        engine::Log::drawLine(hit->point, hit->point + hit->normal * 2.0f, kRed, 1.5f);
    };

    // The division is cut to a whole number: 3.25 m gives 32 steps, so 33 rows with the one at the
    // body itself.
    const int steps = static_cast<int>(distance / kSearchSpacing);
    const Vec3 lift{0.0f, kSearchLift, 0.0f};
    // Each pass samples one row between the two directions. The rows widen with the distance from
    // the body, so the number of rays grows roughly with its square.
    for (int k = 0; k <= steps; ++k) {
        const float s = kSearchSpacing * static_cast<float>(k);
        const Vec3 a = p + rampDir * s + lift;
        const Vec3 b = p + predictedDir * s + lift;
        const Vec3 e = (b - a).normalized();
        const int between = static_cast<int>((b - a).magnitude() / kSearchSpacing);
        sample(a);
        for (int j = 0; j <= between; ++j)
            sample(a + e * (kSearchSpacing * static_cast<float>(j)) + lift);
        // The inner samples stop short of the row's end: a 0.25 m row has offsets 0, 0.1 and 0.2
        // m. The end point therefore gets a ray of its own.
        sample(b);
    }

    if (bestPoint) {
        engine::Log::drawLine(*bestPoint, *bestPoint + bestNormal * 4.0f, kGreen, 3.0f);
        engine::Log::line("Best transfer point found at " + VectorText(*bestPoint) + " with normal " +
                          VectorText(bestNormal) + " and score " + fmt::format("{}", bestScore) +
                          " best angle " + fmt::format("{}", bestAngle));
    }
    return bestPoint;
}

// Samples one straight line leading away from the ramp face and picks the hit whose slope is
// closest to 50 degrees. The line is shifted sideways by the bike's drift along the face.
std::optional<Vec3> Controller::FindLandBackRampSpot(Vec3 /*predictedLanding*/) {
    const Vec3 p = r->position();
    // Up crossed with the normal gives the horizontal direction along the face. For a normal of
    // (1, 0, 0) that is the z axis, so a velocity of (2, 5, 3) leaves (0, 0, 3).
    const Vec3 alongFace = engine::cross(Vec3::up(), lastRampNormal);
    const Vec3 along = engine::project(r->velocity(), alongFace);
    // The drift is added as one second of travel. The height comes from the last probed ramp point
    // rather than the body, so the rays start at the same level however high the bike has flown.
    const Vec3 start{p.x + along.x, lastRampHit.y, p.z + along.z};
    // This keeps the length of the normal's horizontal part: 1 for an upright face, about 0.87 for
    // a 60 degree one, where the samples lie 0.087 m apart.
    const Vec3 away = Horizontal(lastRampNormal);

    bool found = false;
    Vec3 bestPoint{};
    Vec3 bestNormal{};
    float bestScore = std::numeric_limits<float>::lowest();
    for (int i = 0; i < kLandBackRays; ++i) {
        const Vec3 origin =
            start + away * (kSearchSpacing * static_cast<float>(i)) + Vec3{0.0f, kSearchLift, 0.0f};
        const auto hit = castRay(engine(), origin, Vec3::down(), kUnlimited, groundLayer);
        if (!hit) continue;
        // A 50 degree slope scores 1, 25 degrees 0.5, flat ground 0 and an upright face 0.2.
        const float score =
            1.0f - std::fabs(SlopeAngle(hit->normal) - kLandBackBestSlope) / kLandBackBestSlope;
        // The first of equal scores stays.
        if (score > bestScore) {
            found = true;
            bestPoint = hit->point;
            bestNormal = hit->normal;
            bestScore = score;
        }
        engine::Log::drawLine(hit->point, hit->point + hit->normal * 2.0f, kRed, 5.0f);
    }

    if (found) engine::Log::drawLine(bestPoint, bestPoint + bestNormal * 4.0f, kGreen, 5.0f);
    // No hit still answers with a point: the origin.
    return bestPoint;
}

} // namespace game
