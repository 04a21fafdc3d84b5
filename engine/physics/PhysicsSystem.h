#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/app/System.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class RigidBody;
class Joint;

/// The physics world of an Engine: gravity, layer names and the layer-collision switch (these
/// outlive scene loads), and the step that moves the bodies. Get it with
/// `engine.system<PhysicsSystem>()`; game code normally goes through the `Physics` front end.
///
/// One physics step (called by the frame loop after every component's onPhysicsStep):
///  1. objects moved by code move their colliders and bodies; kinematic targets and the forces
///     added since the last step are handed to Bullet;
///  2. one Bullet step of h seconds;
///  3. the angular speed of each body is clamped, body poses are written back to their objects;
///  4. onCollisionBegin / onTriggerBegin for the pairs that started touching in that step.
class PhysicsSystem : public System {
  public:
    static constexpr int kLayerCount = 32;

    explicit PhysicsSystem(Engine& e);
    ~PhysicsSystem() override;

    void physicsStep(float h) override;

    PhysicsWorld& world() { return world_; }

    /// World gravity (m/s^2), default (0, -9.81, 0).
    Vec3 gravity() const { return world_.gravity(); }
    void setGravity(Vec3 g);

    /// Name of a layer (empty for unnamed layers).
    const std::string& layerName(int layer) const;
    void setLayerName(int layer, std::string name);
    /// Index of a named layer, or -1.
    int layerByName(const std::string& name) const;

    /// Whether colliders on layers a and b touch (symmetric).
    bool layerCollision(int a, int b) const { return world_.layersCollide(a, b); }
    /// Switches a pair of layers: touching pairs stop at once, and start again when switched on.
    void setLayerCollision(int a, int b, bool collide) { world_.setLayersCollide(a, b, collide); }

    // Engine bookkeeping; not for game code -------------------------------------------------------
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addStandalone(Collider& c);
    void removeStandalone(Collider& c);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    /// True while the contact callbacks of a step are being delivered.
    bool deliveringEvents() const { return delivering_; }

  private:
    void deliver(const std::vector<ContactBegin>& begins);

    PhysicsWorld world_;
    std::array<std::string, kLayerCount> layerNames_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> standalone_;
    std::vector<Joint*> joints_;
    bool bodiesSorted_ = true;
    bool delivering_ = false;
};

} // namespace engine
