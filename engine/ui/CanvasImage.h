#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {

/// A picture (or a plain colour when it has none) filling its object's UIRect on a canvas.
/// Disabling the component hides it.
class CanvasImage : public Component {
    ENGINE_COMPONENT(CanvasImage)
  public:
    void describe(Schema& s) override;

    std::string texture;     ///< Texture path under assets/; empty: a plain rectangle.
    Color color{1, 1, 1, 1}; ///< Tint (0..1 channels; clamped when drawn).
};

} // namespace engine
