/*
 * Registers the anchored rectangle's fields with the schema and resolves it against its parent's
 * rectangle.
 */
#include "engine/ui/UIRect.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIRect);

void UIRect::describe(Schema& s) {
    s.field("anchorMin", anchorMin);
    s.field("anchorMax", anchorMax);
    s.field("pivot", pivot);
    s.field("anchoredPosition", anchoredPosition);
    s.field("sizeDelta", sizeDelta);
}

Rect UIRect::resolve(Rect parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.width, ay0 = parent.y + anchorMin.y * parent.height;
    const float ax1 = parent.x + anchorMax.x * parent.width, ay1 = parent.y + anchorMax.y * parent.height;
    const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    // In a parent 800 wide at x 0, with default fields but sizeDelta.x = -20, w is 780, px is 400
    // and the left edge is 10.
    const float px = ax0 + pivot.x * (ax1 - ax0) + anchoredPosition.x;
    const float py = ay0 + pivot.y * (ay1 - ay0) + anchoredPosition.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

} // namespace engine
