#pragma once
#include <cstdint>

#include "engine/math/Quat.h"
#include "engine/scene/Component.h"
#include "game/GAME/Scripts/AirTrickSession.h"

namespace game {

/// The map scene's trick output: banked points, the riding speed and the air trick session.
class ControllerOutput : public engine::Component {
    ENGINE_COMPONENT(ControllerOutput)
  public:
    ControllerOutput();

    void describe(engine::Schema& s) override;

    /// Banked points of the scene; only banking changes it.
    int32_t points = 0;
    /// Riding speed (m/s), written every frame by the rider controller.
    float speed = 0.0f;
    /// The scene's one air trick session; never replaced.
    AirTrickSession airRotationSession;

    /// Banks the session: adds its points, records its combo and starts a new measurement from
    /// `initialRotation`.
    void ResetAirRotationSession(engine::Quat initialRotation);
};

} // namespace game
