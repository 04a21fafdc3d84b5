#pragma once
// What the UI shows this frame, as a flat list for the renderer: rectangles, pictures and text
// runs in back-to-front order (canvases first, then documents). Rectangles are screen pixels with
// a top-left origin; colours are clamped to 0..1.
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/scene/Schema.h"
#include "engine/ui/Rect.h"
#include "engine/ui/StyleTypes.h"

namespace engine {

struct UIDrawItem {
    enum class Kind { Fill, Image, Text };
    Kind kind = Kind::Fill;                       ///< What to draw.
    Rect rect;                                    ///< Fill/Image: the box; Text: the line's box (px).
    Color color;                                  ///< Fill colour, picture tint or text colour.
    std::string texture;                          ///< Image: texture path under assets/.
    BackgroundSize fit = BackgroundSize::Stretch; ///< Image: how the picture fills `rect` (see fitImage).
    std::string text;                             ///< Text: one line of UTF-8.
    float fontSize = 16.0f;                       ///< Text: px (the UI font, TextMeasure::fontPath()).
};

struct UIDrawList {
    std::vector<UIDrawItem> items; ///< Back to front.
};

/// Where a picture goes for a fit mode: the screen rectangle it covers and the part of the
/// picture (uv, 0..1, origin top-left) shown there. Contain keeps the aspect inside the box,
/// cover fills the box and crops, stretch fills the box.
struct ImagePlacement {
    Rect dest; ///< px
    Rect uv;   ///< 0..1
};
ImagePlacement fitImage(Rect box, Vec2 imageSize, BackgroundSize mode);

} // namespace engine
