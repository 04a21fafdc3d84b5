#pragma once
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/CanvasControl.h"

namespace engine {

class SceneObject;

/// A canvas button bound in scene data: a click (press and release inside its rectangle) calls
/// the named operation on every component of `target` that registered it (see
/// Component::registerOperation), e.g. the mute switch's "OnButtonPress".
class CanvasButton : public CanvasControl {
    ENGINE_COMPONENT(CanvasButton)
  public:
    void describe(Schema& s) override;
    void pointerDown(Vec2 p, int pointer) override;
    void pointerUp(Vec2 p, int pointer) override;
    void release() override { pointer_ = -1; }

    Ref<SceneObject> target; ///< Object whose operation runs; empty: this object.
    std::string operation;   ///< Operation name.
    std::string argument;    ///< Text argument handed to the operation.

    /// Runs the bound operation now (scripted clicks); logs a warning when nothing has it.
    void click();
};

} // namespace engine
