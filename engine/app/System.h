#pragma once
namespace engine {

class Engine;

/// An engine service that lives as long as the Engine (physics world, audio, animation, input,
/// UI, camera, renderer, preferences). Each hook runs at its place in the frame (see Engine.h);
/// within one hook, systems run in ascending `order()`.
class System {
  public:
    explicit System(Engine& e) : engine_(e) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    virtual int order() const { return 0; }
    /// Frame start, after a pending scene load: poll the window, update input actions (dt unscaled, s).
    virtual void beginFrame(float /*unscaledDt*/) {}
    /// After every component's onPhysicsStep: simulate one step of h seconds and deliver contacts.
    virtual void physicsStep(float /*h*/) {}
    /// After the frame callbacks and routines: advance animation by scaled time (s).
    virtual void animate(float /*scaledDt*/) {}
    /// After animation: camera placement, UI layout (dt scaled, s).
    virtual void lateUpdate(float /*scaledDt*/) {}
    /// Draw the frame (nothing when headless).
    virtual void render() {}
    /// Before the objects of the active scene are destroyed by a scene load or shutdown.
    virtual void sceneUnloading() {}
    /// After a new scene's objects were created and got onCreate/onActivate.
    virtual void sceneLoaded() {}

    Engine& engine() const { return engine_; }

  private:
    Engine& engine_;
};

} // namespace engine
