#pragma once
#include "engine/math/Vec2.h"

namespace engine {

/// An axis-aligned rectangle in screen pixels (origin and size).
struct Rect {
    float x = 0.0f;      ///< Left edge (px).
    float y = 0.0f;      ///< Top edge in the top-left frame, bottom edge in the bottom-left frame (px).
    float width = 0.0f;  ///< px
    float height = 0.0f; ///< px

    /// True when `p` lies inside (edges included on the low side, excluded on the high side).
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    /// Centre point (px).
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

} // namespace engine
