#pragma once
// The screen: its size in pixels and the safe area (the part not covered by notches or rounded
// corners). The safe area is given the way platforms report it: pixels from the bottom-left
// corner, y going up, the frame UI rectangle anchors use.
#include "engine/ui/Rect.h"

namespace engine {

class Screen {
  public:
    /// Screen width (px).
    int width() const { return width_; }
    /// Screen height (px).
    int height() const { return height_; }
    /// Sets the size (window resize, --width/--height); values below 1 become 1.
    void setSize(int width, int height);
    /// The safe area (px, bottom-left origin); the whole screen unless overridden.
    Rect safeArea() const;
    /// Overrides the safe area (tests, the runner's --safe-area).
    void setSafeArea(Rect area) {
        safeArea_ = area;
        hasSafeArea_ = true;
    }
    /// Back to the whole screen.
    void clearSafeArea() { hasSafeArea_ = false; }
    bool hasSafeAreaOverride() const { return hasSafeArea_; }

  private:
    int width_ = 1280;
    int height_ = 720;
    Rect safeArea_;
    bool hasSafeArea_ = false;
};

} // namespace engine
