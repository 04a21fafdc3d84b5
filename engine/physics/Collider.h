#pragma once
#include <memory>

#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class RigidBody;
class PhysicsSystem;

/// Base of every collider. A collider belongs to the rigid body on its own object or on the
/// nearest ancestor (the body's compound), else it is static. It takes part in contacts and
/// queries only while it is enabled and its object is active. Its layer is its object's layer.
class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    void describe(Schema& s) override;
    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

    /// Centre of the shape in the object's local space (m, scaled by the object).
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    /// A trigger reports overlaps (onTriggerBegin) and never pushes anything.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    /// The surface material; null means the default (friction 0.6, bounciness 0, Average).
    const std::shared_ptr<PhysicsMaterial>& material() const { return material_.shared(); }
    void setMaterial(std::shared_ptr<PhysicsMaterial> m);

    /// The rigid body this collider moves with, or null for a static collider.
    RigidBody* attachedRigidBody() const;
    /// The object queries and contacts report for this collider: its rigid body's object when it
    /// belongs to one, else its own.
    SceneObject& hitObject() const;
    /// Axis-aligned bounds in world space (m).
    Bounds bounds() const;

    // Engine bookkeeping; not for game code -----------------------------------------------------
    /// True while the collider is in the physics world.
    bool inWorld() const { return inWorld_; }
    ShapeProxy& shapeProxy() { return proxy_; }
    btCollisionShape* shape() { return shape_.get(); }
    /// World pose of the shape's centre.
    void shapePose(Vec3& position, Quat& rotation) const;
    /// Moves a standalone collider to its object's pose when the object moved; keeps the layer.
    void syncStandalone(PhysicsWorld& world);
    /// Puts the collider into the world (as a compound child or standing alone).
    void attach();
    /// Takes the collider out of the world.
    void detach();
    /// Re-homes the collider after a body appeared or left above it.
    void reattach();

  protected:
    /// Builds the Bullet shape for the object's current scale (the subclass's geometry).
    virtual std::unique_ptr<btCollisionShape> buildShape(Vec3 lossyScale) = 0;
    /// Extra Bullet collision flags for a collider standing alone (mesh edge smoothing).
    virtual int extraCollisionFlags() const { return 0; }
    /// Subclasses call this after a geometry field changed at run time.
    void geometryChanged();

  private:
    void applyMaterial(ObjectProxy& p) const;

    Vec3 center_{};
    bool isTrigger_ = false;
    AssetRef<PhysicsMaterial> material_;

    std::unique_ptr<btCollisionShape> shape_;
    ShapeProxy proxy_;
    std::unique_ptr<btCollisionObject> own_; // when static, or a trigger of a body
    ObjectProxy ownProxy_;
    RigidBody* body_ = nullptr; // set while attached to a body (as child or trigger)
    bool inWorld_ = false;
    Vec3 lastPosition_{};
    Quat lastRotation_{};

    friend class RigidBody;
};

} // namespace engine
