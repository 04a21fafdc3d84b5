#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"
#include "game/GAME/Scripts/SecondTrickCommand.h"

namespace engine {
class AnimationController;
class BoxCollider;
} // namespace engine

namespace game {

class ControllerOutput;

/// The animation contract between the rider controller and the bike and rider animations.
class Bike : public engine::Component {
    ENGINE_COMPONENT(Bike)
  public:
    Bike();
    ~Bike() override;

    void describe(engine::Schema& s) override;
    void onStart() override;
    void onFrame() override;

    /// The animation controller on the bike's own object (taken at start).
    engine::AnimationController* animator = nullptr;
    /// Probe volume under the front wheel.
    engine::ComponentRef<engine::BoxCollider> frontWheelBox;
    /// Probe volume under the rear wheel.
    engine::ComponentRef<engine::BoxCollider> rearWheelBox;
    /// Probe volume under the front peg.
    engine::ComponentRef<engine::BoxCollider> frontPegBox;
    /// Probe volume under the rear peg.
    engine::ComponentRef<engine::BoxCollider> rearPegBox;
    /// The second trick pressed now; read by `EndTrick`.
    SecondTrickCommand nextTrickCommand = SecondTrickCommand::None;
    /// Lean for steering and spins, -1..1; "Turn" is eased toward it.
    float Turn = 0.0f;
    /// Pedalling cadence.
    float OscillationSpeed = 1.0f;
    /// Jump pose: 1 when a jump or hop fires.
    float BikeJump = 0.0f;
    /// Crouch, 0..1.
    float RiderDown = 0.0f;
    /// Spin pose, -1..1.
    float AirSpin = 0.0f;
    /// The map scene's controller output (found at start).
    ControllerOutput* co = nullptr;

    /// Sets the animation integer "State"; `turnWeight` has no effect.
    void ChangeState(int32_t state, int32_t turnWeight = 0);
    /// Animation event: the bike leaves the ground (cadence 0).
    void SwitchToAir();
    /// Animation event: a trick animation starts.
    void StartTrick();
    /// Animation event: a trick animation ends; back to air neutral when no second trick is pending.
    void EndTrick(const std::string& TrickName);
    /// Animation event: scores a special trick in the air trick session.
    void AddTrick(const std::string& TrickName);
};

} // namespace game
