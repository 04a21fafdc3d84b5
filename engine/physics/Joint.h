#pragma once
#include <memory>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

/// Base of the joints that tie the rigid body on this object to a connected body (or to the
/// world when none is given). The joint is built when both bodies are in the world, from their
/// poses at that moment, and is dropped while either is out of it.
class Joint : public Component {
  public:
    Joint();
    ~Joint() override;

    void describe(Schema& s) override;
    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

    /// The other body; null ties the body to the world.
    RigidBody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(RigidBody* b);
    /// Joint point in this object's local space (m).
    Vec3 anchor() const { return anchor_; }
    void setAnchor(Vec3 a);
    /// Main axis in this object's local space (the twist axis, or the hinge axis).
    Vec3 axis() const { return axis_; }
    void setAxis(Vec3 a);
    /// Whether the two joined bodies may still touch each other.
    bool enableCollision() const { return enableCollision_; }

    // Engine bookkeeping; not for game code -----------------------------------------------------
    /// Builds the Bullet constraint when it is missing and both bodies are in the world.
    void ensureConstraint();
    /// Removes the Bullet constraint (a body left the world or was re-added).
    void dropConstraint();
    /// A body entered the world again: rebuild on the next step.
    void bodiesChanged() { dropConstraint(); }

  protected:
    /// Builds the constraint from the joint frames (origin at the anchor; x along `axis`, y along
    /// `secondaryAxis()`), given in each body's centre-of-mass frame. `b` is null for the world.
    virtual std::unique_ptr<btTypedConstraint>
    build(btRigidBody& a, btRigidBody* b, const btTransform& frameA, const btTransform& frameB) = 0;
    /// Second axis of the joint frame in local space (made perpendicular to `axis`).
    virtual Vec3 secondaryAxis() const { return Vec3::up(); }
    /// Subclasses call this after a limit changed at run time.
    void limitsChanged() { dropConstraint(); }

  private:
    ComponentRef<RigidBody> connectedBody_;
    Vec3 anchor_{};
    Vec3 axis_{1, 0, 0};
    bool enableCollision_ = false;

    std::unique_ptr<btTypedConstraint> constraint_;
    RigidBody* a_ = nullptr;
    RigidBody* b_ = nullptr;
    bool registered_ = false;
};

} // namespace engine
