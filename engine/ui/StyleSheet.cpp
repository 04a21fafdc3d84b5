/*
 * Resolves an element's final style by layering optional values: inherited ones from the parent,
 * the built-in look of its kind, the matching sheet rules, then its inline style. A layer
 * overwrites just the properties it sets, so the order of the layers decides who wins. The pass
 * runs from parent to children because a child reads its parent's finished result.
 */
#include "engine/ui/StyleSheet.h"

#include <algorithm>

#include "engine/ui/Element.h"

namespace engine {

namespace {

/// Built-in looks per kind, below every stylesheet rule.
const Style& kindDefaults(ElementKind k) {
    static const Style none;
    static const Style button = [] {
        Style s;
        s.backgroundColor = Color{0.22f, 0.22f, 0.24f, 1};
        for (int i = 0; i < 4; ++i) {
            s.borderWidth.v[i] = 1.0f;
            s.borderColor.v[i] = Color{0.08f, 0.08f, 0.08f, 1};
            s.margin.v[i] = 2.0f;
        }
        s.padding.top() = s.padding.bottom() = 4.0f;
        s.padding.left() = s.padding.right() = 8.0f;
        s.textAlign = TextAlign::Center;
        return s;
    }();
    static const Style slider = [] {
        Style s;
        s.height = Length::px(20);
        s.margin.top() = s.margin.bottom() = 2.0f;
        return s;
    }();
    switch (k) {
    case ElementKind::Button:
        return button;
    case ElementKind::Slider:
        return slider;
    default:
        return none;
    }
}

template <class T> void put(T& dst, const std::optional<T>& src) {
    if (src) dst = *src;
}
// Merges side by side: a layer that sets just the top border leaves the other three as the layers
// below made them.
template <class T> void put(Sides<T>& dst, const Sides<std::optional<T>>& src) {
    for (int i = 0; i < 4; ++i)
        put(dst.v[i], src.v[i]);
}

// A property missing from this list would never reach the computed style, whichever layer sets it.
void apply(ComputedStyle& c, const Style& s) {
    put(c.display, s.display);
    put(c.visibility, s.visibility);
    put(c.color, s.color);
    put(c.fontSize, s.fontSize);
    put(c.textAlign, s.textAlign);
    put(c.backgroundColor, s.backgroundColor);
    put(c.backgroundImage, s.backgroundImage);
    put(c.backgroundSize, s.backgroundSize);
    put(c.borderColor, s.borderColor);
    put(c.borderWidth, s.borderWidth);
    put(c.width, s.width);
    put(c.height, s.height);
    put(c.padding, s.padding);
    put(c.margin, s.margin);
    put(c.flexDirection, s.flexDirection);
    put(c.flexWrap, s.flexWrap);
    put(c.justifyContent, s.justifyContent);
    put(c.alignItems, s.alignItems);
    put(c.alignSelf, s.alignSelf);
    put(c.flexGrow, s.flexGrow);
    put(c.position, s.position);
    put(c.offset, s.offset);
    put(c.pickingMode, s.pickingMode);
}

} // namespace

// Empty parts of a selector are skipped, so one with no parts at all matches every element.
bool selectorMatches(const Selector& s, const Element& e) {
    if (!s.kind.empty() && s.kind != elementKindName(e.kind())) return false;
    if (!s.name.empty() && s.name != e.name()) return false;
    for (auto& c : s.classes)
        if (!e.hasClass(c)) return false;
    if (s.disabledOnly && e.enabledInHierarchy()) return false;
    return true;
}

Style StyleSheet::matched(const Element& e) const {
    std::vector<const StyleRule*> hits;
    for (auto& r : rules_)
        if (selectorMatches(r.selector, e)) hits.push_back(&r);
    // Weakest first, because later merges are meant to win: ".tile" (100) comes before
    // "button:disabled" (101), and both before "#MenuUI" (10000). Equal scores fall back to the
    // order of appearance.
    std::stable_sort(hits.begin(), hits.end(), [](const StyleRule* a, const StyleRule* b) {
        const int sa = a->selector.specificity(), sb = b->selector.specificity();
        return sa != sb ? sa < sb : a->order < b->order;
    });
    Style out;
    for (auto* r : hits)
        out.mergeFrom(r->style);
    return out;
}

void computeStyles(Element& e, const StyleSheet* sheet, const ComputedStyle* parent) {
    ComputedStyle c;
    // These four are the only inherited properties; the others start from the ComputedStyle
    // defaults on every element.
    if (parent) {
        c.color = parent->color;
        c.fontSize = parent->fontSize;
        c.visibility = parent->visibility;
        c.textAlign = parent->textAlign;
    }
    apply(c, kindDefaults(e.kind()));
    if (sheet) apply(c, sheet->matched(e));
    apply(c, e.style());
    // Must be stored before the recursion, since the children receive a pointer to this very
    // member.
    e.computed_ = std::move(c);
    for (auto& child : e.children())
        computeStyles(*child, sheet, &e.computed_);
}

} // namespace engine
