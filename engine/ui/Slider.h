#pragma once
#include <functional>

#include "engine/ui/Element.h"

namespace engine {

/// A horizontal float slider between `low` and `high`.
class Slider : public Element {
  public:
    using ChangeCallback = std::function<void(ChangeEvent<float>&)>;

    ElementKind kind() const override { return ElementKind::Slider; }
    float low() const { return low_; }
    float high() const { return high_; }
    float value() const { return value_; }
    /// Sets the range; the value is clamped into it (no change event).
    void setRange(float low, float high);
    /// Sets the value (clamped to the range); value-changed callbacks run when it changed.
    void setValue(float v);
    /// Sets the value (clamped) without running callbacks.
    void setValueWithoutNotify(float v);
    /// Adds a value-changed callback; the event carries the new value.
    void onValueChanged(ChangeCallback cb) { changeHandlers_.push_back(std::move(cb)); }

    /// Value for a pointer at x (px) over the laid-out track.
    float valueAt(float x) const;
    void pointerDown(Vec2 p) override { setValue(valueAt(p.x)); }
    void pointerDrag(Vec2 p) override { setValue(valueAt(p.x)); }

  private:
    float clampToRange(float v) const;

    float low_ = 0.0f;
    float high_ = 1.0f;
    float value_ = 0.0f;
    std::vector<ChangeCallback> changeHandlers_;
};

} // namespace engine
