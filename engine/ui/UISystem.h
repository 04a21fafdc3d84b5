#pragma once
// The UI service: lays out every UI document and screen canvas once per frame (late, after the
// camera), routes pointer presses to them (documents above canvases, topmost first), carries
// scripted clicks by element name, and builds the draw list and the runner's "ui" report.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/app/System.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Canvas;
class CanvasControl;
class Element;
class UIDocument;

/// One named element of a document, as the runner's report lists it.
struct UIElementReport {
    std::string document; ///< Document file stem ("HudDoc").
    std::string name;     ///< Element name.
    std::string kind;     ///< element, label, button, slider.
    std::string text;     ///< Label or button text; a slider's value; empty otherwise.
    std::string display;  ///< Own display: "flex" or "none".
    bool visible = true;  ///< Computed visibility is visible.
    bool shown = true;    ///< Displayed with every ancestor and visible: on screen.
    bool enabled = true;  ///< Enabled with every ancestor.
};

class UISystem : public System {
  public:
    explicit UISystem(Engine& e);
    ~UISystem() override;
    /// After the camera systems: layout sees the frame's final state.
    int order() const override { return 100; }
    void lateUpdate(float) override { layout(); }
    void sceneUnloading() override { captures_.clear(); }

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    /// Lays out every live document and canvas for the current screen size.
    void layout();

    // Pointer input (px from the top-left corner, as windows report). `pointer` tells fingers apart.
    void pointerDown(Vec2 p, int pointer = 0);
    void pointerMove(Vec2 p, int pointer = 0);
    void pointerUp(Vec2 p, int pointer = 0);

    /// Outcome of a scripted click.
    enum class ClickResult { Clicked, Disabled, NotFound };
    /// Clicks the first displayed, visible element of that name in the live documents (scene
    /// order, then document order); a canvas button on an object of that name is the fallback.
    ClickResult tryClickByName(const std::string& name);
    /// tryClickByName, but throws std::runtime_error naming the element when there is none.
    /// Returns false when the element was disabled (the click did nothing).
    bool clickByName(const std::string& name);
    /// Delivers a click to `target` (its callbacks, then each ancestor's while bubbling). Does
    /// nothing and returns false when the target is disabled (itself or an ancestor).
    static bool click(Element& target, Vec2 position);

    /// Live documents (enabled, on active objects), bottom to top.
    std::vector<UIDocument*> documents() const;
    /// Live canvases, bottom to top.
    std::vector<Canvas*> canvases() const;

    /// Where on-screen controls send their values (default: InputSystem::setControl).
    void setControlSink(std::function<void(const std::string& path, float value)> sink) {
        sink_ = std::move(sink);
    }
    /// Sends one control value (on-screen stick and buttons call this).
    void setControl(const std::string& path, float value);

    /// Every named element of the live documents, in scene and document order.
    std::vector<UIElementReport> report() const;
    /// The report as the runner's JSON array.
    nlohmann::json reportJson() const;

    /// What to draw this frame (after layout), back to front.
    UIDrawList drawList() const;

  private:
    struct Capture {
        std::weak_ptr<Element> element; ///< Pressed document element, or
        Ref<CanvasControl> control;     ///< pressed canvas control.
        Ref<UIDocument> document;       ///< The pressed element's document.
    };
    void layoutCanvas(Canvas& c);

    Screen screen_;
    std::function<void(const std::string&, float)> sink_;
    std::map<int, Capture> captures_;
};

} // namespace engine
