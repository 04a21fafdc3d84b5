/*
 * Overlays one set of style declarations on another, so layers merged later win wherever they hold
 * a value.
 */
#include "engine/ui/Style.h"

namespace engine {

namespace {
// An empty optional leaves `dst` alone; an empty string inside one still counts as a value.
template <class T> void take(std::optional<T>& dst, const std::optional<T>& src) {
    if (src) dst = src;
}
// Sides merge separately, so a lone left margin keeps the other three.
template <class T> void take(Sides<std::optional<T>>& dst, const Sides<std::optional<T>>& src) {
    for (int i = 0; i < 4; ++i)
        take(dst.v[i], src.v[i]);
}
} // namespace

// A property added to `Style` needs a line here, or merging drops it.
void Style::mergeFrom(const Style& o) {
    take(display, o.display);
    take(visibility, o.visibility);
    take(color, o.color);
    take(fontSize, o.fontSize);
    take(textAlign, o.textAlign);
    take(backgroundColor, o.backgroundColor);
    take(backgroundImage, o.backgroundImage);
    take(backgroundSize, o.backgroundSize);
    take(borderColor, o.borderColor);
    take(borderWidth, o.borderWidth);
    take(width, o.width);
    take(height, o.height);
    take(padding, o.padding);
    take(margin, o.margin);
    take(flexDirection, o.flexDirection);
    take(flexWrap, o.flexWrap);
    take(justifyContent, o.justifyContent);
    take(alignItems, o.alignItems);
    take(alignSelf, o.alignSelf);
    take(flexGrow, o.flexGrow);
    take(position, o.position);
    take(offset, o.offset);
    take(pickingMode, o.pickingMode);
}

} // namespace engine
