// The canvas components: images, the on-screen stick and buttons, and data-bound canvas buttons.
#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"
#include "engine/ui/CanvasButton.h"
#include "engine/ui/CanvasImage.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasImage);
ENGINE_REGISTER_COMPONENT(OnScreenStick);
ENGINE_REGISTER_COMPONENT(OnScreenButton);
ENGINE_REGISTER_COMPONENT(CanvasButton);

UIRect* CanvasControl::uiRect() const {
    // Looked up on every call, so callers must handle null on an object that has no UIRect.
    return object().getComponent<UIRect>();
}

void CanvasImage::describe(Schema& s) {
    s.field("texture", texture);
    s.field("color", color);
}

// Stick -----------------------------------------------------------------------------------------

void OnScreenStick::describe(Schema& s) {
    s.field("controlPath", controlPath);
    s.field("movementRange", movementRange);
    s.field("knobSize", knobSize);
    s.field("knobColor", knobColor);
    s.field("knobTexture", knobTexture);
}

// Keeps the value as well as publishing both axes, so release() can tell whether the stick is off
// centre.
void OnScreenStick::setValue(Vec2 v) {
    value_ = v;
    auto& ui = engine().system<UISystem>();
    ui.setControl(controlPath + "/x", v.x);
    ui.setControl(controlPath + "/y", v.y);
}

void OnScreenStick::pointerDown(Vec2 p, int pointer) {
    // Captured first because pointerMove ignores a pointer other than pointer_; the press itself
    // then already deflects the stick.
    pointer_ = pointer;
    pointerMove(p, pointer);
}

void OnScreenStick::pointerMove(Vec2 p, int pointer) {
    if (pointer != pointer_) return;
    const UIRect* r = uiRect();
    // movementRange is the divisor below; at zero or less the stick keeps its last value.
    if (!r || movementRange <= 0.0f) return;
    Vec2 v = (p - r->rect().center()) / movementRange;
    const float len = v.magnitude();
    // Limits the length to 1 and keeps the direction: with a range of 50, an offset of (60, 80)
    // gives (1.2, 1.6), length 2, and ends as (0.6, 0.8).
    if (len > 1.0f) v = v / len;
    setValue(v);
}

void OnScreenStick::pointerUp(Vec2, int pointer) {
    if (pointer == pointer_) release();
}

void OnScreenStick::release() {
    // Read before pointer_ is cleared. A stick that is neither held nor deflected publishes
    // nothing, so repeated releases stay silent.
    const bool held = pointer_ >= 0;
    pointer_ = -1;
    // Exactly zero: game code tests the stick's rest by vector equality.
    if (held || value_.x != 0.0f || value_.y != 0.0f) setValue({0.0f, 0.0f});
}

// Button ----------------------------------------------------------------------------------------

void OnScreenButton::describe(Schema& s) {
    s.field("controlPath", controlPath);
}

void OnScreenButton::pointerDown(Vec2, int pointer) {
    pointer_ = pointer;
    engine().system<UISystem>().setControl(controlPath, 1.0f);
}

void OnScreenButton::pointerUp(Vec2, int pointer) {
    if (pointer == pointer_) release();
}

void OnScreenButton::release() {
    // Without a held pointer nothing is written, so deactivating an idle button leaves the
    // control's value alone.
    if (pointer_ < 0) return;
    pointer_ = -1;
    engine().system<UISystem>().setControl(controlPath, 0.0f);
}

// Canvas button ---------------------------------------------------------------------------------

void CanvasButton::describe(Schema& s) {
    s.field("target", target);
    s.field("operation", operation);
    s.field("argument", argument);
}

void CanvasButton::pointerDown(Vec2, int pointer) {
    pointer_ = pointer;
}

void CanvasButton::pointerUp(Vec2 p, int pointer) {
    if (pointer != pointer_) return;
    // Cleared before click(), so the operation finds the button no longer held. After release()
    // the pointer no longer matches and its lift causes no click.
    pointer_ = -1;
    // Lifting outside the rectangle, or having no UIRect, ends the press without a click.
    if (const UIRect* r = uiRect(); r && r->rect().contains(p)) {
        RunHooks::noteClick(object().name());
        click();
    }
}

void CanvasButton::click() {
    SceneObject* o = target ? target.get() : &object();
    if (!o->invokeOperation(operation, argument))
        Log::warning("canvas button '" + object().name() + "': no component on '" + o->name() +
                     "' has the operation '" + operation + "'");
}

} // namespace engine
