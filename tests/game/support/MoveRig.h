#pragma once
// Helpers for driving one movement-mode operation of the rider controller by hand: the call runs
// as if inside a physics step, and the simulation can then be stepped without the controller.
#include <functional>

#include "RiderRig.h"

namespace rig {

/// Runs `fn` as code inside a physics step of `kStep` seconds (the engine's deltaTime is h).
inline void inStep(RiderRig& r, const std::function<void()>& fn) {
    engine::Time& t = r.engine.time();
    t.setFixedDeltaTime(kStep);
    t.inPhysicsStep_ = true;
    fn();
    t.inPhysicsStep_ = false;
}

/// A frame without a physics step: input is read, nothing moves.
inline void poll(RiderRig& r) {
    r.engine.advanceFrame(0.0f);
}

/// One simulation step with the controller switched off (so only what was queued acts).
inline void simulate(RiderRig& r) {
    const bool was = r.controller->enabled();
    r.controller->setEnabled(false);
    r.engine.advanceFrame(kStep);
    r.controller->setEnabled(was);
}

/// Makes the riding body float freely: no gravity, no damping, an even inertia, controller off.
inline void floatFree(RiderRig& r) {
    r.rb->setUseGravity(false);
    r.rb->setDrag(0.0f);
    r.rb->setAngularDrag(0.0f);
    r.rb->setMaxAngularVelocity(1000.0f);
    r.rb->setInertiaTensor({10, 10, 10});
    r.controller->setEnabled(false);
}

} // namespace rig
