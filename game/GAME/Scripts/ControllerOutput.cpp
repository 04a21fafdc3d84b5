/*
 * Banks the finished air trick into the scene's points and combo list, then readies the same
 * session for the next measurement.
 */
#include "game/GAME/Scripts/ControllerOutput.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ControllerOutput);

ControllerOutput::ControllerOutput() : airRotationSession("") {}

void ControllerOutput::describe(engine::Schema& s) {
    s.field("points", points);
    s.field("speed", speed);
}

void ControllerOutput::ResetAirRotationSession(engine::Quat initialRotation) {
    AirTrickSession& session = airRotationSession;
    // Combo and points are taken before the resets below, so both still describe the finished
    // trick.
    const std::string combo = session.GetCombo();
    points += session.GetPoints();
    session.initialRotation = initialRotation;
    session.totalRotation = 0.0f;
    session.specialTrickGroups.clear();
    session.specialTrickPoints = 0;
    if (!session.isBanked(combo)) session.combos.push_back(combo);
}

} // namespace game
