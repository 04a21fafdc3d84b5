/*
 * Binds a ramp's two landing lines as scene fields and defines its constructor and destructor
 * where the spline container type is complete.
 */
#include "game/GAME/Scripts/VerticalRamp.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/SplineContainer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(VerticalRamp);

VerticalRamp::VerticalRamp() = default;
VerticalRamp::~VerticalRamp() = default;

void VerticalRamp::describe(engine::Schema& s) {
    s.field("LandingSpline", LandingSpline);
    s.field("TransferSpline", TransferSpline);
}

} // namespace game
