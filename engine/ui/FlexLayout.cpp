/*
 * Turns computed styles into pixel rectangles, top-down from the root, and splits text into
 * positioned lines. `layoutTree` sets the root's rectangle and calls `layoutInside`, which places
 * text, then flow children, then absolute children; the last two steps set a child's `rect_` and
 * recurse into it. `flow` also serves as a measuring pass: with `place` false it writes no
 * rectangles and just returns a height, which is how `heightFor` sizes containers. Sizes are
 * border-box throughout, and NAN stands for a size that is auto or not yet known.
 */
#include "engine/ui/FlexLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextElement.h"
#include "engine/ui/TextMeasure.h"

namespace engine {

namespace {

constexpr float kSliderContentWidth = 100.0f; // px, when nothing gives a slider a width

// Horizontal border plus padding: the difference between border-box and content width. Margins are
// left out, because callers add them separately.
float hori(const ComputedStyle& s) {
    return s.borderWidth.left() + s.borderWidth.right() + s.padding.left() + s.padding.right();
}
float vert(const ComputedStyle& s) {
    return s.borderWidth.top() + s.borderWidth.bottom() + s.padding.top() + s.padding.bottom();
}
// Together with `isAbsolute` this splits the displayed children between `flow` and
// `placeAbsolute`. A child with display none matches neither, so it gets no rectangle and takes no
// room.
bool inFlow(const Element& e) {
    return e.computed().display != Display::None && e.computed().position != Position::Absolute;
}
bool isAbsolute(const Element& e) {
    return e.computed().display != Display::None && e.computed().position == Position::Absolute;
}
const TextElement* asText(const Element& e) {
    return dynamic_cast<const TextElement*>(&e);
}

// Width of the widest line when text breaks at its newlines alone, without wrapping.
float textWidth(const TextElement& t) {
    auto& tm = TextMeasure::instance();
    float w = 0;
    std::string_view s = t.text();
    std::size_t start = 0;
    while (true) {
        auto nl = s.find('\n', start);
        w = std::max(w, tm.width(s.substr(start, nl == std::string_view::npos ? nl : nl - start),
                                 t.computed().fontSize));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Rounded up so the box is never narrower than the measured text: 41.2 becomes 42.
    return std::ceil(w);
}

// Declared early because `heightFor` and `flow` call each other. With `knownHeight` false,
// `content.height` is ignored and treated as NAN; with `place` false, no child rectangle is
// touched.
float flow(Element& e, Rect content, bool knownHeight, bool place);

/// Border-box width the element would take with no limit (its max-content width).
float maxContentWidth(Element& e, float containingW) {
    const auto& s = e.computed();
    // A width that resolves to a number wins outright; NAN means the content decides.
    if (float w = s.width.resolve(containingW); !std::isnan(w)) return w;
    float content = 0;
    if (auto* t = asText(e)) content = textWidth(*t);
    if (e.kind() == ElementKind::Slider) content = kSliderContentWidth;
    float children = 0;
    // Children in a row add up, while in a column the widest one counts: outer widths of 50 and 70
    // give 120 or 70. NAN is passed down as the containing width because this element's own width
    // is still being worked out.
    for (auto& c : e.children()) {
        if (!inFlow(*c)) continue;
        const float outer =
            maxContentWidth(*c, NAN) + c->computed().margin.left() + c->computed().margin.right();
        children = s.flexDirection == FlexDirection::Row ? children + outer : std::max(children, outer);
    }
    return std::max(content, children) + hori(s);
}

/// Border-box height for a given border-box width.
float heightFor(Element& e, float width, float containingH) {
    const auto& s = e.computed();
    if (float h = s.height.resolve(containingH); !std::isnan(h)) return h;
    const float cw = std::max(0.0f, width - hori(s));
    float content = 0;
    // The 0.5 px slack must match the one in `layoutText`, otherwise the number of lines measured
    // here could differ from the number placed later.
    if (auto* t = asText(e)) {
        auto& tm = TextMeasure::instance();
        content =
            static_cast<float>(tm.wrap(t->text(), s.fontSize, cw + 0.5f).size()) * tm.lineHeight(s.fontSize);
    }
    // Measuring pass over the children. The zero height in the rectangle is not read, since
    // `knownHeight` is false.
    content = std::max(content, flow(e, {0, 0, cw, 0}, false, false));
    return content + vert(s);
}

/// Narrowest border-box width a text element can wrap to: its longest word.
float minContentWidth(const Element& e) {
    auto* t = asText(e);
    if (!t) return 0.0f;
    auto& tm = TextMeasure::instance();
    float w = 0;
    std::string_view s = t->text();
    std::size_t start = 0;
    // `<=` lets the loop run once for empty text or after a trailing separator; the word is then
    // empty and does not raise the maximum.
    while (start <= s.size()) {
        const auto sp = s.find_first_of(" \n", start);
        const auto word = s.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start);
        w = std::max(w, tm.width(word, e.computed().fontSize));
        if (sp == std::string_view::npos) break;
        start = sp + 1;
    }
    // Border and padding are included so the result compares directly with `Item::main`.
    return std::ceil(w) + hori(e.computed());
}

// Working record for one flow child during a single `flow` call. Margins are sorted by axis up
// front, so the line breaking, growing and aligning code can largely ignore the direction.
struct Item {
    Element* el;
    float main = 0, cross = 0;             // border-box sizes
    float mainBefore = 0, mainAfter = 0;   // margins on the main axis
    float crossBefore = 0, crossAfter = 0; // margins on the cross axis
    bool fixedCross = false;               // cross size given by the element's own style
    float outerMain() const { return main + mainBefore + mainAfter; }
    float outerCross() const { return cross + crossBefore + crossAfter; }
};

/// Takes `deficit` (px, negative) out of the auto-width texts of items [b, en), in proportion to
/// their widths and never below their longest word; other items keep their size.
void shrinkTexts(std::vector<Item>& items, std::size_t b, std::size_t en, float& deficit, float containingH) {
    // A text that hits its floor gives up less than its share, so the rest is spread again in the
    // next pass. With a deficit of -30, widths 100 and 50 and floors 95 and 10, the first pass
    // takes 5 and 10; the second takes the remaining 15 from the second text, leaving it at 25.
    for (int pass = 0; pass < 4 && deficit < -0.01f; ++pass) {
        float total = 0;
        for (std::size_t i = b; i < en; ++i) {
            Element& el = *items[i].el;
            if (asText(el) && el.computed().width.isAuto() && items[i].main > minContentWidth(el))
                total += items[i].main;
        }
        // Nothing left can shrink, so the remaining deficit stays and the line overflows.
        if (total <= 0) break;
        float taken = 0;
        for (std::size_t i = b; i < en; ++i) {
            Item& it = items[i];
            Element& el = *it.el;
            const float floor = minContentWidth(el);
            if (!asText(el) || !el.computed().width.isAuto() || it.main <= floor) continue;
            const float next = std::max(floor, it.main + deficit * it.main / total);
            taken += it.main - next;
            it.main = next;
            // A narrower text may wrap into more lines, so its height is measured again.
            if (!it.fixedCross) it.cross = heightFor(el, it.main, containingH);
        }
        // The caller's value moves towards zero; `flow` justifies with whatever remains.
        deficit += taken;
    }
}

Align alignOf(const Element& child, const Element& parent) {
    const Align a = child.computed().alignSelf;
    return a == Align::Auto ? parent.computed().alignItems : a;
}

// Declared early because `flow` calls it for each child it places, and it calls `flow` in turn.
void layoutInside(Element& e);

/// Lays the flow children of `e` into its content box; returns the height they need (px).
float flow(Element& e, Rect content, bool knownHeight, bool place) {
    const auto& s = e.computed();
    const bool row = s.flexDirection == FlexDirection::Row;
    const float cw = content.width;
    // Without a known height a column has no main size to fill, so it neither wraps nor grows.
    const float ch = knownHeight ? content.height : NAN;
    const float availMain = row ? cw : ch;

    std::vector<Item> items;
    for (auto& cp : e.children()) {
        Element& c = *cp;
        if (!inFlow(c)) continue;
        const auto& cs = c.computed();
        Item it{&c};
        const Align align = alignOf(c, e);
        if (row) {
            it.mainBefore = cs.margin.left();
            it.mainAfter = cs.margin.right();
            it.crossBefore = cs.margin.top();
            it.crossAfter = cs.margin.bottom();
            // Row items start at their unlimited width; growing or shrinking adjusts it once the
            // line is known.
            it.main = maxContentWidth(c, cw);
            const float h = cs.height.resolve(ch);
            it.fixedCross = !std::isnan(h);
            it.cross = it.fixedCross ? h : heightFor(c, it.main, ch);
        } else {
            it.mainBefore = cs.margin.top();
            it.mainAfter = cs.margin.bottom();
            it.crossBefore = cs.margin.left();
            it.crossAfter = cs.margin.right();
            const float room = std::max(0.0f, cw - it.crossBefore - it.crossAfter);
            const float w = cs.width.resolve(cw);
            it.fixedCross = !std::isnan(w);
            // Cross size of a column item: its own width, else the full room when stretched, else
            // its content width capped at the room. It has to be settled before the height, which
            // depends on where text wraps.
            if (it.fixedCross)
                it.cross = w;
            else if (align == Align::Stretch)
                it.cross = room;
            else
                it.cross = std::min(maxContentWidth(c, cw), room);
            it.main = heightFor(c, it.cross, ch);
        }
        items.push_back(it);
    }

    // Break into lines.
    std::vector<std::pair<std::size_t, std::size_t>> lines; // [begin, end)
    const bool wrap = s.flexWrap == FlexWrap::Wrap && !std::isnan(availMain);
    std::size_t begin = 0;
    float used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float m = items[i].outerMain();
        // `i > begin` keeps at least one item on a line, even one wider than the container. The
        // 0.01 px tolerance absorbs rounding, so two items of 50.004 still share a line of 100.
        if (wrap && i > begin && used + m > availMain + 0.01f) {
            lines.push_back({begin, i});
            begin = i;
            used = 0;
        }
        used += m;
    }
    // Without items this still adds one empty line; the function then returns 0 at the end.
    if (begin < items.size() || lines.empty()) lines.push_back({begin, items.size()});

