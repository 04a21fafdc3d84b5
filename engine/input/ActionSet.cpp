/*
 * Turns action-set JSON into named actions with checked bindings, and hands sets loaded as assets
 * to the input system's per-frame update. fromJson works down the document and gives each nested
 * value a Where that carries its place, so the first bad entry throws with its exact path and no
 * half-built set is returned. An action's kind is settled before its bindings are read, because it
 * decides which binding forms parseBinding accepts. Loading doesn't enable anything: the actions
 * read zero until enableAll() or their own enable() is called.
 */
#include "engine/input/ActionSet.h"

#include "engine/app/Engine.h"
#include "engine/input/ControlPaths.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"
#include "engine/scene/JsonFile.h"

namespace engine {

using nlohmann::json;

namespace {

// Holds the file name by reference, so it must not outlive the string given to fromJson. at()
// returns a new Where one level deeper and leaves this one unchanged.
struct Where {
    const std::string& file;
    std::string path;
    [[noreturn]] void fail(const std::string& what) const { throw DataError(file, path, what); }
    Where at(const std::string& k) const { return {file, jsonPath(path, k)}; }
    Where at(std::size_t i) const { return {file, jsonPath(path, i)}; }
};

// With asStick the path must name something that has both axes: "<Gamepad>/leftStick" passes,
// while "<Keyboard>/w" and "<Gamepad>/leftStick/x" fail.
std::string controlPath(const json& j, const Where& w, bool asStick = false) {
    if (!j.is_string()) w.fail("expected a control path, got " + jsonKind(j));
    const std::string p = j.get<std::string>();
    if (auto problem = controls::checkPath(p, asStick); !problem.empty()) w.fail(problem);
    return p;
}

float number(const json& j, const Where& w) {
    if (!j.is_number()) w.fail("expected a number, got " + jsonKind(j));
    return j.get<float>();
}

// The composite name fixes the binding's kind and its required keys, the loop then fills in the
// fields, and the last check finds required keys that never appeared. A bare string is short for
// an object holding just "path".
InputBinding parseBinding(const json& j, const Where& w, ActionKind kind) {
    InputBinding b;
    if (j.is_string()) {
        b.path = controlPath(j, w, kind == ActionKind::Vector2);
        return b;
    }
    if (!j.is_object()) w.fail("expected a control path or a binding object, got " + jsonKind(j));
    std::string composite;
    if (auto c = j.find("composite"); c != j.end()) {
        if (!c->is_string()) w.at("composite").fail("expected \"2d\", \"axes\" or \"1d\"");
        composite = c->get<std::string>();
    }
    std::vector<std::string> keys;
    if (composite.empty()) {
        b.kind = InputBinding::Kind::Control;
        keys = {"path"};
    } else if (composite == "2d") {
        b.kind = InputBinding::Kind::Composite2D;
        keys = {"up", "down", "left", "right"};
    } else if (composite == "axes") {
        b.kind = InputBinding::Kind::Axes2D;
        keys = {"x", "y"};
    } else if (composite == "1d") {
        b.kind = InputBinding::Kind::Axis1D;
        keys = {"negative", "positive"};
    } else {
        w.at("composite").fail("unknown composite \"" + composite + "\" (\"2d\", \"axes\" or \"1d\")");
    }
    // A button or value action keeps only x, so a 2D composite would lose its y there.
    const bool twoD = b.kind == InputBinding::Kind::Composite2D || b.kind == InputBinding::Kind::Axes2D;
    if (twoD && kind != ActionKind::Vector2) w.fail("a 2D composite needs a vector2 action");
    if (b.kind == InputBinding::Kind::Axis1D && kind == ActionKind::Vector2)
        w.fail("a 1D composite needs a button or value action");
    // A key that doesn't belong to this kind of binding is an error, which catches misspellings.
    // The "//" note keys accepted in the two outer levels are refused here as well.
    for (auto& [k, v] : j.items()) {
        if (k == "composite") continue;
        if (k == "deadzone") {
            b.deadzone = number(v, w.at(k));
            // The upper bound excludes 1 because InputAction divides by (1 - deadzone) when it
            // rescales.
            if (b.deadzone < 0.0f || b.deadzone >= 1.0f) w.at(k).fail("the dead zone must be in [0, 1)");
            continue;
        }
        if (k == "scale") {
            b.scale = number(v, w.at(k));
            continue;
        }
        std::string* target = nullptr;
        if (k == "path" && b.kind == InputBinding::Kind::Control) target = &b.path;
        if (b.kind == InputBinding::Kind::Composite2D)
            target = k == "up"      ? &b.up
                     : k == "down"  ? &b.down
                     : k == "left"  ? &b.left
                     : k == "right" ? &b.right
                                    : nullptr;
        if (b.kind == InputBinding::Kind::Axes2D) target = k == "x" ? &b.x : k == "y" ? &b.y : nullptr;
        if (b.kind == InputBinding::Kind::Axis1D)
            target = k == "negative" ? &b.negative : k == "positive" ? &b.positive : nullptr;
        // Past this check the target is set. Each part of a composite is checked as a single
        // control; a plain path is checked as a stick when the action is a vector2.
        if (!target) w.at(k).fail("unknown key \"" + k + "\" in this binding");
        *target =
            controlPath(v, w.at(k), b.kind == InputBinding::Kind::Control && kind == ActionKind::Vector2);
    }
    for (auto& k : keys)
        if (!j.contains(k)) w.fail("the binding needs \"" + k + "\"");
    return b;
}

} // namespace

std::shared_ptr<ActionSet> ActionSet::fromJson(const json& doc, const std::string& file) {
    auto set = std::make_shared<ActionSet>();
    set->source_ = file;
    const Where top{file, "/"};
    if (!doc.is_object()) top.fail("an action set is an object with \"actions\", got " + jsonKind(doc));
    for (auto& [k, v] : doc.items())
        if (k != "actions" && k != "name" && k.rfind("//", 0) != 0)
            top.at(k).fail("unknown key \"" + k + "\"");
    auto actions = doc.find("actions");
    if (actions == doc.end() || !actions->is_array()) top.fail("missing the list \"actions\"");
    const Where list = top.at("actions");
    for (std::size_t i = 0; i < actions->size(); ++i) {
        const json& a = (*actions)[i];
        const Where w = list.at(i);
        if (!a.is_object()) w.fail("expected an action object, got " + jsonKind(a));
        auto name = a.find("name");
        if (name == a.end() || !name->is_string() || name->get<std::string>().empty())
            w.fail("an action needs a \"name\"");
        // Names must be unique within a set, since find() returns the first match and would never
        // reach a second one.
        for (auto& other : set->actions_)
            if (other->name() == name->get<std::string>())
                w.at("name").fail("a second action named \"" + other->name() + "\"");
        ActionKind kind = ActionKind::Button;
        if (auto k = a.find("kind"); k != a.end()) {
            // A kind that isn't a string, such as 3, equals none of these names and ends in the
            // same error.
            if (*k == "button")
                kind = ActionKind::Button;
            else if (*k == "value")
                kind = ActionKind::Value;
            else if (*k == "vector2")
                kind = ActionKind::Vector2;
            else
                w.at("kind").fail("expected \"button\", \"value\" or \"vector2\", got " + k->dump());
        }
        auto action = std::make_unique<InputAction>(name->get<std::string>(), kind);
        // nlohmann's default object iterates in key order, so "bindings" comes up before "kind"
        // whatever the file's order; the kind therefore has to be known before this loop.
        for (auto& [k, v] : a.items()) {
            if (k == "name" || k == "kind" || k.rfind("//", 0) == 0) continue;
            if (k == "pressThreshold") {
                action->setPressThreshold(number(v, w.at(k)));
                // Pressed means actuation >= threshold, so a threshold of 0 would make a resting
                // action count as pressed.
                if (!(action->pressThreshold() > 0.0f)) w.at(k).fail("the press threshold must be above 0");
            } else if (k == "bindings") {
                if (!v.is_array()) w.at(k).fail("expected a list of bindings, got " + jsonKind(v));
                for (std::size_t b = 0; b < v.size(); ++b)
                    action->addBinding(parseBinding(v[b], w.at(k).at(b), kind));
            } else {
                w.at(k).fail("unknown key \"" + k +
                             "\" (an action has name, kind, pressThreshold, bindings)");
            }
        }
        set->actions_.push_back(std::move(action));
    }
    return set;
}

std::shared_ptr<ActionSet> ActionSet::loadFile(const std::filesystem::path& file) {
    return fromJson(readJsonFile(file), file.string());
}

// The set keeps ownership, so the pointer is good only while the set lives. Each failed lookup
// logs another warning.
InputAction* ActionSet::find(const std::string& name) const {
    for (auto& a : actions_)
        if (a->name() == name) return a.get();
    Log::warning("action set " + source_ + " has no action \"" + name + "\"");
    return nullptr;
}

void ActionSet::enableAll() {
    for (auto& a : actions_)
        a->enable();
}

// Takes effect at once: values and edges are cleared here, not at the next update, and a held
// action reports no release.
void ActionSet::disableAll() {
    for (auto& a : actions_)
        a->disable();
}

namespace {
// Scene data refers to action sets as assets; every loaded set takes part in the input update.
std::shared_ptr<ActionSet> loadActionSetAsset(const std::filesystem::path& file, AssetStore& store) {
    // The input system keeps only a weak reference, so whoever holds the returned pointer keeps
    // the set alive and updating.
    auto set = ActionSet::loadFile(file);
    store.engine().system<InputSystem>().addActionSet(set);
    return set;
}
} // namespace
ENGINE_REGISTER_ASSET_LOADER(ActionSet, loadActionSetAsset);

} // namespace engine
