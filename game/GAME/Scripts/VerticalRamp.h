#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {
class SplineContainer;
}

namespace game {

/// Marks a vertical ramp and carries the lines its returns and transfers land on (data only).
class VerticalRamp : public engine::Component {
    ENGINE_COMPONENT(VerticalRamp)
  public:
    VerticalRamp();
    ~VerticalRamp() override;

    void describe(engine::Schema& s) override;

    /// The line a ramp return lands on; may be empty.
    engine::ComponentRef<engine::SplineContainer> LandingSpline;
    /// The line a transfer lands on; may be empty.
    engine::ComponentRef<engine::SplineContainer> TransferSpline;
};

} // namespace game
