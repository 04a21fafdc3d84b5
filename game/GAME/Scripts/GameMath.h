#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/math/Vec3.h"
#include "game/GAME/Scripts/LandingPrediction.h"

namespace engine {
class RigidBody;
class SceneObject;
} // namespace engine

namespace game {

/// Ballistic math of the flight planning: where a free flight lands, and launch velocities that
/// reach a target. Launch formulas give no velocity when their flight time is zero or not finite,
/// so the caller keeps the body's velocity instead of sending infinities into the physics.
class GameMath {
  public:
    /// Casts a segment from `from` to `to`; the hit point when it meets something.
    using SegmentCast = std::function<std::optional<engine::Vec3>(engine::Vec3 from, engine::Vec3 to)>;

    /// The predicted free flight of `rb` (gravity plus 100/m m/s² down) against `layer`, in 50
    /// steps of 0.05 s.
    static LandingPrediction PredictLanding(engine::RigidBody& rb, int32_t layer);
    /// The same from a start `start` (m), velocity `velocity` (m/s) and acceleration `acceleration`
    /// (m/s²), casting each step's segment with `cast`.
    static LandingPrediction PredictLanding(engine::Vec3 start, engine::Vec3 velocity,
                                            engine::Vec3 acceleration, const SegmentCast& cast);

    /// Launch velocity (m/s) from `transform`'s position that peaks `extraPeakHeight` (m) above the
    /// higher of start and target, then falls onto `target`.
    static std::optional<engine::Vec3> CalculateJumpToReachPeak(engine::Vec3 target,
                                                                const engine::SceneObject& transform,
                                                                float extraPeakHeight);
    /// Launch velocity (m/s) from `transform`'s position that rises `maxHeight` (m), then falls onto
    /// `target` (or meets its height at the top).
    static std::optional<engine::Vec3> CalculateJumpToHeight(engine::Vec3 target, float maxHeight,
                                                             const engine::SceneObject& transform);
    /// Launch velocity (m/s) from `transform`'s position that reaches `target` after `time` (s).
    static std::optional<engine::Vec3> CalculateJumpTogrindVel(engine::Vec3 target, float time,
                                                               const engine::SceneObject& transform);

    /// Where a rail landing at the nearest-point parameter `t` aims instead, near the rail's ends:
    /// 0.02 for `t` up to 0.2, 0.98 from 0.98 on; none in between, where it aims at `t` itself.
    static std::optional<float> RailEndSnap(float t);

    /// `CalculateJumpToReachPeak` from a start point, with gravity `g` (m/s², positive).
    static std::optional<engine::Vec3> jumpToReachPeak(engine::Vec3 start, engine::Vec3 target,
                                                       float extraPeakHeight, float g);
    /// `CalculateJumpToHeight` from a start point, with gravity `g` (m/s², positive).
    static std::optional<engine::Vec3> jumpToHeight(engine::Vec3 start, engine::Vec3 target, float maxHeight,
                                                    float g);
    /// `CalculateJumpTogrindVel` from a start point, with gravity `g` (m/s², positive).
    static std::optional<engine::Vec3> jumpToGrind(engine::Vec3 start, engine::Vec3 target, float time,
                                                   float g);
};

} // namespace game
