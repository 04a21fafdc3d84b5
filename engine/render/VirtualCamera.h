#pragma once
#include "engine/render/OrbitalFollow.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

/// A camera placement that drives the main camera while it is the live one: the enabled virtual
/// camera on an active object with the highest priority (the first in scene order on a tie). With
/// an OrbitalFollow on its object and a follow target it orbits the target; otherwise the main
/// camera takes this object's own pose. A look-at target turns the view toward that object.
class VirtualCamera : public Component {
    ENGINE_COMPONENT(VirtualCamera)
  public:
    void describe(Schema& s) override;
    void onCreate() override;

    /// Higher wins the main camera.
    int32_t priority = 10;
    /// The object the orbit follows (position and heading); empty: no orbit.
    Ref<SceneObject> follow;
    /// The object the view aims at; empty: the view looks along the orbit at the tracked point,
    /// so a sideways target offset moves the picture without turning it.
    Ref<SceneObject> lookAt;
    /// Vertical field of view given to the main camera, deg.
    float fieldOfView = 60.0f;

    /// The orbital-follow settings on this object; null when it has none.
    OrbitalFollow* orbitalFollow() const;
    /// This frame's pose after `dt` seconds of scaled time; also moves this object there.
    CameraPose update(float dt);
};

} // namespace engine
