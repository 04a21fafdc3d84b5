#pragma once
#include "engine/math/Quat.h"
#include "engine/scene/Component.h"

namespace engine {

/// Where a camera stands and where it looks.
struct CameraPose {
    Vec3 position; ///< World position, m.
    Quat rotation; ///< World rotation; the view looks along its forward (+z).
};

/// Orbital-follow settings of the virtual camera on the same object: the camera sits on a sphere
/// of `radius` around the tracked point (the follow target's position plus `targetOffset` in the
/// target's frame), `verticalAxis` degrees above the horizontal, behind the target's heading
/// turned by `horizontalAxis`, and looks at the tracked point. Game code eases these values each
/// frame, so every one of them is read and written directly.
class OrbitalFollow : public Component {
    ENGINE_COMPONENT(OrbitalFollow)
  public:
    void describe(Schema& s) override;

    /// Distance from the tracked point to the camera, m.
    float radius = 4.0f;
    /// Elevation of the camera above the tracked point's horizontal plane, deg (negative: below).
    float verticalAxis = 10.0f;
    /// Turn of the orbit about world up away from straight behind the target's heading, deg.
    float horizontalAxis = 0.0f;
    /// Tracked point relative to the target, in the target's frame (x sideways, y up), m.
    Vec3 targetOffset{};
    /// How long the orbit's heading takes to follow a turn of the target (99 % of the way), s;
    /// 0 follows at once.
    float rotationDamping = 1.0f;
    /// How long the tracked point takes to follow a move of the target (99 % of the way), s;
    /// 0 follows at once.
    float positionDamping = 0.5f;
    /// Follow only the target's heading: take it from the target's right axis, which a flip (a
    /// turn about that axis) leaves alone, and apply `targetOffset` in a level frame turned to it.
    /// Off: the heading is the target's forward laid flat and the offset turns with the target.
    bool levelFrame = false;

    /// The pose for this frame when following `target`, damped over `dt` seconds of scaled time
    /// (dt 0 holds the damped state, so a paused game keeps its framing).
    CameraPose solve(const SceneObject& target, float dt);
    /// Forgets the damped state: the next solve places the camera exactly, without lag.
    void snap() { hasState_ = false; }

    /// The fraction of the remaining way a damped value covers in `dt` seconds.
    static float dampFraction(float damping, float dt);

  private:
    bool hasState_ = false;
    Vec3 trackedPoint_{};  ///< Damped tracked point, m.
    float heading_ = 0.0f; ///< Damped orbit heading about world up, deg.
};

} // namespace engine
