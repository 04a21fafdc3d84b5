#pragma once
// The style an element ends up with after defaults, stylesheet rules, inheritance and its inline
// style: what layout, hit-testing and drawing read.
#include <string>

#include "engine/scene/Schema.h"
#include "engine/ui/StyleTypes.h"

namespace engine {

struct ComputedStyle {
    Display display = Display::Flex;                         ///< Removed from layout when None.
    Visibility visibility = Visibility::Visible;             ///< Not drawn (room kept) when Hidden.
    Color color{1, 1, 1, 1};                                 ///< Text colour (unclamped).
    float fontSize = 16.0f;                                  ///< px
    TextAlign textAlign = TextAlign::Left;                   ///< Horizontal text placement.
    Color backgroundColor{0, 0, 0, 0};                       ///< Unclamped.
    std::string backgroundImage;                             ///< Texture path; empty: none.
    BackgroundSize backgroundSize = BackgroundSize::Stretch; ///< Picture fit.
    Sides<Color> borderColor{};                              ///< Per side (unclamped).
    Sides<float> borderWidth{};                              ///< Per side (px).
    Length width;                                            ///< Border-box width.
    Length height;                                           ///< Border-box height.
    Sides<float> padding{};                                  ///< px
    Sides<float> margin{};                                   ///< px
    FlexDirection flexDirection = FlexDirection::Column;     ///< Main axis.
    FlexWrap flexWrap = FlexWrap::NoWrap;                    ///< Wrapping of children.
    Justify justifyContent = Justify::Start;                 ///< Main-axis distribution.
    Align alignItems = Align::Stretch;                       ///< Cross-axis placement of children.
    Align alignSelf = Align::Auto;                           ///< Own cross-axis placement.
    float flexGrow = 0.0f;                                   ///< Share of free main-axis space.
    Position position = Position::Relative;                  ///< Flow or absolute.
    Sides<Length> offset{};                                  ///< Offsets of an absolute element.
    PickingMode pickingMode = PickingMode::Position;         ///< Takes pointer presses or not.
};

/// A colour with every channel clamped to 0..1, as drawn.
inline Color clampedColor(Color c) {
    auto cl = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    return {cl(c.r), cl(c.g), cl(c.b), cl(c.a)};
}

} // namespace engine
