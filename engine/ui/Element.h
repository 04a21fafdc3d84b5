#pragma once
// A node of a UI document's tree: name, classes, inline style, children, click callbacks, and
// (after a layout pass) its computed style and rectangle.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ComputedStyle.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Style.h"
#include "engine/ui/UIEvents.h"

namespace engine {

class UIDocument;
class Label;

/// Kinds an element can be; document tags and lookups use the lower-case names.
enum class ElementKind { Element, Label, Button, Slider };

/// Tag name of a kind: "element", "label", "button", "slider".
const char* elementKindName(ElementKind k);

/// One line of laid-out text.
struct TextLine {
    std::string text; ///< UTF-8 text of the line.
    Rect rect;        ///< Where it is drawn (px, top-left origin).
};

class Element : public std::enable_shared_from_this<Element> {
  public:
    Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    /// The concrete kind. Lookups of a plain element match every kind.
    virtual ElementKind kind() const { return ElementKind::Element; }

    /// The element's name (lookups, the runner's clicks); may be empty.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    /// Style classes, matched by ".class" rules.
    const std::vector<std::string>& classes() const { return classes_; }
    void addClass(const std::string& c);
    void removeClass(const std::string& c);
    bool hasClass(std::string_view c) const;

    // Tree ----------------------------------------------------------------------------------------
    Element* parent() const { return parent_; }
    /// The document this element belongs to (null while detached).
    UIDocument* document() const { return document_; }
    /// The children in order.
    const std::vector<std::shared_ptr<Element>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Element* childAt(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    /// Appends `child` as the last child (taking it from its old parent); returns it.
    Element& add(std::shared_ptr<Element> child);
    /// Removes one child; no effect when it is not a child of this element.
    void remove(Element& child);
    /// Removes every child.
    void clear();

    /// First element of kind T named `name` in this subtree (pre-order, this element included);
    /// null when none. A plain Element lookup matches every kind.
    template <class T = Element> T* q(std::string_view name) {
        if (name_ == name)
            if (auto* t = dynamic_cast<T*>(this)) return t;
        for (auto& c : children_)
            if (auto* t = c->template q<T>(name)) return t;
        return nullptr;
    }
    /// First element of kind T in this subtree (pre-order, this element included).
    template <class T> T* first() {
        if (auto* t = dynamic_cast<T*>(this)) return t;
        for (auto& c : children_)
            if (auto* t = c->template first<T>()) return t;
        return nullptr;
    }
    /// First label in this subtree (pre-order, this element included).
    Label* firstLabel();

    // Style ---------------------------------------------------------------------------------------
    /// The inline style: code writes here; a property without a value lets the stylesheet show.
    Style& style() { return inline_; }
    const Style& style() const { return inline_; }
    /// Applies CSS-like declarations to the inline style; throws DataError on bad text.
    void setStyle(std::string_view declarations);
    /// display: flex (true) or none (false).
    void setDisplayed(bool on) { inline_.display = on ? Display::Flex : Display::None; }
    /// visibility: visible (true) or hidden (false).
    void setVisible(bool on) { inline_.visibility = on ? Visibility::Visible : Visibility::Hidden; }
    /// Own enabled flag; a disabled element (or one inside a disabled element) takes no clicks.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabledSelf() const { return enabled_; }
    bool enabledInHierarchy() const;

    // Results of the last style and layout pass ---------------------------------------------------
    /// Resolved style (defaults, stylesheet, inheritance, inline).
    const ComputedStyle& computed() const { return computed_; }
    /// Border box in screen pixels, top-left origin.
    const Rect& layoutRect() const { return rect_; }
    /// Box inside border and padding (px).
    Rect contentRect() const;
    /// Laid-out text lines (labels and buttons).
    const std::vector<TextLine>& textLines() const { return lines_; }
    /// Display is flex for this element and every ancestor.
    bool displayedInHierarchy() const;
    /// Displayed, and its computed visibility is visible.
    bool isShown() const { return displayedInHierarchy() && computed_.visibility == Visibility::Visible; }

    // Events --------------------------------------------------------------------------------------
    /// Adds a click callback for the target and bubbling phases; callbacks run in the order added.
    void onClick(ClickCallback cb) { clickHandlers_.push_back(std::move(cb)); }
    /// Whether any click callback (or click action) is registered here.
    bool hasClickHandlers() const { return !clickHandlers_.empty(); }
    /// Runs this element's click callbacks for `e` (engine use: dispatch).
    void runClickHandlers(ClickEvent& e);
    /// A pointer press landed on this element (px); sliders take their value from it.
    virtual void pointerDown(Vec2 /*p*/) {}
    /// The pointer moved while pressed on this element (px).
    virtual void pointerDrag(Vec2 /*p*/) {}

    // Engine bookkeeping --------------------------------------------------------------------------
    ComputedStyle computed_;
    Rect rect_;
    std::vector<TextLine> lines_;
    int sourceLine_ = 0; ///< Line in the document file (0: made by code).

  protected:
    std::vector<ClickCallback> clickHandlers_;

  private:
    void setDocument(UIDocument* doc);

    std::string name_;
    std::vector<std::string> classes_;
    Style inline_;
    bool enabled_ = true;
    Element* parent_ = nullptr;
    UIDocument* document_ = nullptr;
    std::vector<std::shared_ptr<Element>> children_;

    friend class UIDocument;
};

/// A new plain element.
std::shared_ptr<Element> makeElement(const std::string& name = {});

} // namespace engine
