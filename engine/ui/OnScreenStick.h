#pragma once
#include <string>

#include "engine/math/Vec2.h"
#include "engine/scene/Schema.h"
#include "engine/ui/CanvasControl.h"

namespace engine {

/// A virtual stick: a press in its rectangle grabs it, dragging moves the knob up to
/// `movementRange` px from the centre, and the value (-1..1 per axis, y up) goes to the input
/// controls `controlPath` + "/x" and "/y". Release puts it back to exactly (0, 0).
class OnScreenStick : public CanvasControl {
    ENGINE_COMPONENT(OnScreenStick)
  public:
    void describe(Schema& s) override;
    void pointerDown(Vec2 p, int pointer) override;
    void pointerMove(Vec2 p, int pointer) override;
    void pointerUp(Vec2 p, int pointer) override;
    void release() override;

    std::string controlPath = "<OnScreen>/Stick"; ///< Control prefix; "/x" and "/y" are added.
    float movementRange = 120.0f;                 ///< Knob travel for a full deflection (px).
    float knobSize = 80.0f;                       ///< Knob diameter as drawn (px).
    Color knobColor{1, 1, 1, 0.6f};               ///< Knob tint.
    std::string knobTexture;                      ///< Knob picture; empty: a plain square.

    /// Current value, each axis -1..1, length at most 1.
    Vec2 value() const { return value_; }

  private:
    void setValue(Vec2 v);
    Vec2 value_{};
};

} // namespace engine
