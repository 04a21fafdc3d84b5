#pragma once
#include <memory>
#include <vector>

#include "engine/physics/ForceMode.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class Joint;

/// A simulated body. Its colliders are the colliders on its object and on descendants that have
/// no nearer rigid body. The object's position is the body's pivot; the centre of mass is a
/// separate point in body axes. After each simulation step the body's pose is written to its
/// object (in world space, so bodies below a moving parent are simulated on their own); a
/// kinematic body follows its object, or the targets given by movePosition / moveRotation.
/// Everything set before the body enters the world (fields, velocity) is applied when it does.
class RigidBody : public Component {
    ENGINE_COMPONENT(RigidBody)

  public:
    RigidBody();
    ~RigidBody() override;

    void describe(Schema& s) override;
    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

    // Settings ------------------------------------------------------------------------------------
    /// Mass (kg), above 0.
    float mass() const { return mass_; }
    void setMass(float kg);
    /// Linear damping per second: each step v *= 1 / (1 + h * drag).
    float drag() const { return drag_; }
    void setDrag(float perSecond) { drag_ = perSecond < 0.0f ? 0.0f : perSecond; }
    /// Angular damping per second: each step w *= 1 / (1 + h * angularDrag).
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond) { angularDrag_ = perSecond < 0.0f ? 0.0f : perSecond; }
    /// Largest angular speed (rad/s); faster spins are clamped after each step.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radPerSecond) {
        maxAngularVelocity_ = radPerSecond < 0.0f ? 0.0f : radPerSecond;
    }
    /// A kinematic body is moved by code only; forces do nothing. Clearing the flag keeps the
    /// velocity of the last kinematic move.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    /// World gravity acts on the body.
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    /// Rotation lock: contacts and torques do not turn the body (direct rotation writes still do).
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    /// The body may fall asleep at rest (a sleeping body costs nothing until something wakes it).
    bool canSleep() const { return canSleep_; }
    void setCanSleep(bool on);

    /// Centre of mass in body axes, relative to the object's origin (m). Setting it does not move
    /// the object; setting the value it already has costs nothing.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(Vec3 local);
    /// Centre of mass in world space (m).
    Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia in body axes (kg m^2): the scene's value, or computed from
    /// the solid colliders (about their centroid) when none was given.
    Vec3 inertiaTensor() const;
    /// Gives the moments explicitly (zero: computed from the colliders again).
    void setInertiaTensor(Vec3 moments);

    // Motion ----------------------------------------------------------------------------------
    /// Velocity of the centre of mass (world, m/s). Reads back at once as written.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Angular velocity (world, rad/s).
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    /// Adds a force at the centre of mass (world axes); it acts in the next simulation step.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a force given in the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (world axes).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Adds a torque given in the body's own axes (turned by the body's rotation at the call).
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Kinematic move: the body reaches this pivot position at the end of the next step and
    /// reports the velocity of the move (displacement / step). Dynamic bodies are teleported.
    void movePosition(Vec3 position);
    /// Kinematic turn to this rotation during the next step (angular velocity of the turn).
    void moveRotation(Quat rotation);

    /// The simulated pivot position (world, m).
    Vec3 position() const;
    /// The simulated rotation.
    Quat rotation() const;
    /// Sets the pivot position at once (a teleport: no velocity of its making); moves the object.
    void setPosition(Vec3 p);
    /// Sets the rotation at once, about the pivot; turns the object.
    void setRotation(Quat q);

    /// Wakes a sleeping body.
    void wakeUp();
    bool isSleeping() const;

    // Engine bookkeeping; not for game code -------------------------------------------------------
    bool inWorld() const { return inWorld_; }
    btRigidBody* bullet() { return body_.get(); }
    ObjectProxy& objectProxy() { return proxy_; }
    /// Depth of the object in the scene tree: parents are written back before their children.
    int depth() const { return depth_; }
    /// Adds or removes a collider of this body (solid ones go into the compound).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    /// Rebuilds the compound and the mass properties after a collider changed.
    void collidersChanged();
    /// Before a step: follow the object or the kinematic targets, apply forces and damping.
    void beforeStep(float h);
    /// After a step: clamp the spin and write the pose back to the object.
    void afterStep();
    /// Joints that use this body (they drop their Bullet constraint when the body leaves).
    std::vector<Joint*> joints;

  private:
    void enterWorld();
    void leaveWorld();
    void rebuildCompound();
    void applyMassProperties();
    void applyKinematicFlags();
    void readObjectPose(Vec3& p, Quat& q) const;
    void setBulletPose(Vec3 pivot, Quat q, bool teleport);
    void cacheObjectPose();
    Vec3 inverseInertiaTimes(Vec3 worldVector) const;
    void sweepFastMove();
    void dropJoints();

    // Serialized.
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool freezeRotation_ = false;
    bool canSleep_ = true;
    bool automaticCenterOfMass_ = true;
    Vec3 centerOfMass_{};
    Vec3 inertiaTensor_{}; // zero: from the colliders

    // Run time.
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    ObjectProxy proxy_;
    std::vector<Collider*> colliders_; // every collider of the body, solid or trigger
    std::vector<Collider*> solid_;     // the compound's children, in order
    Vec3 computedInertia_{1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};
    Vec3 velocity_{}, angularVelocity_{}; // kept while out of the world
    Vec3 pendingDv_{}, pendingDw_{};
    Vec3 movePosition_{};
    Quat moveRotation_{};
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    bool movedByTarget_ = false;
    Vec3 cachedPosition_{};
    Quat cachedRotation_{};
    bool inWorld_ = false;
    int depth_ = 0;
    Vec3 stepStartPosition_{}; // centre of mass before the step (world, m)
    Quat stepStartRotation_{};
};

} // namespace engine
