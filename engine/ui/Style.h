#pragma once
// A set of style declarations: each property either holds a value or has none. Inline styles,
// stylesheet rules and code writes all use this one shape; "no value" lets a lower layer show.
#include <optional>
#include <string>

#include "engine/scene/Schema.h"
#include "engine/ui/StyleTypes.h"

namespace engine {

struct Style {
    std::optional<Display> display;               ///< flex / none
    std::optional<Visibility> visibility;         ///< visible / hidden (inherited)
    std::optional<Color> color;                   ///< Text colour, 0..1 channels (inherited).
    std::optional<float> fontSize;                ///< px (inherited)
    std::optional<TextAlign> textAlign;           ///< Horizontal placement of the text.
    std::optional<Color> backgroundColor;         ///< 0..1 channels; above 1 is clamped when drawn.
    std::optional<std::string> backgroundImage;   ///< Texture path under assets/; empty: no picture.
    std::optional<BackgroundSize> backgroundSize; ///< stretch / contain / cover
    Sides<std::optional<Color>> borderColor;      ///< Per side.
    Sides<std::optional<float>> borderWidth;      ///< Per side (px).
    std::optional<Length> width;                  ///< Border-box width: px, % of the parent's content, auto.
    std::optional<Length> height;                 ///< Border-box height: px, % of the parent's content, auto.
    Sides<std::optional<float>> padding;          ///< Per side (px).
    Sides<std::optional<float>> margin;           ///< Per side (px).
    std::optional<FlexDirection> flexDirection;   ///< Main axis of the children.
    std::optional<FlexWrap> flexWrap;             ///< Whether children wrap onto new lines.
    std::optional<Justify> justifyContent;        ///< Free space on the main axis.
    std::optional<Align> alignItems;              ///< Children's cross-axis placement.
    std::optional<Align> alignSelf;               ///< Overrides the parent's align-items.
    std::optional<float> flexGrow;                ///< Share of the line's free space (0: none).
    std::optional<Position> position;             ///< relative / absolute
    Sides<std::optional<Length>> offset;          ///< top / right / bottom / left of an absolute element.
    std::optional<PickingMode> pickingMode;       ///< position / ignore

    /// Takes every property that `over` has a value for.
    void mergeFrom(const Style& over);
    bool operator==(const Style&) const = default;
};

} // namespace engine
