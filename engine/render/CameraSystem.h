#pragma once
#include "engine/app/System.h"
#include "engine/scene/Ref.h"

namespace engine {

class VirtualCamera;

/// Places the main camera from the live virtual camera once per frame, after animation, damped
/// by the scaled frame time. The result depends only on the scene and the frame times, never on
/// the order of the frame callbacks. A camera that becomes live starts without lag.
class CameraSystem : public System {
  public:
    explicit CameraSystem(Engine& engine) : System(engine) {}

    /// After the animation systems and before drawing.
    int order() const override { return 100; }
    void lateUpdate(float scaledDt) override;

    /// The virtual camera that would drive the main camera now; null when there is none.
    VirtualCamera* liveCamera() const;

  private:
    Ref<VirtualCamera> live_;
};

} // namespace engine
