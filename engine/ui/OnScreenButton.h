#pragma once
#include <string>

#include "engine/ui/CanvasControl.h"

namespace engine {

/// An on-screen button: its input control `controlPath` reads 1 while pressed, 0 otherwise.
class OnScreenButton : public CanvasControl {
    ENGINE_COMPONENT(OnScreenButton)
  public:
    void describe(Schema& s) override;
    void pointerDown(Vec2 p, int pointer) override;
    void pointerUp(Vec2 p, int pointer) override;
    void release() override;

    std::string controlPath = "<OnScreen>/Button"; ///< The control it drives.

    bool pressed() const { return pointer_ >= 0; }
};

} // namespace engine
