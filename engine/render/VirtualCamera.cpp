/*
 * Works out where a virtual camera stands and looks each frame. The pose starts as the object's
 * own, an orbit with a target replaces it, and a look-at target then turns it.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/app/Engine.h"
#include "engine/render/CameraSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::describe(Schema& s) {
    s.field("priority", priority);
    s.field("follow", follow);
    s.field("lookAt", lookAt);
    s.field("fieldOfView", fieldOfView);
}

void VirtualCamera::onCreate() {
    engine().system<CameraSystem>();
}

OrbitalFollow* VirtualCamera::orbitalFollow() const {
    return object().getComponent<OrbitalFollow>();
}

CameraPose VirtualCamera::update(float dt) {
    OrbitalFollow* orbit = orbitalFollow();
    SceneObject* target = follow.get();
    CameraPose pose{object().position(), object().rotation()};
    if (orbit && target) pose = orbit->solve(*target, dt);
    if (SceneObject* aim = lookAt.get()) {
        // The aim is measured from the solved position, so the orbit step has to come first.
        const Vec3 toAim = aim->position() - pose.position;
        // Keep the orbit's view when the aim point is where the camera stands.
        if (toAim.sqrMagnitude() > 1e-8f) pose.rotation = Quat::lookRotation(toAim, Vec3::up());
    }
    // Without an orbit, the next update starts from the pose written here.
    object().setPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

} // namespace engine
