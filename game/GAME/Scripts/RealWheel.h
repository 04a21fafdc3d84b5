#pragma once
#include "engine/scene/Component.h"

namespace game {

/// A wheel's debug drawing of a fan of lines (a development aid nothing calls).
class RealWheel : public engine::Component {
    ENGINE_COMPONENT(RealWheel)
  public:
    void describe(engine::Schema& s) override;
    void onStart() override {}
    void onFrame() override {}

    /// Number of lines in the fan (a fraction rounds the loop up).
    float rayCount = 0.0f;
    /// Line length (m).
    float length = 0.0f;

    /// Draws `rayCount` magenta lines around the wheel in its right-forward plane; casts nothing,
    /// returns false.
    bool WheelGroundDetectorRadial();
};

} // namespace game
