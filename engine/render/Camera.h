#pragma once
#include "engine/math/Mat4.h"
#include "engine/scene/Component.h"

namespace engine {

/// A view into the scene from its object's pose (looking along the object's forward, +z). The
/// main camera is the one the screen shows; the camera system moves it after the frame callbacks.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
  public:
    /// Tag that marks the main camera's object.
    static constexpr const char* kMainCameraTag = "MainCamera";

    void describe(Schema& s) override;

    /// The first enabled camera on an active object tagged "MainCamera"; without one, the first
    /// enabled camera of the scene; null when there is none.
    static Camera* main(const Engine& engine);

    /// World position of the camera, m.
    Vec3 position() const;
    /// World rotation of the camera.
    Quat rotation() const;
    /// Unit view direction in world space.
    Vec3 forward() const;

    /// Vertical field of view, deg.
    float fieldOfView = 60.0f;
    /// Near clip distance, m.
    float nearClip = 0.1f;
    /// Far clip distance, m.
    float farClip = 500.0f;

    /// World-to-camera matrix.
    Mat4 viewMatrix() const;
    /// Perspective projection for a viewport of this width over height.
    Mat4 projectionMatrix(float aspect) const;
};

} // namespace engine
