/*
 * Positions active documents and canvases, routes pointers to them, delivers clicks, and flattens
 * what is shown into a draw list and a report. layout() stores the rectangles that hit tests and
 * drawing read later, so both reflect the last pass. A press records a Capture under its pointer
 * id; moves and the release follow that capture, and a release over a document is checked against
 * the pressed element before click() runs. Documents use a top-left origin and canvas controls a
 * bottom-left one, so points are flipped on the way to a control.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasButton.h"
#include "engine/ui/CanvasControl.h"
#include "engine/ui/CanvasImage.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextElement.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIRect.h"

namespace engine {

namespace {

template <class T> std::vector<T*> sortedByOrder(std::vector<T*> v) {
    // The stable sort keeps components of equal order in the sequence they were found, so stacking
    // does not change between calls.
    std::stable_sort(v.begin(), v.end(), [](T* a, T* b) { return a->sortOrder() < b->sortOrder(); });
    return v;
}

/// Every active object below (and including) `o`, depth first.
void collectObjects(SceneObject& o, std::vector<SceneObject*>& out) {
    // An inactive or destroyed object drops its whole subtree, so its children are neither pressed
    // nor drawn.
    if (o.isDestroyed() || !o.activeSelf()) return;
    out.push_back(&o);
    for (auto& c : o.children())
        collectObjects(*c, out);
}

// Controls come out parent before child, which is back to front; pointerDown() walks the list in
// reverse to try the topmost first.
std::vector<CanvasControl*> controlsOf(Canvas& canvas) {
    std::vector<SceneObject*> objs;
    collectObjects(canvas.object(), objs);
    std::vector<CanvasControl*> out;
    for (auto* o : objs)
        for (auto& c : o->components())
            if (auto* ctl = dynamic_cast<CanvasControl*>(c.get());
                ctl && ctl->enabled() && !ctl->isDestroyed())
                out.push_back(ctl);
    return out;
}

/// Whether a press on `hit` belongs to the document: something on its way up reacts to clicks.
/// Presses on passive parts (a full-screen root, a caption) fall through to what lies below.
bool documentTakes(Element* hit) {
    // Enabled state is not considered, and buttons and sliders count even without handlers. A
    // disabled button therefore still takes the press instead of letting it through to a canvas
    // below.
    for (Element* e = hit; e; e = e->parent())
        if (e->hasClickHandlers() || e->kind() == ElementKind::Button || e->kind() == ElementKind::Slider)
            return true;
    return false;
}

Slider* sliderOf(Element* e) {
    // The hit element may be a part nested in a slider, so the search climbs towards the root.
    for (; e; e = e->parent())
        if (auto* s = dynamic_cast<Slider*>(e)) return s;
    return nullptr;
}

std::string documentStem(const UIDocument& d) {
    std::string f = d.source().empty() ? d.fileName() : d.source();
    if (auto slash = f.find_last_of("/\\"); slash != std::string::npos) f = f.substr(slash + 1);
    // The longer extension is tried first; otherwise "ui/HudDoc.ui.xml" would give "HudDoc.ui"
    // instead of "HudDoc". A name that is nothing but an extension is returned whole.
    for (const char* ext : {".ui.xml", ".xml"}) {
        const std::string e = ext;
        if (f.size() > e.size() && f.compare(f.size() - e.size(), e.size(), e) == 0)
            return f.substr(0, f.size() - e.size());
    }
    return f;
}

/// Tells the input recorder about a pointer click, by the nearest name on the way up, so that a
/// replay's scripted click reaches the same handlers.
void noteNamedClick(const Element& target) {
    for (const Element* e = &target; e; e = e->parent())
        if (!e->name().empty()) {
            RunHooks::noteClick(e->name());
            return;
        }
}

Vec2 toCanvasFrame(Vec2 p, const Screen& s) {
    // Flips y between top-left and bottom-left origins: on a screen 600 high, y = 100 becomes 500.
    return {p.x, static_cast<float>(s.height()) - p.y};
}

} // namespace

UISystem::UISystem(Engine& e) : System(e) {
    screen_.setSize(e.config().width, e.config().height);
    if (const auto& a = e.config().safeArea) screen_.setSafeArea({a->x, a->y, a->width, a->height});
    // InputSystem is looked up each time a value is sent, not while this system is being
    // constructed.
    sink_ = [&e](const std::string& path, float value) { e.system<InputSystem>().setControl(path, value); };
}

UISystem::~UISystem() = default;

void UISystem::setControl(const std::string& path, float value) {
    if (sink_) sink_(path, value);
}

std::vector<UIDocument*> UISystem::documents() const {
    auto docs = engine().findComponents<UIDocument>();
    docs.erase(
        std::remove_if(docs.begin(), docs.end(), [](UIDocument* d) { return !d->isActiveAndEnabled(); }),
        docs.end());
    return sortedByOrder(std::move(docs));
}

std::vector<Canvas*> UISystem::canvases() const {
    auto cs = engine().findComponents<Canvas>();
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](Canvas* c) { return !c->isActiveAndEnabled(); }),
             cs.end());
    std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return cs;
}

void UISystem::layout() {
    const Rect full{0, 0, static_cast<float>(screen_.width()), static_cast<float>(screen_.height())};
    for (auto* d : documents())
        d->layout(full);
    for (auto* c : canvases())
        layoutCanvas(*c);
}

void UISystem::layoutCanvas(Canvas& canvas) {
    const float h = static_cast<float>(screen_.height());
    const Rect full{0, 0, static_cast<float>(screen_.width()), h};
    std::function<void(SceneObject&, Rect)> walk = [&](SceneObject& o, Rect parent) {
        if (o.isDestroyed() || !o.activeSelf()) return;
        // An object without a UIRect passes its parent's rectangle on to its children unchanged.
        Rect mine = parent;
        if (auto* r = o.getComponent<UIRect>()) {
            // The canvas object's own UIRect gets the full screen, whatever its anchors say.
            mine = (&o == &canvas.object()) ? full : r->resolve(parent);
            r->rect_ = mine;
            // The top edge in the y-down frame is the height minus the upper edge in the y-up
            // frame: h = 600, y = 50 and height 100 give 450.
            r->screenRect_ = {mine.x, h - (mine.y + mine.height), mine.width, mine.height};
        }
        for (auto& c : o.children())
            walk(*c, mine);
    };
    walk(canvas.object(), full);
}

// Pointer input ----------------------------------------------------------------------------------

void UISystem::pointerDown(Vec2 p, int pointer) {
    // A new press discards any capture left for this pointer. If nothing takes the press, no
    // capture exists and the later move and release are ignored.
    captures_.erase(pointer);
    auto docs = documents();
    // Documents are tried before canvases, each from top to bottom. A document whose hit element
    // is passive is skipped, so a lower one can still take the press.
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        Element* hit = (*it)->hitTest(p);
        if (!hit || !documentTakes(hit)) continue;
        Capture c;
        // The weak pointer does not keep the element alive, so a tree replaced during the press
        // can be freed; pointerMove() and pointerUp() lock it before use.
        c.element = hit->weak_from_this();
        c.document = (*it)->ref<UIDocument>();
        captures_[pointer] = c;
        // The capture is already stored, so a disabled slider still holds the pointer but does not
        // react to it.
        if (Slider* s = sliderOf(hit); s && s->enabledInHierarchy()) s->pointerDown(p);
        return;
    }
    const Vec2 q = toCanvasFrame(p, screen_);
    auto cs = canvases();
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
        auto controls = controlsOf(**it);
        for (auto ct = controls.rbegin(); ct != controls.rend(); ++ct) {
            auto* r = (*ct)->object().getComponent<UIRect>();
            // rect() is in the canvas frame, hence the flipped point q. A control without a UIRect
            // has no area to press.
            if (!r || !r->rect().contains(q)) continue;
            Capture c;
            c.control = (*ct)->ref<CanvasControl>();
            captures_[pointer] = c;
            (*ct)->pointerDown(q, pointer);
            return;
        }
    }
}

void UISystem::pointerMove(Vec2 p, int pointer) {
    auto it = captures_.find(pointer);
    if (it == captures_.end()) return;
    // Once captured, a control receives moves even when the pointer has left its rectangle.
    if (auto* ctl = it->second.control.get()) {
        ctl->pointerMove(toCanvasFrame(p, screen_), pointer);
        return;
    }
    // Replacing a document's tree sets the old root's document to null, so the document() check
    // ends a drag on a slider that no longer belongs to one.
    if (auto e = it->second.element.lock())
        if (Slider* s = sliderOf(e.get()); s && s->enabledInHierarchy() && s->document()) s->pointerDrag(p);
}

void UISystem::pointerUp(Vec2 p, int pointer) {
    auto it = captures_.find(pointer);
    if (it == captures_.end()) return;
    // The capture is copied and erased before any callback runs, since a callback may change
    // captures_ and invalidate the iterator.
    Capture c = it->second;
    captures_.erase(it);
    if (auto* ctl = c.control.get()) {
        ctl->pointerUp(toCanvasFrame(p, screen_), pointer);
        return;
    }
    auto target = c.element.lock();
    UIDocument* doc = c.document.get();
    // The click is dropped if the element died, left the document it was pressed in, or that
    // document was switched off between press and release.
    if (!target || !doc || target->document() != doc || !doc->isActiveAndEnabled()) return;
    // A click is a press and a release on the same element (or inside it).
    for (Element* e = doc->hitTest(p); e; e = e->parent())
        if (e == target.get()) {
            // The local shared pointer keeps the target alive through its own callbacks, so its
            // name can still be read afterwards. A click refused because the target is disabled is
            // not recorded.
            if (click(*target, p)) noteNamedClick(*target);
            return;
        }
}

bool UISystem::click(Element& target, Vec2 position) {
    if (!target.enabledInHierarchy()) return false;
    // The path is fixed before any callback runs: callbacks may rebuild the tree under us.
    std::vector<std::shared_ptr<Element>> path;
    // Shared pointers keep each element on the path alive until the dispatch ends, even if a
    // handler removes it from the tree. They also require the elements to be owned by shared_ptr.
    for (Element* e = &target; e; e = e->parent())
        path.push_back(e->shared_from_this());
    ClickEvent ev;
    ev.target = &target;
    ev.position = position;
    for (std::size_t i = 0; i < path.size(); ++i) {
        ev.currentTarget = path[i].get();
        ev.phase = i == 0 ? EventPhase::Target : EventPhase::Bubble;
        path[i]->runClickHandlers(ev);
        // The flag is read after runClickHandlers() returns, so stopping affects the ancestors
        // still to come.
        if (ev.propagationStopped) break;
    }
    return true;
}

bool UISystem::clickByName(const std::string& name) {
    const ClickResult r = tryClickByName(name);
    if (r == ClickResult::NotFound)
        throw std::runtime_error("click: no displayed, visible element named '" + name +
                                 "' in the UI documents of scene '" + engine().activeSceneName() + "'");
    return r == ClickResult::Clicked;
}

UISystem::ClickResult UISystem::tryClickByName(const std::string& name) {
    std::function<Element*(Element&)> find = [&](Element& e) -> Element* {
        if (e.computed().display == Display::None) return nullptr;
        // An invisible match does not end the search: its children and later elements are still
        // tried. A disabled match does end it, and the caller reports Disabled.
        if (e.name() == name && e.computed().visibility == Visibility::Visible) return &e;
        for (auto& c : e.children())
            if (Element* f = find(*c)) return f;
        return nullptr;
    };
    for (auto* d : engine().findComponents<UIDocument>()) {
        if (!d->isActiveAndEnabled()) continue;
        // The search reads computed display and visibility, so styles are refreshed first.
        // Rectangles are not, and the click position is the centre from the last layout.
        d->updateStyles();
        if (Element* e = find(*d->root()))
            return click(*e, e->layoutRect().center()) ? ClickResult::Clicked : ClickResult::Disabled;
    }
    // Reached only when no live document has a match. controlsOf() leaves out disabled controls,
    // so a disabled canvas button yields NotFound rather than Disabled.
    for (auto* c : canvases())
        for (auto* ctl : controlsOf(*c))
            if (auto* b = dynamic_cast<CanvasButton*>(ctl); b && b->object().name() == name) {
                b->click();
                return ClickResult::Clicked;
            }
    return ClickResult::NotFound;
}

// Report and drawing ---------------------------------------------------------------------------

std::vector<UIElementReport> UISystem::report() const {
    std::vector<UIElementReport> out;
    for (auto* d : engine().findComponents<UIDocument>()) {
        if (!d->isActiveAndEnabled()) continue;
        // Brings style changes made since the last layout into the report.
        d->updateStyles();
        const std::string doc = documentStem(*d);
        std::function<void(Element&)> walk = [&](Element& e) {
            if (!e.name().empty()) {
                UIElementReport r;
                r.document = doc;
                r.name = e.name();
                r.kind = elementKindName(e.kind());
                if (auto* t = dynamic_cast<TextElement*>(&e)) r.text = t->text();
                if (auto* s = dynamic_cast<Slider*>(&e)) r.text = nlohmann::json(s->value()).dump();
                // This is the element's own display. The walk does not stop at a non-displayed
                // element, so named elements inside it are listed too.
                r.display = e.computed().display == Display::None ? "none" : "flex";
                r.visible = e.computed().visibility == Visibility::Visible;
                r.shown = e.isShown();
                r.enabled = e.enabledInHierarchy();
                out.push_back(std::move(r));
            }
            for (auto& c : e.children())
                walk(*c);
        };
        walk(*d->root());
    }
    return out;
}

nlohmann::json UISystem::reportJson() const {
    // An explicit array makes an empty report come out as [] rather than null.
    auto arr = nlohmann::json::array();
    for (auto& r : report())
        arr.push_back({{"document", r.document},
                       {"name", r.name},
                       {"kind", r.kind},
                       {"text", r.text},
                       {"display", r.display},
                       {"visible", r.visible},
                       {"shown", r.shown},
                       {"enabled", r.enabled}});
    return arr;
}

namespace {

void fill(UIDrawList& out, Rect r, Color c) {
    const Color cc = clampedColor(c);
    // Dropping empty or fully transparent boxes here lets callers pass zero-width borders and
    // unset backgrounds without checking.
    if (cc.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    out.items.push_back({UIDrawItem::Kind::Fill, r, cc, {}, BackgroundSize::Stretch, {}, 0.0f});
}

void drawElement(const Element& e, UIDrawList& out) {
    const auto& s = e.computed();
    // Display::None drops the subtree, while an invisible element skips only its own parts and its
    // children are still drawn. The order is background, picture, borders, slider, text, then
    // children on top.
    if (s.display == Display::None) return;
    if (s.visibility == Visibility::Visible) {
        const Rect r = e.layoutRect();
        fill(out, r, s.backgroundColor);
        if (!s.backgroundImage.empty())
            out.items.push_back(
                {UIDrawItem::Kind::Image, r, {1, 1, 1, 1}, s.backgroundImage, s.backgroundSize, {}, 0});
        const float t = s.borderWidth.top(), b = s.borderWidth.bottom(), l = s.borderWidth.left(),
                    rt = s.borderWidth.right();
        fill(out, {r.x, r.y, r.width, t}, s.borderColor.top());
        fill(out, {r.x, r.y + r.height - b, r.width, b}, s.borderColor.bottom());
        // The side borders run between the top and bottom ones, so translucent corners are not
        // painted twice: height 100 with t = 2 and b = 3 leaves 95.
        fill(out, {r.x, r.y + t, l, r.height - t - b}, s.borderColor.left());
        fill(out, {r.x + r.width - rt, r.y + t, rt, r.height - t - b}, s.borderColor.right());
        if (auto* sl = dynamic_cast<const Slider*>(&e)) {
            const Rect c = e.contentRect();
            const float span = sl->high() - sl->low();
            // The guard avoids dividing by zero when both ends of the range are equal; the knob
            // then sits at the left.
            const float f = span != 0.0f ? (sl->value() - sl->low()) / span : 0.0f;
            const float trackH = std::max(2.0f, c.height / 5);
            Color track = s.color;
            track.a *= 0.4f;
            fill(out, {c.x, c.y + (c.height - trackH) / 2, c.width, trackH}, track);
            const float knob = c.height;
            // The knob is centred on the value's position. For a range of 0 to 10, value 2.5 and a
            // content box 200 by 20, f is 0.25 and the knob spans 45 to 55 from the left; at
            // either end it overhangs by a quarter of the height.
            fill(out, {c.x + f * c.width - knob / 4, c.y, knob / 2, knob}, s.color);
        }
        const Color tc = clampedColor(s.color);
        for (auto& line : e.textLines())
            if (!line.text.empty())
                out.items.push_back({UIDrawItem::Kind::Text,
                                     line.rect,
                                     tc,
                                     {},
                                     BackgroundSize::Stretch,
                                     line.text,
                                     s.fontSize});
    }
    for (auto& c : e.children())
        drawElement(*c, out);
}

} // namespace

UIDrawList UISystem::drawList() const {
    UIDrawList out;
    // Canvases go in first and documents after them, so documents are drawn on top, matching the
    // order in which pointerDown() offers presses.
    for (auto* c : canvases()) {
        std::vector<SceneObject*> objs;
        collectObjects(c->object(), objs);
        for (auto* o : objs) {
            auto* r = o->getComponent<UIRect>();
            // Only this object is skipped; its descendants are in objs in their own right.
            if (!r) continue;
            for (auto& comp : o->components()) {
                if (comp->isDestroyed() || !comp->enabled()) continue;
                if (auto* img = dynamic_cast<CanvasImage*>(comp.get())) {
                    if (img->texture.empty())
                        fill(out, r->screenRect(), img->color);
                    else
                        out.items.push_back({UIDrawItem::Kind::Image,
                                             r->screenRect(),
                                             clampedColor(img->color),
                                             img->texture,
                                             BackgroundSize::Stretch,
                                             {},
                                             0});
                } else if (auto* stick = dynamic_cast<OnScreenStick*>(comp.get())) {
                    const Rect sr = r->screenRect();
                    const Vec2 centre = sr.center();
                    const Vec2 v = stick->value();
                    const float k = stick->knobSize;
                    // A positive v.y moves the knob up the screen, where y grows downwards, hence
                    // the minus. With the centre at (100, 500), v = (0, 1), a range of 50 and k =
                    // 40, the knob's corner is (80, 430).
                    const Rect knob{centre.x + v.x * stick->movementRange - k / 2,
                                    centre.y - v.y * stick->movementRange - k / 2, k, k};
                    if (stick->knobTexture.empty())
                        fill(out, knob, stick->knobColor);
                    else
                        out.items.push_back({UIDrawItem::Kind::Image,
                                             knob,
                                             clampedColor(stick->knobColor),
                                             stick->knobTexture,
                                             BackgroundSize::Stretch,
                                             {},
                                             0});
                }
            }
        }
    }
    for (auto* d : documents())
        drawElement(*d->root(), out);
    return out;
}

} // namespace engine
