/*
 * Stores the screen size, at least 1 by 1, and falls back to it without a safe-area override.
 */
#include "engine/ui/Screen.h"

namespace engine {

void Screen::setSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

Rect Screen::safeArea() const {
    if (hasSafeArea_) return safeArea_;
    return {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
}

} // namespace engine
