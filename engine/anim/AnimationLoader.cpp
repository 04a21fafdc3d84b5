/*
 * Turns JSON text into animation clips and state graphs, checking values on the way and throwing
 * DataError at the first fault. The public functions read and parse the text, then walk the JSON
 * tree with a Reader, which supplies the file name for messages while the functions pass the JSON
 * path down as `place`. Clips are built by free functions; a graph goes through one GraphReader,
 * whose methods share the graph under construction and a cache of clip files. Order matters there:
 * parameters come before layers, and within a layer states come before transitions, because names
 * become indices as soon as they are met.
 */
#include "engine/anim/AnimationLoader.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/DataError.h"

namespace engine {

namespace {

using nlohmann::json;

std::string lineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string readText(const std::filesystem::path& file) {
    // Binary mode keeps line endings untranslated, so the parser's byte offsets match the bytes on
    // disk.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string(), "/", "the file cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

json parseJson(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // No JSON tree exists yet at this point, so the place is a line and column instead of a
        // JSON path.
        throw DataError(file, lineAndColumn(text, e.byte), "not valid JSON");
    }
}

// Extends a JSON path by one step. The root is the empty string, so child("", "layers") gives
// "/layers" and the index overload turns that into "/layers/2" without a doubled slash.
std::string child(const std::string& place, const std::string& key) {
    return place + "/" + key;
}
std::string child(const std::string& place, std::size_t index) {
    return place + "/" + std::to_string(index);
}

// Typed access to one JSON document; every failure names the file and the JSON path.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }

    // Being [[noreturn]], this lets callers go on without an else branch or a dummy return value,
    // as stateIndex does at its end. The empty root path is shown as "/".
    [[noreturn]] void fail(const std::string& place, const std::string& what) const {
        throw DataError(file_, place.empty() ? "/" : place, what);
    }

