/*
 * Replays timed input from a JSON file into the engine, and records a session's input in the same
 * format. Loading checks the whole file up front and sorts the events by time; playback then walks
 * them with a cursor that moves forward only, sending set events to the input system and clicks to
 * the UI. Recording goes the other way: it compares action values with the last ones stored,
 * appends the changes and clicks to a list, and writes that list out at the end. Both directions
 * use the `now` handed in by the caller, so one run needs one common start time.
 */
#include "Script.h"

#include <algorithm>
#include <fstream>

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/DataError.h"
#include "engine/scene/JsonFile.h"

namespace parkrider {

using nlohmann::json;

Script Script::load(const std::filesystem::path& file) {
    Script s;
    s.file_ = file.string();
    const json doc = engine::readJsonFile(file);
    // Does not return, so the code after a check relies on what the check proved. Keep each check
    // ahead of its read: operator[] on a const json needs the key to be there.
    auto fail = [&](const std::string& place, const std::string& what) {
        throw engine::DataError(s.file_, place, what);
    };
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        fail("/", "a script is an object with a list \"events\"");
    // Top-level keys that start with "//" pass as notes. Inside an event they are refused like
    // other unknown keys.
    for (auto& [k, v] : doc.items())
        if (k != "events" && k.rfind("//", 0) != 0) fail("/" + k, "unknown key \"" + k + "\"");
    const json& events = doc["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        ScriptEvent ev;
        // Built from the position in the file before sorting, so an error during playback still
        // points at the right entry.
        ev.place = "/events/" + std::to_string(i);
        if (!e.is_object()) fail(ev.place, "expected an event object, got " + engine::jsonKind(e));
        if (!e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0.0)
            fail(ev.place + "/t", "an event needs a time \"t\" of 0 s or more");
        ev.t = e["t"].get<double>();
        const bool isClick = e.contains("click"), isSet = e.contains("set");
        // The two are equal when both keys are present or both are missing, and either case is an
        // error.
        if (isClick == isSet) fail(ev.place, "an event has either \"click\" or \"set\"");
        for (auto& [k, v] : e.items())
            if (k != "t" && k != "click" && k != "set" && k != "value")
                fail(ev.place + "/" + k, "unknown key \"" + k + "\"");
        if (isClick) {
            if (!e["click"].is_string() || e["click"].get<std::string>().empty())
                fail(ev.place + "/click", "expected an element name");
            if (e.contains("value")) fail(ev.place + "/value", "a click takes no value");
            ev.click = e["click"].get<std::string>();
        } else {
            if (!e["set"].is_string() || e["set"].get<std::string>().empty())
                fail(ev.place + "/set", "expected an action name");
            ev.set = e["set"].get<std::string>();
            if (!e.contains("value")) fail(ev.place, "a set event needs a \"value\"");
            const json& v = e["value"];
            if (v.is_number()) {
                ev.value = {v.get<float>(), 0.0f};
            } else if (v.is_boolean()) {
                // Booleans become 1 or 0 in x, so `true` and `1` give the same event.
                ev.value = {v.get<bool>() ? 1.0f : 0.0f, 0.0f};
            } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
                ev.value = {v[0].get<float>(), v[1].get<float>()};
                ev.isVector = true;
            } else {
                fail(ev.place + "/value", "expected a number or [x, y], got " + v.dump());
            }
        }
        s.events_.push_back(ev);
    }
    // playUntil stops at the first event that is not due, so it needs ascending times. The stable
    // sort keeps events with the same `t` in file order.
    std::stable_sort(s.events_.begin(), s.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return s;
}

// Catches up after a long frame: if `now` jumps from 1.9 to 2.4, the events between play in order
// within one call. The cursor moves on before the event is carried out, so an event that throws is
// not tried again.
void Script::playUntil(engine::Engine& engine, double now) {
    // A tiny tolerance: t = 2.0 is due in the frame that starts at 2.0 even after summing 1/fps steps.
    constexpr double kSlack = 1e-7;
    while (next_ < events_.size() && events_[next_].t <= now + kSlack) {
        const ScriptEvent& e = events_[next_++];
        // load() makes sure that exactly one of `set` and `click` is filled, so an empty `set`
        // means a click.
        if (!e.set.empty()) {
            engine.system<engine::InputSystem>().setScriptValue(e.set, e.value);
        } else if (!engine::RunHooks::click(engine, e.click)) {
            throw engine::DataError(file_, e.place, "click \"" + e.click + "\": no UI element of that name");
        }
    }
}

void Recorder::sample(engine::Engine& engine, double now) {
    auto* input = engine.findSystem<engine::InputSystem>();
    if (!input) return;
    for (auto& set : input->actionSets())
        for (auto& a : set->actions()) {
            // A disabled action keeps its last stored value, so a change made meanwhile is
            // recorded at the first sample after it is enabled again.
            if (!a->enabled()) continue;
            const engine::Vec2 v = a->readVec2();
            auto it = std::find_if(last_.begin(), last_.end(), [&](auto& p) { return p.first == a->name(); });
            if (it == last_.end()) {
                // A new action starts from zero, so one at rest adds no event while one first seen
                // at 1 does. `it` is taken again because emplace_back may move the storage.
                last_.emplace_back(a->name(), engine::Vec2{});
                it = last_.end() - 1;
            }
            if (it->second.x == v.x && it->second.y == v.y) continue;
            it->second = v;
            json ev = {{"t", now}, {"set", a->name()}};
            // Two numbers in braces make a JSON array, one of the value forms that load() accepts.
            if (a->kind() == engine::ActionKind::Vector2)
                ev["value"] = {v.x, v.y};
            else
                ev["value"] = v.x;
            events_.push_back(ev);
        }
}

void Recorder::addClick(double now, const std::string& name) {
    events_.push_back({{"t", now}, {"click", name}});
}

void Recorder::write(const std::filesystem::path& file) const {
    std::ofstream out(file);
    out << json{{"events", events_}}.dump(2) << "\n";
}

} // namespace parkrider