    const float crossAvail = row ? ch : cw;
    // A container that does not wrap gives its whole cross size to its line, so centre and end
    // alignment work against the container and not just the tallest or widest item.
    const bool singleLineFillsCross = !wrap && !std::isnan(crossAvail);
    float crossPos = 0;
    float mainExtent = 0;
    for (auto [b, en] : lines) {
        // Grow into free space.
        float sum = 0, grow = 0;
        for (std::size_t i = b; i < en; ++i) {
            sum += items[i].outerMain();
            grow += items[i].el->computed().flexGrow;
        }
        // Zero rather than NAN, so that an unknown main size leaves the positions below valid
        // numbers.
        float freeSpace = std::isnan(availMain) ? 0.0f : availMain - sum;
        // Free space is split by flex-grow: 60 px between factors 1 and 2 becomes 20 and 40.
        // Dividing by the sum uses up all the space even if the factors add up to less than 1, so
        // nothing remains to justify.
        if (freeSpace > 0 && grow > 0) {
            for (std::size_t i = b; i < en; ++i) {
                const float g = items[i].el->computed().flexGrow;
                if (g <= 0) continue;
                items[i].main += freeSpace * g / grow;
                if (row && !items[i].fixedCross) items[i].cross = heightFor(*items[i].el, items[i].main, ch);
            }
            freeSpace = 0;
        }
        // Shrink texts of a row that does not fit: they wrap, down to their longest word.
        if (row && freeSpace < 0) shrinkTexts(items, b, en, freeSpace, ch);
        // The line's cross size.
        float lineCross = 0;
        for (std::size_t i = b; i < en; ++i)
            lineCross = std::max(lineCross, items[i].outerCross());
        if (singleLineFillsCross) lineCross = crossAvail;
        // Stretch on the cross axis (rows: to the line's height).
        for (std::size_t i = b; i < en; ++i) {
            Item& it = items[i];
            // Columns are skipped because their stretch was applied when the cross size was first
            // computed.
            if (row && !it.fixedCross && alignOf(*it.el, e) == Align::Stretch)
                it.cross = std::max(0.0f, lineCross - it.crossBefore - it.crossAfter);
        }
        // Justify.
        const std::size_t n = en - b;
        float lead = 0, gap = 0;
        // `freeSpace` may still be negative here. Centre then overflows equally at both ends (-20
        // gives a lead of -10), end overflows at the start, and space-between falls back to start.
        switch (s.justifyContent) {
        case Justify::Start:
            break;
        case Justify::Center:
            lead = freeSpace / 2;
            break;
        case Justify::End:
            lead = freeSpace;
            break;
        case Justify::SpaceBetween:
            if (n > 1 && freeSpace > 0) gap = freeSpace / static_cast<float>(n - 1);
            break;
        case Justify::SpaceAround:
            if (freeSpace > 0) {
                // Each item gets half a gap on either side: 60 px over three items gives gaps of
                // 20 and a lead of 10.
                gap = freeSpace / static_cast<float>(n);
                lead = gap / 2;
            } else {
                lead = freeSpace / 2;
            }
            break;
        }
        float mainPos = lead;
        for (std::size_t i = b; i < en; ++i) {
            Item& it = items[i];
            float crossOff = it.crossBefore;
            switch (alignOf(*it.el, e)) {
            case Align::Center:
                crossOff += (lineCross - it.outerCross()) / 2;
                break;
            case Align::End:
                crossOff += lineCross - it.outerCross();
                break;
            // Start and stretch sit at the line's edge, after the margin.
            default:
                break;
            }
            const float mainStart = mainPos + it.mainBefore;
            // The rectangle is set before descending, because `layoutInside` lays out the child's
            // content within it.
            if (place) {
                Rect r =
                    row ? Rect{content.x + mainStart, content.y + crossPos + crossOff, it.main, it.cross}
                        : Rect{content.x + crossPos + crossOff, content.y + mainStart, it.cross, it.main};
                it.el->rect_ = r;
                layoutInside(*it.el);
            }
            mainPos += it.outerMain() + gap;
        }
        // `sum` was taken before growing and shrinking, so a column reports the height its items
        // need, not the height they were given.
        mainExtent = std::max(mainExtent, sum);
        crossPos += lineCross;
    }
    if (items.empty()) return 0.0f;
    return row ? crossPos : mainExtent;
}

// Places the absolute children of an element whose own rectangle is already set. Offsets and
// percentages refer to the padding box, the rectangle inside the borders.
void placeAbsolute(Element& parent) {
    const auto& ps = parent.computed();
    const Rect pr = parent.layoutRect();
    const Rect pad{pr.x + ps.borderWidth.left(), pr.y + ps.borderWidth.top(),
                   std::max(0.0f, pr.width - ps.borderWidth.left() - ps.borderWidth.right()),
                   std::max(0.0f, pr.height - ps.borderWidth.top() - ps.borderWidth.bottom())};
    const Rect content = parent.contentRect();
    for (auto& cp : parent.children()) {
        Element& c = *cp;
        if (!isAbsolute(c)) continue;
        const auto& cs = c.computed();
        const float l = cs.offset.left().resolve(pad.width), r = cs.offset.right().resolve(pad.width);
        const float t = cs.offset.top().resolve(pad.height), b = cs.offset.bottom().resolve(pad.height);
        const float mh = cs.margin.left() + cs.margin.right(), mv = cs.margin.top() + cs.margin.bottom();
        float w = cs.width.resolve(pad.width);
        // With both left and right given, an auto width fills the space between them: a 200 px box
        // with offsets 10 and 20 and no margins gives 170. Width comes first because `heightFor`
        // needs it.
        if (std::isnan(w))
            w = (!std::isnan(l) && !std::isnan(r)) ? std::max(0.0f, pad.width - l - r - mh)
                                                   : maxContentWidth(c, pad.width);
        float h = cs.height.resolve(pad.height);
        if (std::isnan(h))
            h = (!std::isnan(t) && !std::isnan(b)) ? std::max(0.0f, pad.height - t - b - mv)
                                                   : heightFor(c, w, pad.height);
        // Left wins over right when both are set. With neither, the child starts at the parent's
        // content edge, regardless of its flow siblings.
        float x = !std::isnan(l)   ? pad.x + l + cs.margin.left()
                  : !std::isnan(r) ? pad.x + pad.width - r - w - cs.margin.right()
                                   : content.x + cs.margin.left();
        float y = !std::isnan(t)   ? pad.y + t + cs.margin.top()
                  : !std::isnan(b) ? pad.y + pad.height - b - h - cs.margin.bottom()
                                   : content.y + cs.margin.top();
        c.rect_ = {x, y, w, h};
        layoutInside(c);
    }
}

void layoutText(Element& e) {
    // Cleared before the type check, so repeated layouts do not pile up lines.
    e.lines_.clear();
    auto* t = asText(e);
    if (!t) return;
    const auto& s = e.computed();
    auto& tm = TextMeasure::instance();
    const Rect c = e.contentRect();
    const float lh = tm.lineHeight(s.fontSize);
    auto lines = tm.wrap(t->text(), s.fontSize, c.width + 0.5f);
    const float block = lh * static_cast<float>(lines.size());
    float y = c.y;
    // Button text is centred vertically; the clamp keeps the first line at the top when the text
    // is taller than the box.
    if (e.kind() == ElementKind::Button) y += std::max(0.0f, (c.height - block) / 2);
    for (auto& line : lines) {
        const float w = tm.width(line, s.fontSize);
        float x = c.x;
        if (s.textAlign == TextAlign::Center) x += (c.width - w) / 2;
        if (s.textAlign == TextAlign::Right) x += c.width - w;
        e.lines_.push_back({std::move(line), {x, y, w, lh}});
        y += lh;
    }
}

// Expects `e.rect_` to be set already by the caller.
void layoutInside(Element& e) {
    layoutText(e);
    flow(e, e.contentRect(), true, true);
    placeAbsolute(e);
}

} // namespace

// The root takes `area` exactly; its own width, height and margin styles are not consulted.
void layoutTree(Element& root, Rect area) {
    root.rect_ = area;
    layoutInside(root);
}

} // namespace engine
