#pragma once
// A screen canvas: the objects below it with a UIRect form a screen-space layer (the touch
// controls) drawn over the 3D view and under the UI documents. Disabling the canvas component
// hides the layer, stops its input and lets every held control go back to rest.
#include "engine/scene/Component.h"

namespace engine {

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
  public:
    void describe(Schema& s) override;
    void onCreate() override;
    void onDeactivate() override;

    /// Draw order among canvases: higher draws on top and is hit first.
    int sortOrder = 0;

    /// Puts every control under the canvas back to rest (stick centred, buttons up).
    void releaseControls();
};

} // namespace engine
