/*
 * Picks the virtual camera with the highest priority each frame, updates it, and copies its pose
 * and field of view to the main camera.
 */
#include "engine/render/CameraSystem.h"

#include "engine/app/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

VirtualCamera* CameraSystem::liveCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : engine().findComponents<VirtualCamera>())
        if (!best || v->priority > best->priority) best = v;
    return best;
}

void CameraSystem::lateUpdate(float scaledDt) {
    VirtualCamera* vcam = liveCamera();
    if (!vcam) return;
    if (live_.get() != vcam) {
        // Only on a change of live camera, and before update computes the pose, so that pose
        // already reflects the snap.
        if (OrbitalFollow* orbit = vcam->orbitalFollow()) orbit->snap();
        live_ = vcam->ref<VirtualCamera>();
    }
    const CameraPose pose = vcam->update(scaledDt);
    if (Camera* main = Camera::main(engine())) {
        main->object().setPositionAndRotation(pose.position, pose.rotation);
        main->fieldOfView = vcam->fieldOfView;
    }
}

} // namespace engine
