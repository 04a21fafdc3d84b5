/*
 * Keeps a UI element tree consistent and runs its callbacks. Parents own their children through
 * shared pointers, while the links to parent and document are raw, so add, remove and clear update
 * all three together and setDocument carries the document down the subtree. The enabled and
 * displayed queries walk up the parent links. Sliders keep their value inside their range and
 * derive it from a pointer position through the content box of the last layout pass.
 */
#include "engine/ui/Element.h"

#include <algorithm>

#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyleParser.h"
#include "engine/ui/UIDocument.h"

namespace engine {

const char* elementKindName(ElementKind k) {
    switch (k) {
    case ElementKind::Label:
        return "label";
    case ElementKind::Button:
        return "button";
    case ElementKind::Slider:
        return "slider";
    case ElementKind::Element:
        break;
    }
    return "element";
}

// A child can outlive its parent when someone else holds it, and its raw parent link would then
// dangle.
Element::~Element() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

void Element::addClass(const std::string& c) {
    if (!hasClass(c)) classes_.push_back(c);
}

void Element::removeClass(const std::string& c) {
    classes_.erase(std::remove(classes_.begin(), classes_.end(), c), classes_.end());
}

bool Element::hasClass(std::string_view c) const {
    return std::find(classes_.begin(), classes_.end(), c) != classes_.end();
}

Element& Element::add(std::shared_ptr<Element> child) {
    Element& ref = *child;
    // Starts at this element, so adding it to itself is caught too. A cycle would make the upward
    // walks endless and keep the elements alive through each other.
    for (Element* a = this; a; a = a->parent_)
        if (a == &ref) throw std::logic_error("Element::add: an element cannot contain itself");
    // Also applies when the child is already here: adding a to the list a, b, c gives b, c, a.
    if (ref.parent_) ref.parent_->remove(ref); // `child` keeps it alive meanwhile
    ref.parent_ = this;
    ref.setDocument(document_);
    children_.push_back(std::move(child));
    return ref;
}

void Element::remove(Element& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    auto keep = *it; // a click in progress may still hold the child; it stays valid, just detached
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->setDocument(nullptr);
}

void Element::clear() {
    // The list is emptied before the children are detached; `old` keeps them alive until the
    // function ends.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) {
        c->parent_ = nullptr;
        c->setDocument(nullptr);
    }
}

void Element::setDocument(UIDocument* doc) {
    document_ = doc;
    for (auto& c : children_)
        c->setDocument(doc);
}

Label* Element::firstLabel() {
    return first<Label>();
}

void Element::setStyle(std::string_view declarations) {
    applyDeclarations(declarations, inline_, {"inline style of '" + name_ + "'", 1});
}

bool Element::enabledInHierarchy() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->enabled_) return false;
    return true;
}

bool Element::displayedInHierarchy() const {
    // Reads the computed style, so a change made through setDisplayed shows only after the next
    // style pass.
    for (const Element* e = this; e; e = e->parent_)
        if (e->computed_.display == Display::None) return false;
    return true;
}

Rect Element::contentRect() const {
    const auto& s = computed_;
    const float l = s.borderWidth.left() + s.padding.left();
    const float t = s.borderWidth.top() + s.padding.top();
    const float r = s.borderWidth.right() + s.padding.right();
    const float b = s.borderWidth.bottom() + s.padding.bottom();
    // A box 100 wide with border 2 and padding 8 on both sides has 80 left; one 15 wide would give
    // -5 and is held at 0.
    return {rect_.x + l, rect_.y + t, std::max(0.0f, rect_.width - l - r),
            std::max(0.0f, rect_.height - t - b)};
}

void Element::runClickHandlers(ClickEvent& e) {
    // A callback may add callbacks (or rebuild the tree); only those present now run.
    const std::size_t n = clickHandlers_.size();
    for (std::size_t i = 0; i < n && i < clickHandlers_.size(); ++i) {
        // Copied because a callback that adds another can reallocate the list while it runs.
        auto cb = clickHandlers_[i];
        cb(e);
    }
}

std::shared_ptr<Element> makeElement(const std::string& name) {
    auto e = std::make_shared<Element>();
    e->setName(name);
    return e;
}

std::shared_ptr<Label> makeLabel(const std::string& text, const std::string& name) {
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setName(name);
    return l;
}

// Slider ------------------------------------------------------------------------------------------

float Slider::clampToRange(float v) const {
    // low may exceed high for a reversed slider, but std::clamp needs ordered bounds.
    const float lo = std::min(low_, high_), hi = std::max(low_, high_);
    return std::clamp(v, lo, hi);
}

void Slider::setRange(float low, float high) {
    low_ = low;
    high_ = high;
    // Pulls the current value into the new range without calling the change handlers.
    value_ = clampToRange(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampToRange(v);
}

void Slider::setValue(float v) {
    const float next = clampToRange(v);
    // Compared after clamping, so pushing past an end the slider already sits at raises no event.
    if (next == value_) return;
    ChangeEvent<float> e{this, value_, next};
    // Stored before the handlers run, so they read the new value, and a handler setting that same
    // value again returns early instead of recursing.
    value_ = next;
    const std::size_t n = changeHandlers_.size();
    for (std::size_t i = 0; i < n && i < changeHandlers_.size(); ++i) {
        auto cb = changeHandlers_[i];
        cb(e);
    }
}

float Slider::valueAt(float x) const {
    const Rect c = contentRect();
    if (c.width <= 0.0f) return value_;
    const float t = std::clamp((x - c.x) / c.width, 0.0f, 1.0f);
    // With low 0, high 10 and a content box at x 100, 200 wide, x 150 gives t 0.25 and 2.5. A
    // reversed range of 10 to 0 gives 7.5.
    return low_ + (high_ - low_) * t;
}

} // namespace engine
