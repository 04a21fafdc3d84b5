/*
 * Links the riding code with the animations in both directions. Outward, the pose fields are plain
 * values that others set and the frame step copies to the animator, easing only `Turn`. Inward,
 * animation events reach the operations registered in the constructor, which change the animation
 * state or pass a trick on for scoring. The animator and the controller output are looked up at
 * start, and either may be null.
 */
#include "game/GAME/Scripts/Bike.h"

#include "engine/anim/AnimationController.h"
#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/GAME/Scripts/ControllerOutput.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Bike);

namespace {
constexpr float kTurnRate = 3.0f; // per s
// Must equal the constant of the same name in Controller.cpp, which sets the same animator
// integer.
constexpr int32_t kStateAirNeutral = 3;
} // namespace

Bike::Bike() {
    // The animation events of the bike's clips call these by name.
    registerOperation("SwitchToAir", [this](const std::string&) { SwitchToAir(); });
    registerOperation("StartTrick", [this](const std::string&) { StartTrick(); });
    registerOperation("EndTrick", [this](const std::string& name) { EndTrick(name); });
    registerOperation("AddTrick", [this](const std::string& name) { AddTrick(name); });
}
Bike::~Bike() = default;

void Bike::describe(engine::Schema& s) {
    // The contact check probes these four boxes every step.
    s.required("frontWheelBox", frontWheelBox);
    s.required("rearWheelBox", rearWheelBox);
    s.required("frontPegBox", frontPegBox);
    s.required("rearPegBox", rearPegBox);
    s.field("nextTrickCommand", nextTrickCommand);
    s.field("Turn", Turn);
    s.field("OscillationSpeed", OscillationSpeed);
    s.field("BikeJump", BikeJump);
    s.field("RiderDown", RiderDown);
    s.field("AirSpin", AirSpin);
}

void Bike::onStart() {
    animator = object().getComponent<engine::AnimationController>();
    co = engine().findComponent<ControllerOutput>();
}

void Bike::onFrame() {
    if (!animator) return;
    const float dt = engine().time().deltaTime();
    const float current = animator->getFloat("Turn");
    // The step starts from the animator's own value, so no eased copy is kept here; at 3 per s a
    // swing from -1 to 1 takes about 0.67 s.
    animator->setFloat("Turn", engine::stepToward(current, Turn, dt * kTurnRate));
    animator->setFloat("OscillationSpeed", OscillationSpeed);
    animator->setFloat("RiderDown", RiderDown);
    animator->setFloat("BikeJump", BikeJump);
    animator->setFloat("AirSpin", AirSpin);
}

void Bike::ChangeState(int32_t state, int32_t /*turnWeight*/) {
    if (animator) animator->setInteger("State", state);
}

void Bike::SwitchToAir() {
    // Holds until the controller's next free-ground frame, which computes the cadence anew.
    OscillationSpeed = 0.0f;
}

void Bike::StartTrick() {}

void Bike::EndTrick(const std::string& /*TrickName*/) {
    engine::Log::line(memberName(nextTrickCommand));
    // The controller's frame step sets `nextTrickCommand` in the air. While a button is still held
    // the state is left alone; after a release this brings the bike back to neutral.
    if (nextTrickCommand == SecondTrickCommand::None) ChangeState(kStateAirNeutral);
}

void Bike::AddTrick(const std::string& TrickName) {
    if (co) co->airRotationSession.AddSpecialTrick(TrickName);
}

} // namespace game
