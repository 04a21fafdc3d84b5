#pragma once
// Base of the canvas components that take pointer presses (on-screen stick and buttons, canvas
// buttons). Positions are pixels from the bottom-left corner, y up (the canvas frame).
#include "engine/math/Vec2.h"
#include "engine/scene/Component.h"

namespace engine {

class UIRect;

class CanvasControl : public Component {
  public:
    /// A press inside this control's rectangle; `pointer` identifies the finger or mouse.
    virtual void pointerDown(Vec2 p, int pointer) = 0;
    /// The captured pointer moved.
    virtual void pointerMove(Vec2 /*p*/, int /*pointer*/) {}
    /// The captured pointer was lifted (inside or outside the rectangle).
    virtual void pointerUp(Vec2 p, int pointer) = 0;
    /// Back to rest without a click (canvas switched off, pointer cancelled).
    virtual void release() = 0;
    /// The pointer this control holds, or -1.
    int heldPointer() const { return pointer_; }
    void onDeactivate() override { release(); }

  protected:
    /// The UIRect on this object, or null.
    UIRect* uiRect() const;
    int pointer_ = -1;
};

} // namespace engine
