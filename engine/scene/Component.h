#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app/Routine.h"
#include "engine/scene/Ref.h"

namespace engine {

class Engine;
class SceneObject;
class Schema;
class Collider;
struct Collision;

/// Declares a component type's registered name inside its class body.
#define ENGINE_COMPONENT(Type)                                                                               \
  public:                                                                                                    \
    static constexpr const char* kTypeName = #Type;                                                          \
    const char* typeName() const override {                                                                  \
        return kTypeName;                                                                                    \
    }                                                                                                        \
                                                                                                             \
  private:

/// Base of every scene component. Callbacks run on the main thread in a stable scene order.
class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    /// Registered type name ("Controller", "RigidBody", ...).
    virtual const char* typeName() const = 0;
    /// Visits every serialized field (scene data, copy, inspection).
    virtual void describe(Schema&) {}

    /// Once, when the object first becomes live (at scene load, or inside addComponent at run time).
    virtual void onCreate() {}
    /// Each time the component becomes active.
    virtual void onActivate() {}
    /// Each time the component stops being active (object deactivated, component disabled, destroy).
    virtual void onDeactivate() {}
    /// Once, before the first frame and physics step of the scene (or of the component, when added later).
    virtual void onStart() {}
    /// Every frame, also while paused (frame time 0).
    virtual void onFrame() {}
    /// Every fixed physics step, before the simulation step.
    virtual void onPhysicsStep() {}
    /// Two solid colliders started touching; delivered after the simulation step.
    virtual void onCollisionBegin(const Collision&) {}
    /// A collider started overlapping a trigger; delivered after the simulation step.
    virtual void onTriggerBegin(Collider&) {}
    /// Just before the component is freed (engine components release back-end resources here).
    virtual void onDestroy() {}

    SceneObject& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    /// Starts a timed routine owned by this component. It runs synchronously up to its first wait.
    void startRoutine(Routine routine);
    /// Destroys every routine of this component (their local guards run).
    void stopAllRoutines();
    std::size_t routineCount() const { return routines_.size(); }

    /// Registers a named operation that data can call (animation events, UI bindings).
    void registerOperation(std::string name, std::function<void(const std::string&)> op);
    /// Calls a registered operation; false when this component has none of that name.
    bool invokeOperation(std::string_view name, const std::string& arg);

    template <class T> Ref<T> ref() {
        return Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())));
    }

    // Engine bookkeeping; not for game code.
    struct Internal;
    bool created_ = false;
    bool started_ = false;
    bool activeNotified_ = false;
    bool destroyed_ = false;
    SceneObject* object_ = nullptr;
    std::vector<Routine> routines_;

  private:
    bool enabled_ = true;
    std::unordered_map<std::string, std::function<void(const std::string&)>> operations_;
};

} // namespace engine
