#pragma once
#include "engine/ui/Element.h"

namespace engine {

/// An element that shows one text (labels and buttons).
class TextElement : public Element {
  public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    /// Text colour (0..1 channels) as an inline style.
    void setTextColor(Color c) { style().color = c; }

  private:
    std::string text_;
};

} // namespace engine
