#pragma once
// Value types of the UI style properties.
#include <array>
#include <cmath>

namespace engine {

/// In the layout (flex) or removed from it (none).
enum class Display { Flex, None };
/// Drawn (visible) or not drawn while keeping its room (hidden).
enum class Visibility { Visible, Hidden };
enum class FlexDirection { Column, Row };
enum class FlexWrap { NoWrap, Wrap };
/// Distribution of free space along the main axis.
enum class Justify { Start, Center, End, SpaceBetween, SpaceAround };
/// Placement on the cross axis (Auto only for align-self: take the parent's align-items).
enum class Align { Auto, Start, Center, End, Stretch };
/// In the flow (relative) or placed by its offsets in the parent's padding box (absolute).
enum class Position { Relative, Absolute };
/// How a background picture fills its element.
enum class BackgroundSize { Stretch, Contain, Cover };
enum class TextAlign { Left, Center, Right };
/// Whether the element can be the target of a pointer press.
enum class PickingMode { Position, Ignore };

/// The four sides, in the order used by every per-side array.
enum class Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

/// A length in pixels, in percent of the containing size, or auto.
struct Length {
    enum class Unit { Auto, Px, Percent };
    Unit unit = Unit::Auto;
    float value = 0.0f; ///< px, or percent (50 = half)

    static Length px(float v) { return {Unit::Px, v}; }
    static Length percent(float v) { return {Unit::Percent, v}; }
    static Length autoLength() { return {}; }
    bool isAuto() const { return unit == Unit::Auto; }
    /// Pixels against a containing size (px); NaN when auto, or a percentage of an unknown size.
    float resolve(float containing) const {
        if (unit == Unit::Px) return value;
        if (unit == Unit::Percent && !std::isnan(containing)) return containing * value / 100.0f;
        return NAN;
    }
    bool operator==(const Length&) const = default;
};

/// One value per side, indexed by Side.
template <class T> struct Sides {
    std::array<T, 4> v{};
    T& operator[](Side s) { return v[static_cast<int>(s)]; }
    const T& operator[](Side s) const { return v[static_cast<int>(s)]; }
    T& top() { return v[0]; }
    T& right() { return v[1]; }
    T& bottom() { return v[2]; }
    T& left() { return v[3]; }
    const T& top() const { return v[0]; }
    const T& right() const { return v[1]; }
    const T& bottom() const { return v[2]; }
    const T& left() const { return v[3]; }
    bool operator==(const Sides&) const = default;
};

} // namespace engine
