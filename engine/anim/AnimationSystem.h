#pragma once
#include "engine/app/System.h"

namespace engine {

/// Advances every enabled AnimationController on an active object by scaled time, after the frame
/// callbacks and routines, then applies every enabled RigConstraints on top of the new poses.
class AnimationSystem : public System {
  public:
    explicit AnimationSystem(Engine& e) : System(e) {}
    void animate(float scaledDt) override;
};

} // namespace engine
