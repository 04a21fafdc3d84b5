/*
 * Finds the camera to draw with and derives its view and projection. The pose is read from the
 * owning object on each call, so moving the object moves the view with nothing to refresh here.
 */
#include "engine/render/Camera.h"

#include "engine/app/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

void Camera::describe(Schema& s) {
    s.field("fieldOfView", fieldOfView);
    s.field("nearClip", nearClip);
    s.field("farClip", farClip);
}

// One walk serves both choices: first remembers the fallback, and a tagged camera ends the walk
// early. With an untagged A before a tagged B, B is returned; without B, A is.
Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    engine.forEachComponentWhile([&](Component& c) {
        auto* cam = dynamic_cast<Camera*>(&c);
        if (!cam || !cam->enabled()) return true;
        if (!first) first = cam;
        if (cam->object().tag() == kMainCameraTag) {
            tagged = cam;
            return false;
        }
        return true;
    });
    return tagged ? tagged : first;
}

Vec3 Camera::position() const {
    return object().position();
}

Quat Camera::rotation() const {
    return object().rotation();
}

Vec3 Camera::forward() const {
    return object().forward();
}

Mat4 Camera::viewMatrix() const {
    return Mat4::view(position(), rotation());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

} // namespace engine
