#include "game/GAME/Scripts/GameMath.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kPredictionSteps = 50;
constexpr float kPredictionStep = 0.05f; // s
// A flight shorter than this cannot be aimed; the launch is left alone.
constexpr float kMinFlightTime = 1e-5f; // s
// Landings in the first fifth of a rail (by parameter) all aim just past its start.
constexpr float kRailStartSnap = 0.2f;
constexpr float kRailStartAim = 0.02f;
constexpr float kRailEndSnap = 0.98f;

bool finite(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<engine::Vec3> launch(engine::Vec3 d, float vy, float flightTime) {
    if (!std::isfinite(flightTime) || flightTime <= kMinFlightTime) return std::nullopt;
    const engine::Vec3 v{d.x / flightTime, vy, d.z / flightTime};
    if (!finite(v)) return std::nullopt;
    return v;
}

} // namespace

LandingPrediction GameMath::PredictLanding(engine::Vec3 start, engine::Vec3 velocity,
                                           engine::Vec3 acceleration, const SegmentCast& cast) {
    engine::Vec3 apex = start;
    engine::Vec3 previous = start;
    for (int i = 1; i <= kPredictionSteps; ++i) {
        const float t = kPredictionStep * static_cast<float>(i);
        // Closed form from the start, so rounding does not build up step by step.
        const engine::Vec3 p = start + velocity * t + acceleration * (0.5f * t * t);
        if (p.y > apex.y) apex = p;
        if (std::optional<engine::Vec3> hit = cast(previous, p)) return {*hit, apex};
        previous = p;
    }
    return {engine::Vec3::zero(), apex};
}

std::optional<float> GameMath::RailEndSnap(float t) {
    if (t <= kRailStartSnap) return kRailStartAim;
    if (t >= kRailEndSnap) return kRailEndSnap;
    return std::nullopt;
}

std::optional<engine::Vec3> GameMath::jumpToReachPeak(engine::Vec3 start, engine::Vec3 target,
                                                      float extraPeakHeight, float g) {
    const engine::Vec3 d = target - start;
    const float peak = std::max(start.y, target.y) + extraPeakHeight;
    // A peak below the start (a negative extra height) is a launch with no rise, not a NaN.
    const float vy = std::sqrt(2.0f * g * std::max(peak - start.y, 0.0f));
    const float flightTime = vy / g + std::sqrt(2.0f * std::max(peak - target.y, 0.0f) / g);
    return launch(d, vy, flightTime);
}

std::optional<engine::Vec3> GameMath::jumpToHeight(engine::Vec3 start, engine::Vec3 target, float maxHeight,
                                                   float g) {
    const engine::Vec3 d = target - start;
    const float h = maxHeight;
    const float vy = std::sqrt(2.0f * g * h);
    const float flightTime = std::sqrt(2.0f * h / g) + std::sqrt(2.0f * std::max(h - d.y, 0.0f) / g);
    return launch(d, vy, flightTime);
}

std::optional<engine::Vec3> GameMath::jumpToGrind(engine::Vec3 start, engine::Vec3 target, float time,
                                                  float g) {
    const engine::Vec3 d = target - start;
    const float flightTime = time;
    const float vy = (d.y + 0.5f * g * flightTime * flightTime) / flightTime;
    return launch(d, vy, flightTime);
}

} // namespace game
