#pragma once
// The rectangle of an object on a screen canvas, placed relative to its parent's rectangle (the
// canvas: the whole screen). Frame: pixels from the bottom-left corner, y up.
//   anchor box = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size       = anchor box size + sizeDelta
//   pivot point= anchor box min + pivot * anchor box size + anchoredPosition
//   rect.min   = pivot point - pivot * size
#include "engine/math/Vec2.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class UIRect : public Component {
    ENGINE_COMPONENT(UIRect)
  public:
    void describe(Schema& s) override;

    Vec2 anchorMin{0, 0};        ///< Normalised 0..1 corner in the parent (bottom-left).
    Vec2 anchorMax{1, 1};        ///< Normalised 0..1 corner in the parent (top-right).
    Vec2 pivot{0.5f, 0.5f};      ///< Normalised point of the rect that anchoredPosition places.
    Vec2 anchoredPosition{0, 0}; ///< Offset of the pivot from its anchor point (px).
    Vec2 sizeDelta{0, 0};        ///< Size added to the anchor box (px).

    /// Resolves the rectangle inside `parent` (both px, bottom-left origin).
    Rect resolve(Rect parent) const;
    /// Rectangle from the last canvas pass (px, bottom-left origin).
    const Rect& rect() const { return rect_; }
    /// The same rectangle with a top-left origin (documents' and drawing's frame).
    const Rect& screenRect() const { return screenRect_; }

    // Written by the canvas pass.
    Rect rect_;
    Rect screenRect_;
};

} // namespace engine
