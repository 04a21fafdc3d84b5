#pragma once
// Events delivered to element callbacks.
#include <functional>

#include "engine/math/Vec2.h"

namespace engine {

class Element;

/// Where a click event is while it travels: at its target, or bubbling up through an ancestor.
enum class EventPhase { Target, Bubble };

/// A click (press and release on one element, or a scripted click).
struct ClickEvent {
    Element* target = nullptr;             ///< The element that was clicked (deepest under the pointer).
    Element* currentTarget = nullptr;      ///< The element whose callback runs now.
    EventPhase phase = EventPhase::Target; ///< Target at the clicked element, Bubble at its ancestors.
    Vec2 position; ///< Pointer position (px, top-left origin); the centre for scripted clicks.
    bool propagationStopped = false; ///< Set by stopPropagation(): no further elements get the event.
    /// Stops the event after the current element's callbacks.
    void stopPropagation() { propagationStopped = true; }
};

/// A value change of a field (a slider's new value).
template <class T> struct ChangeEvent {
    Element* target = nullptr; ///< The element whose value changed.
    T previousValue{};         ///< Value before the change.
    T newValue{};              ///< Value after the change.
};

using ClickCallback = std::function<void(ClickEvent&)>;

} // namespace engine