    // Rejects keys outside `keys`, so a misspelt optional field is reported and not silently
    // ignored. It doesn't check that the listed keys are present; that is left to required(). A
    // new field must be added to the caller's list as well as read.
    void requireObject(const json& j, const std::string& place,
                       std::initializer_list<const char*> keys) const {
        if (!j.is_object()) fail(place, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key().rfind("//", 0) != 0 &&
                std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                fail(child(place, it.key()), "unknown field");
    }
    // Hands back the same reference after the check, so loops can call it in their condition: the
    // first evaluation throws before an element of a non-array is touched.
    const json& array(const json& j, const std::string& place) const {
        if (!j.is_array()) fail(place, "expected an array");
        return j;
    }
    float number(const json& j, const std::string& place) const {
        if (!j.is_number()) fail(place, "expected a number");
        return j.get<float>();
    }
    // Looks at how the number is stored, not at its value: 3 passes, while 3.0 is held as floating
    // point and is refused.
    int32_t integer(const json& j, const std::string& place) const {
        if (!j.is_number_integer()) fail(place, "expected a whole number");
        return j.get<int32_t>();
    }
    bool boolean(const json& j, const std::string& place) const {
        if (!j.is_boolean()) fail(place, "expected true or false");
        return j.get<bool>();
    }
    std::string string(const json& j, const std::string& place) const {
        if (!j.is_string()) fail(place, "expected a text");
        return j.get<std::string>();
    }
    const json& required(const json& obj, const char* key, const std::string& place) const {
        auto it = obj.find(key);
        if (it == obj.end()) fail(place, std::string("missing field \"") + key + "\"");
        return *it;
    }
    // Returns a pointer into `obj`, valid only while that JSON document lives. An explicit null in
    // the file still counts as present, so the typed read that follows rejects it.
    static const json* optional(const json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

  private:
    std::string file_;
};

template <class Key>
void checkKeyTime(const Reader& r, const std::vector<Key>& keys, float t, float length,
                  const std::string& place) {
    // Both ends are allowed. Time and length were narrowed to float in the same way, so a key
    // written with the same number as the length compares equal and passes.
    if (t < 0.0f || t > length)
        r.fail(place, "key time outside the clip's 0.." + std::to_string(length) + " s");
    // Needs to run before the new key is appended, so that back() is the previous key. Equal times
    // fail too: after keys at 0 and 0.5, another at 0.5 is refused.
    if (!keys.empty() && t <= keys.back().time) r.fail(place, "key times must increase");
}

// Reads one bone's keys into two independent lists, so positions and rotations may have different
// times and counts. `length` must already be validated, as the key times are checked against it.
// The bone is known by name only here; GraphReader::bind fills in its index later.
BoneCurve readCurve(const Reader& r, const json& j, const std::string& place, float length) {
    r.requireObject(j, place, {"bone", "position", "rotation"});
    BoneCurve curve;
    curve.bone = r.string(r.required(j, "bone", place), child(place, "bone"));
    if (const json* pos = Reader::optional(j, "position")) {
        const std::string listPlace = child(place, "position");
        for (std::size_t i = 0; i < r.array(*pos, listPlace).size(); ++i) {
            const std::string kp = child(listPlace, i);
            const json& k = (*pos)[i];
            if (!k.is_array() || k.size() != 4) r.fail(kp, "expected [time, x, y, z]");
            PositionKey key;
            key.time = r.number(k[0], child(kp, 0));
            key.value = {r.number(k[1], child(kp, 1)), r.number(k[2], child(kp, 2)),
                         r.number(k[3], child(kp, 3))};
            checkKeyTime(r, curve.positions, key.time, length, kp);
            curve.positions.push_back(key);
        }
    }
    if (const json* rot = Reader::optional(j, "rotation")) {
        const std::string listPlace = child(place, "rotation");
        for (std::size_t i = 0; i < r.array(*rot, listPlace).size(); ++i) {
            const std::string kp = child(listPlace, i);
            const json& k = (*rot)[i];
            // The entry count alone decides the format: four numbers are a time and Euler angles
            // in degrees, five are a time and a quaternion. This check also keeps the loop below
            // within v[5].
            if (!k.is_array() || (k.size() != 4 && k.size() != 5))
                r.fail(kp, "expected [time, pitch, yaw, roll] (degrees) or [time, x, y, z, w]");
            float v[5];
            for (std::size_t c = 0; c < k.size(); ++c)
                v[c] = r.number(k[c], child(kp, c));
            RotationKey key;
            key.time = v[0];
            if (k.size() == 4) {
                key.value = Quat::euler(v[1], v[2], v[3]);
            } else {
                const Quat q{v[1], v[2], v[3], v[4]};
                // Normalizing divides by the length, so quaternions shorter than about 1e-4 are
                // refused (the test is on the squared length). Others needn't be unit length: (0,
                // 0, 0, 2) has a dot product of 4 and is stored as (0, 0, 0, 1).
                if (dot(q, q) < 1e-8f) r.fail(kp, "zero quaternion");
                key.value = q.normalized();
            }
            checkKeyTime(r, curve.rotations, key.time, length, kp);
            curve.rotations.push_back(key);
        }
    }
    // An empty list counts the same as a missing one, so "position": [] without rotation keys
    // fails here.
    if (curve.positions.empty() && curve.rotations.empty())
        r.fail(place, "a curve needs position or rotation keys");
    return curve;
}

// Builds a clip from a clip file's root or from an object written inside a graph; `place` and `r`
// make the messages fit either case. The caller chooses the name, since the JSON has no field for
// it.
std::shared_ptr<AnimationClip> readClip(const Reader& r, const json& j, const std::string& place,
                                        std::string name) {
    r.requireObject(j, place, {"length", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    // The length comes first because the curve keys and events below are checked against it.
    clip->length = r.number(r.required(j, "length", place), child(place, "length"));
    if (!(clip->length > 0.0f)) r.fail(child(place, "length"), "the length must be above 0 s");
    if (const json* curves = Reader::optional(j, "curves")) {
        const std::string listPlace = child(place, "curves");
        for (std::size_t i = 0; i < r.array(*curves, listPlace).size(); ++i) {
            BoneCurve c = readCurve(r, (*curves)[i], child(listPlace, i), clip->length);
            // Bone names are compared exactly, so each bone has at most one curve in a clip. Its
            // position and rotation keys therefore belong in the same curve.
            for (const BoneCurve& other : clip->curves)
                if (other.bone == c.bone)
                    r.fail(child(child(listPlace, i), "bone"), "bone \"" + c.bone + "\" has two curves");
            clip->curves.push_back(std::move(c));
        }
    }
    if (const json* events = Reader::optional(j, "events")) {
        const std::string listPlace = child(place, "events");
        for (std::size_t i = 0; i < r.array(*events, listPlace).size(); ++i) {
            const std::string ep = child(listPlace, i);
            const json& e = (*events)[i];
            r.requireObject(e, ep, {"time", "function", "text"});
            AnimationEvent ev;
            ev.time = r.number(r.required(e, "time", ep), child(ep, "time"));
            if (ev.time < 0.0f || ev.time > clip->length)
                r.fail(child(ep, "time"), "event time outside the clip");
            ev.function = r.string(r.required(e, "function", ep), child(ep, "function"));
            if (ev.function.empty()) r.fail(child(ep, "function"), "empty function name");
            if (const json* text = Reader::optional(e, "text")) ev.text = r.string(*text, child(ep, "text"));
            clip->events.push_back(std::move(ev));
        }
        // Unlike keys, events may stand in any order in the file. The stable sort keeps file order
        // for equal times: 0.8, 0.2 (A), 0.2 (B) becomes A, B, 0.8.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

std::string clipNameOf(const std::filesystem::path& file) {
    std::string n = file.filename().string();
    const std::string suffix = ".anim.json";
    // "walk.anim.json" has 14 characters and loses the 10 of the suffix, leaving "walk". The
    // strict size test keeps a file called just ".anim.json" from ending up with an empty name;
    // names without the suffix stay whole.
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        n.resize(n.size() - suffix.size());
    return n;
}

// Builds one graph; clip files referenced more than once are read once.
class GraphReader {
  public:
    // Use one GraphReader per graph. read() starts a new graph_ but leaves clips_ filled, and the
    // cached clips carry bone indices that belong to the earlier graph.
    GraphReader(const std::string& file, std::filesystem::path baseDir)
        : r_(file), baseDir_(std::move(baseDir)) {}

    std::shared_ptr<AnimationGraph> read(const json& root) {
        r_.requireObject(root, "", {"parameters", "layers"});
        graph_ = std::make_shared<AnimationGraph>();
        graph_->file = r_.file();
        // Parameters must be complete before the layers are read: speed, blend and condition
        // references are looked up in graph_->parameters at once, whatever the order of the two
        // keys in the file.
        if (const json* params = Reader::optional(root, "parameters"))
            for (std::size_t i = 0; i < r_.array(*params, "/parameters").size(); ++i)
                readParameter((*params)[i], child("/parameters", i));
        const json& layers = r_.array(r_.required(root, "layers", ""), "/layers");
        if (layers.empty()) r_.fail("/layers", "a graph needs at least one layer");
        for (std::size_t i = 0; i < layers.size(); ++i)
            readLayer(layers[i], child("/layers", i));
        return graph_;
    }

  private:
    void readParameter(const json& j, const std::string& place) {
        r_.requireObject(j, place, {"name", "type", "default"});
        ParameterDef p;
        p.name = r_.string(r_.required(j, "name", place), child(place, "name"));
        if (p.name.empty()) r_.fail(child(place, "name"), "empty parameter name");
        // References are stored as positions in graph_->parameters, so names must be unique and
        // the list must not be reordered once layers have been read.
        if (graph_->findParameter(p.name) >= 0)
            r_.fail(child(place, "name"), "parameter \"" + p.name + "\" declared twice");
        const std::string type = r_.string(r_.required(j, "type", place), child(place, "type"));
        // The default is read by the declared type, so an int with default 1.5 fails. Without one,
        // ParameterDef's own initial value stays.
        const json* def = Reader::optional(j, "default");
        const std::string defPlace = child(place, "default");
        if (type == "float") {
            p.type = ParameterType::Float;
            if (def) p.defaultFloat = r_.number(*def, defPlace);
        } else if (type == "int") {
            p.type = ParameterType::Int;
            if (def) p.defaultInt = r_.integer(*def, defPlace);
        } else if (type == "bool") {
            p.type = ParameterType::Bool;
            if (def) p.defaultBool = r_.boolean(*def, defPlace);
        } else {
            r_.fail(child(place, "type"), "unknown parameter type \"" + type + "\" (float, int or bool)");
        }
        graph_->parameters.push_back(std::move(p));
    }

    // Resolves a name to its index in graph_->parameters for uses that need a continuous value,
    // namely playback speed and blending; int and bool parameters are refused.
    int floatParameter(const json& j, const std::string& place) {
        const std::string name = r_.string(j, place);
        const int index = graph_->findParameter(name);
        if (index < 0) r_.fail(place, "unknown parameter \"" + name + "\"");
        if (graph_->parameters[static_cast<std::size_t>(index)].type != ParameterType::Float)
            r_.fail(place, "parameter \"" + name + "\" is not a float");
        return index;
    }

    std::shared_ptr<const AnimationClip> readClipRef(const json& j, const std::string& place,
                                                     const std::string& stateName) {
        // A clip written inline is read with the graph's own reader, so faults point into the
        // graph file. It takes the name passed in and isn't cached, as it has no path to be shared
        // by.
        if (j.is_object()) return bind(readClip(r_, j, place, stateName));
        const std::string rel = r_.string(j, place);
        // Normalizing gives different spellings one cache key: "a/../walk.anim.json" and
        // "walk.anim.json" share a clip. It works on the text alone and doesn't follow symbolic
        // links. An absolute `rel` replaces baseDir_.
        const std::filesystem::path path = (baseDir_ / rel).lexically_normal();
        auto cached = clips_.find(path.string());
        if (cached != clips_.end()) return cached->second;
        // Opening the file here first makes a missing clip point at the reference in the graph.
        // Without it, readText would name the clip file and not say which state asked for it.
        std::ifstream probe(path);
        if (!probe) r_.fail(place, "clip file \"" + rel + "\" cannot be read");
        auto clip = bind(loadAnimationClip(path));
        clips_[path.string()] = clip;
        return clip;
    }

    void readState(AnimationLayer& layer, const json& j, const std::string& place) {
        r_.requireObject(j, place, {"name", "clip", "blend", "speed", "speedParameter", "loop"});
        AnimationState s;
        s.name = r_.string(r_.required(j, "name", place), child(place, "name"));
        if (s.name.empty()) r_.fail(child(place, "name"), "empty state name");
        // stateIndex returns the first match, so a second state of the same name could never be
        // reached by a transition. Names need to be unique only within their layer.
        for (const AnimationState& other : layer.states)
            if (other.name == s.name)
                r_.fail(child(place, "name"), "state \"" + s.name + "\" declared twice");
        const json* clip = Reader::optional(j, "clip");
        const json* blend = Reader::optional(j, "blend");
        // Having neither is accepted: such a state is stored without a clip or blend children.
        if (clip && blend) r_.fail(place, "a state has either a clip or a blend tree, not both");
        if (clip) s.clip = readClipRef(*clip, child(place, "clip"), s.name);
        if (blend) readBlend(s, *blend, child(place, "blend"));
        if (const json* v = Reader::optional(j, "speed")) s.speed = r_.number(*v, child(place, "speed"));
        if (const json* v = Reader::optional(j, "speedParameter"))
            s.speedParameter = floatParameter(*v, child(place, "speedParameter"));
        if (const json* v = Reader::optional(j, "loop")) s.loop = r_.boolean(*v, child(place, "loop"));
        layer.states.push_back(std::move(s));
    }

    void readBlend(AnimationState& s, const json& j, const std::string& place) {
        r_.requireObject(j, place, {"parameter", "children"});
        s.blendParameter = floatParameter(r_.required(j, "parameter", place), child(place, "parameter"));
        const std::string listPlace = child(place, "children");
        const json& children = r_.array(r_.required(j, "children", place), listPlace);
        if (children.empty()) r_.fail(listPlace, "a blend tree needs at least one child");
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::string cp = child(listPlace, i);
            r_.requireObject(children[i], cp, {"threshold", "clip"});
            BlendChild c;
            c.threshold = r_.number(r_.required(children[i], "threshold", cp), child(cp, "threshold"));
            // Strictly rising thresholds keep the children sorted and rule out a zero-width gap
            // between neighbours. With 0 and 1.5 read, a third child at 1.5 fails.
            if (!s.blendChildren.empty() && c.threshold <= s.blendChildren.back().threshold)
                r_.fail(child(cp, "threshold"), "thresholds must increase");
            // An inline child clip is named after state and position, such as "Move/1" for the
            // second child of "Move". Clips from files keep their file's name.
            c.clip = readClipRef(r_.required(children[i], "clip", cp), child(cp, "clip"),
                                 s.name + "/" + std::to_string(i));
            s.blendChildren.push_back(std::move(c));
        }
    }

    // Resolves a state name to its position in layer.states. It sees only states already added, so
    // readLayer calls it after all states are in; the list must keep its order afterwards.
    int stateIndex(const AnimationLayer& layer, const json& j, const std::string& place) const {
        const std::string name = r_.string(j, place);
        for (std::size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        r_.fail(place, "unknown state \"" + name + "\"");
    }

    TransitionCondition readCondition(const json& j, const std::string& place) const {
        r_.requireObject(j, place, {"parameter", "mode", "value"});
        const std::string name = r_.string(r_.required(j, "parameter", place), child(place, "parameter"));
        TransitionCondition c;
        c.parameter = graph_->findParameter(name);
        if (c.parameter < 0) r_.fail(child(place, "parameter"), "unknown parameter \"" + name + "\"");
        const ParameterType type = graph_->parameters[static_cast<std::size_t>(c.parameter)].type;
        const std::string mode = r_.string(r_.required(j, "mode", place), child(place, "mode"));
        const std::string modePlace = child(place, "mode");
        const json* value = Reader::optional(j, "value");
        // The parameter's type decides which modes are legal and which value field is filled.
        // Floats have no equality modes, and a mode that doesn't fit is reported before a missing
        // or wrong value.
        switch (type) {
        case ParameterType::Int:
            if (mode == "equals")
                c.mode = ConditionMode::Equals;
            else if (mode == "notEquals")
                c.mode = ConditionMode::NotEquals;
            else if (mode == "greater")
                c.mode = ConditionMode::Greater;
            else if (mode == "less")
                c.mode = ConditionMode::Less;
            else
                r_.fail(modePlace,
                        "mode \"" + mode + "\" does not fit an int (equals, notEquals, greater, less)");
            if (!value) r_.fail(place, "missing field \"value\"");
            c.intValue = r_.integer(*value, child(place, "value"));
            break;
        case ParameterType::Float:
            if (mode == "greater")
                c.mode = ConditionMode::Greater;
            else if (mode == "less")
                c.mode = ConditionMode::Less;
            else
                r_.fail(modePlace, "mode \"" + mode + "\" does not fit a float (greater, less)");
            if (!value) r_.fail(place, "missing field \"value\"");
            c.floatValue = r_.number(*value, child(place, "value"));
            break;
        case ParameterType::Bool:
            if (mode == "true")
                c.mode = ConditionMode::True;
            else if (mode == "false")
                c.mode = ConditionMode::False;
            else
                r_.fail(modePlace, "mode \"" + mode + "\" does not fit a bool (true, false)");
            // The mode itself says which state is wanted, so a value would be redundant or
            // contradict it.
            if (value) r_.fail(child(place, "value"), "a bool condition takes no value");
            break;
        }
        return c;
    }

    void readTransition(AnimationLayer& layer, const json& j, const std::string& place) const {
        r_.requireObject(j, place, {"from", "to", "duration", "canTransitionToSelf", "conditions"});
        AnimationTransition t;
        const json& from = r_.required(j, "from", place);
        // "any" is a reserved word here and wins even over a state with that name. In "to" it has
        // no special meaning and is looked up like other names.
        if (from.is_string() && from.get<std::string>() == "any")
            t.from = AnimationTransition::kAnyState;
        else
            t.from = stateIndex(layer, from, child(place, "from"));
        t.to = stateIndex(layer, r_.required(j, "to", place), child(place, "to"));
        if (const json* v = Reader::optional(j, "duration")) {
            t.duration = r_.number(*v, child(place, "duration"));
            if (t.duration < 0.0f) r_.fail(child(place, "duration"), "the duration must not be negative");
        }
        if (const json* v = Reader::optional(j, "canTransitionToSelf"))
            t.canTransitionToSelf = r_.boolean(*v, child(place, "canTransitionToSelf"));
        const std::string listPlace = child(place, "conditions");
        const json& conds = r_.array(r_.required(j, "conditions", place), listPlace);
        // An empty list is an error, so a transition without any trigger can't enter the graph.
        if (conds.empty()) r_.fail(listPlace, "a transition needs at least one condition");
        for (std::size_t i = 0; i < conds.size(); ++i)
            t.conditions.push_back(readCondition(conds[i], child(listPlace, i)));
        layer.transitions.push_back(std::move(t));
    }

    void readLayer(const json& j, const std::string& place) {
        r_.requireObject(j, place, {"name", "weight", "blending", "defaultState", "states", "transitions"});
        AnimationLayer layer;
        layer.name = r_.string(r_.required(j, "name", place), child(place, "name"));
        // The layer is appended to graph_ only at the end of this method, so this lookup finds
        // earlier layers and never the one being read.
        if (graph_->findLayer(layer.name) >= 0)
            r_.fail(child(place, "name"), "layer \"" + layer.name + "\" declared twice");
        if (const json* v = Reader::optional(j, "weight")) {
            layer.weight = r_.number(*v, child(place, "weight"));
            if (layer.weight < 0.0f || layer.weight > 1.0f)
                r_.fail(child(place, "weight"), "the weight must lie in 0..1");
        }
        if (const json* v = Reader::optional(j, "blending")) {
            const std::string mode = r_.string(*v, child(place, "blending"));
            if (mode == "additive")
                layer.additive = true;
            else if (mode != "override")
                r_.fail(child(place, "blending"), "unknown blending \"" + mode + "\" (override or additive)");
        }
        const std::string statesPlace = child(place, "states");
        const json& states = r_.array(r_.required(j, "states", place), statesPlace);
        if (states.empty()) r_.fail(statesPlace, "a layer needs at least one state");
        // States go first, as defaultState and the transitions below refer to them by name and are
        // stored as indices.
        for (std::size_t i = 0; i < states.size(); ++i)
            readState(layer, states[i], child(statesPlace, i));
        if (const json* v = Reader::optional(j, "defaultState"))
            layer.defaultState = stateIndex(layer, *v, child(place, "defaultState"));
        if (const json* v = Reader::optional(j, "transitions")) {
            const std::string tp = child(place, "transitions");
            for (std::size_t i = 0; i < r_.array(*v, tp).size(); ++i)
                readTransition(layer, (*v)[i], child(tp, i));
        }
        // Any-state transitions win over the current state's own, whatever their place in the file.
        std::stable_partition(
            layer.transitions.begin(), layer.transitions.end(),
            [](const AnimationTransition& t) { return t.from == AnimationTransition::kAnyState; });
        // The stable partition above keeps file order inside both groups: transitions from A, any,
        // B, any end up as any, any, A, B. Their state indices stay right because only the
        // transitions move.
        graph_->layers.push_back(std::move(layer));
    }

    // Gives every curve the index of its bone in the graph's bone list. Each graph load reads its
    // own clips, so the indices never clash with another graph's.
    std::shared_ptr<const AnimationClip> bind(std::shared_ptr<AnimationClip> clip) {
        for (BoneCurve& c : clip->curves) {
            // A bone not met before gets the current list size as its index, and the push_back
            // then makes that index valid. With hips and spine listed, head gets 2. The index has
            // to be taken first, since push_back may invalidate `it`.
            auto it = std::find(graph_->bones.begin(), graph_->bones.end(), c.bone);
            c.boneIndex = static_cast<int>(it - graph_->bones.begin());
            if (it == graph_->bones.end()) graph_->bones.push_back(c.bone);
        }
        return clip;
    }

    Reader r_;
    std::filesystem::path baseDir_;
    std::shared_ptr<AnimationGraph> graph_;
    // Keyed by normalized path. The clips are already bound to graph_->bones and are shared as
    // const, so states using the same file get the same object.
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

} // namespace

std::shared_ptr<AnimationClip> loadAnimationClip(const std::filesystem::path& file) {
    const std::string name = file.string();
    const std::string text = readText(file);
    const json root = parseJson(text, name);
    // `root` must outlive this call because the reader works on references into it. The curves'
    // bone indices aren't assigned here; that happens when a graph binds the clip.
    return readClip(Reader(name), root, "", clipNameOf(file));
}

std::shared_ptr<AnimationGraph> loadAnimationGraph(const std::filesystem::path& file) {
    // For a bare file name parent_path() is empty, so clip paths then resolve against the working
    // directory.
    return parseAnimationGraph(readText(file), file.string(), file.parent_path());
}

std::shared_ptr<AnimationGraph> parseAnimationGraph(const std::string& text, const std::string& file,
                                                    const std::filesystem::path& baseDir) {
    const json root = parseJson(text, file);
    return GraphReader(file, baseDir).read(root);
}

} // namespace engine
