/*
 * Computes where a picture lands in its box and which part of it shows.
 */
#include "engine/ui/UIDrawList.h"

#include <algorithm>

namespace engine {

ImagePlacement fitImage(Rect box, Vec2 size, BackgroundSize mode) {
    if (mode == BackgroundSize::Stretch || size.x <= 0 || size.y <= 0 || box.width <= 0 || box.height <= 0)
        return {box, {0, 0, 1, 1}};
    const float sx = box.width / size.x, sy = box.height / size.y;
    if (mode == BackgroundSize::Contain) {
        const float s = std::min(sx, sy);
        const float w = size.x * s, h = size.y * s;
        return {{box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h}, {0, 0, 1, 1}};
    }
    // The larger scale covers the box: a 100x100 picture in a 200x100 box gets s = 2, v = 0.5 and
    // a top offset of 0.25.
    const float s = std::max(sx, sy);
    const float u = box.width / (size.x * s), v = box.height / (size.y * s);
    return {box, {(1 - u) / 2, (1 - v) / 2, u, v}};
}

} // namespace engine
