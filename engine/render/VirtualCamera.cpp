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
    if (!orbit || !target) return {object().position(), object().rotation()};
    const CameraPose pose = orbit->solve(*target, dt);
    object().setPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

} // namespace engine
