#pragma once
#include "engine/ui/TextElement.h"

namespace engine {

/// A text label.
class Label : public TextElement {
  public:
    ElementKind kind() const override { return ElementKind::Label; }
};

/// A new label with this text.
std::shared_ptr<Label> makeLabel(const std::string& text, const std::string& name = {});

} // namespace engine
