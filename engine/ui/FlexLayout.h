#pragma once
// The layout pass: a subset of flexbox over a computed-style tree.
//  - width and height are border-box sizes (borders and padding inside them), so two 50 % tiles
//    fit one row of their container whatever their borders;
//  - column (default) and row directions, wrap, justify-content, align-items / align-self,
//    flex-grow, margins, position absolute with offsets in the parent's padding box;
//  - display none takes no room, visibility hidden keeps it;
//  - text is measured with the UI font and wraps at the content width.
#include "engine/ui/Rect.h"

namespace engine {

class Element;

/// Lays out `root` (styles computed) to fill `area` (px, top-left origin).
void layoutTree(Element& root, Rect area);

} // namespace engine
