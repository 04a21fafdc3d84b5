// Placeholders for the movement modes and searches until their own files define them. Each body
// does nothing; remove an entry when its real definition lands.
#include "game/GAME/Scripts/Controller.h"

namespace game {

void Controller::onDestroy() {}

void Controller::FreeGroundMovements() {}
void Controller::AlignToGroundOnGround() {}
bool Controller::ParseJump(engine::Vec2) const {
    return false;
}
float Controller::ComputeYawDelta(engine::Vec3, engine::Vec3) const {
    return 0.0f;
}

void Controller::OnGroundGrdiningMovements() {}
std::string Controller::ParseGrindingHop() const {
    return "none";
}
engine::Routine Controller::DeactivateColliderTemporarily(engine::Collider*) {
    co_return;
}
engine::Routine Controller::DeactivateLayercol() {
    co_return;
}
engine::Routine Controller::DisableCurrentGrdiningObjectCollider() {
    co_return;
}

void Controller::FreeAirMovements() {}
void Controller::ToGrindingAirMovements() {}
TrickCommand Controller::ParseMainTrickCommand(bool) const {
    return TrickCommand::None;
}
void Controller::AirRotations() {}
void Controller::AirLandingAssitance() {}

bool Controller::WheelGroundDetectorRadial2(engine::SceneObject&) {
    return false;
}
std::optional<engine::Vec3> Controller::FindTransferSpot(engine::Vec3) {
    return std::nullopt;
}
std::optional<engine::Vec3> Controller::FindLandBackRampSpot(engine::Vec3) {
    return engine::Vec3::zero();
}

} // namespace game
