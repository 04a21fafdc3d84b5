#pragma once
#include "engine/scene/Component.h"

namespace game {

/// The rider figure as the riding code sees it: alive, vulnerable, and the one crash entry point.
class Rider : public engine::Component {
    ENGINE_COMPONENT(Rider)
  public:
    void describe(engine::Schema& s) override;

    /// True until `Kill`; never set true again.
    bool isAlive = true;
    /// Set true by the controller on the ground (not grinding) and in the air; never set false.
    bool isVulnerable = false;

    /// The crash: the rider is no longer alive.
    void Kill();
};

} // namespace game
