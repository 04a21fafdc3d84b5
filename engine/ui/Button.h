#pragma once
#include <functional>

#include "engine/ui/TextElement.h"

namespace engine {

/// A button with a caption. A disabled button stays in place and ignores clicks.
class Button : public TextElement {
  public:
    ElementKind kind() const override { return ElementKind::Button; }
    /// Adds a click action (no event argument). It runs, in order with the click callbacks, when a
    /// click reaches the button (on the button itself or bubbling up from a child).
    void onClicked(std::function<void()> action) {
        clickHandlers_.push_back([a = std::move(action)](ClickEvent& e) {
            (void)e;
            a();
        });
    }
};

} // namespace engine
