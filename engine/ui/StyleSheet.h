#pragma once
// A document's stylesheet rules and the style pass that turns them (with kind defaults,
// inheritance and inline styles) into every element's computed style.
#include <string_view>
#include <vector>

#include "engine/ui/ComputedStyle.h"
#include "engine/ui/StyleParser.h"

namespace engine {

class Element;

class StyleSheet {
  public:
    /// Parses and appends rules; throws DataError with the file and line.
    void add(std::string_view text, const TextOrigin& origin) { parseStyleSheet(text, origin, rules_); }
    const std::vector<StyleRule>& rules() const { return rules_; }
    /// The declarations of every matching rule, lowest specificity first, later rules winning ties.
    Style matched(const Element& e) const;

  private:
    std::vector<StyleRule> rules_;
};

/// Whether a selector matches an element.
bool selectorMatches(const Selector& s, const Element& e);

/// Recomputes the computed style of `root` and its subtree. `parent` gives inherited values
/// (null for a document root). `sheet` may be null.
void computeStyles(Element& root, const StyleSheet* sheet, const ComputedStyle* parent);

} // namespace engine
