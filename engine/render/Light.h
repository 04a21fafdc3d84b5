#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {

/// The scene's directional light (sun): it shines along its object's forward axis.
class Light : public Component {
    ENGINE_COMPONENT(Light)
  public:
    Color color{1.0f, 0.96f, 0.9f, 1};
    float intensity = 1.0f;
    Color ambient{0.38f, 0.42f, 0.5f, 1}; ///< Light from the sky on every surface.
    Color skyTop{0.28f, 0.5f, 0.85f, 1};
    Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
    float fogStart = 60.0f; ///< m.
    float fogEnd = 260.0f;  ///< m.

    void describe(Schema& s) override;
};

} // namespace engine
