#pragma once
#include <cstdint>

namespace engine {

/// Frame and physics timing. Inside a physics step `deltaTime()` is the step length.
class Time {
  public:
    /// Scaled frame time (s); the physics step length (s) inside a physics step.
    float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Frame time before scaling (s).
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Physics step length (s).
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float h) { fixedDeltaTime_ = h; }
    /// Global time scale (0 pauses; survives scene loads).
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    /// Scaled seconds since start (s).
    double time() const { return time_; }
    /// Unscaled seconds since start (s).
    double unscaledTime() const { return unscaledTime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }
    /// Frames per second the game asks for (-1: as fast as allowed).
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Written by the frame loop.
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double physicsAccumulator_ = 0.0;
    int64_t frameCount_ = 0;
    bool inPhysicsStep_ = false;
    int targetFrameRate_ = -1;
};

} // namespace engine
