/*
 * Runs each layer of a state graph as a stack of playing states, the last being the current one,
 * and turns the mix into bone poses and operation calls. One update picks transitions, advances
 * phases and fade weights while queuing events, writes the blended pose and then fires the queue.
 * Parameter values, layers, bones and channel masks are lists indexed as in the graph, so
 * replacing the graph resets them together. Getters, setters, play and update take up the graph
 * asset on first use; bones are bound by the next update at the latest.
 */
#include "engine/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationLoader.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AnimationController);

namespace {
std::shared_ptr<AnimationGraph> loadGraphAsset(const std::filesystem::path& file, AssetStore&) {
    return loadAnimationGraph(file);
}

// A layer keeps at most this many states cross-fading; the faintest go first.
constexpr std::size_t kMaxPlayingStates = 8;
// A frame longer than this many passes of a looping clip fires each event this many times at most.
constexpr int kMaxPassesPerUpdate = 64;
} // namespace

ENGINE_REGISTER_ASSET_LOADER(AnimationGraph, loadGraphAsset);

void AnimationController::describe(Schema& s) {
    s.field("graph", graphAsset);
}

void AnimationController::onCreate() {
    engine().system<AnimationSystem>();
    ensureGraph();
}

// Const because the getters call it; the cast lets a mere read trigger the full setGraph. It
// returns at once when a graph is held, so the asset does not overwrite one set by code.
void AnimationController::ensureGraph() const {
    if (graph_ || !graphAsset) return;
    const_cast<AnimationController*>(this)->setGraph(graphAsset.shared());
}

// The graph is stored first because resetRuntime and computeLayerChannels read it. Clearing bound_
// defers the bone lookup to the next update, which then takes new rest poses as well. A null graph
// leaves the parameter, layer and bone lists empty.
void AnimationController::setGraph(std::shared_ptr<const AnimationGraph> graph) {
    graph_ = std::move(graph);
    values_.clear();
    if (graph_)
        for (const ParameterDef& p : graph_->parameters)
            values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    resetRuntime();
    computeLayerChannels();
    bound_ = false;
    bones_.clear();
}

const AnimationGraph* AnimationController::graph() const {
    ensureGraph();
    return graph_.get();
}

// Starts each layer with one entry at phase 0 and full weight. Later changes to the stack keep at
// least one entry in it, which is why other methods read playing.back() without a check.
void AnimationController::resetRuntime() {
    layers_.clear();
    if (!graph_) return;
    for (const AnimationLayer& layer : graph_->layers) {
        LayerRuntime rt;
        rt.playing.push_back({layer.defaultState, 0.0f, 1.0f, 1.0f});
        layers_.push_back(std::move(rt));
    }
}

// Parameters --------------------------------------------------------------------------------------

int AnimationController::parameterIndex(const std::string& name, ParameterType type) const {
    // Taking up the graph first lets a write made before onCreate reach values_ when the asset is
    // already set. A parameter of another kind gives -1 just like an unknown name, so setters
    // ignore it and getters return zero or false.
    ensureGraph();
    if (!graph_) return -1;
    const int i = graph_->findParameter(name);
    if (i < 0 || graph_->parameters[static_cast<std::size_t>(i)].type != type) return -1;
    return i;
}

void AnimationController::setFloat(const std::string& name, float value) {
    if (int i = parameterIndex(name, ParameterType::Float); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}

void AnimationController::setInteger(const std::string& name, int32_t value) {
    if (int i = parameterIndex(name, ParameterType::Int); i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}

void AnimationController::setBool(const std::string& name, bool value) {
    if (int i = parameterIndex(name, ParameterType::Bool); i >= 0)
        values_[static_cast<std::size_t>(i)].b = value;
}

float AnimationController::getFloat(const std::string& name) const {
    const int i = parameterIndex(name, ParameterType::Float);
    return i < 0 ? 0.0f : values_[static_cast<std::size_t>(i)].f;
}

int32_t AnimationController::getInteger(const std::string& name) const {
    const int i = parameterIndex(name, ParameterType::Int);
    return i < 0 ? 0 : values_[static_cast<std::size_t>(i)].i;
}

bool AnimationController::getBool(const std::string& name) const {
    const int i = parameterIndex(name, ParameterType::Bool);
    return i < 0 ? false : values_[static_cast<std::size_t>(i)].b;
}

bool AnimationController::hasParameter(const std::string& name) const {
    ensureGraph();
    // The kind is not compared here, so a true result does not promise that a getter of a given
    // type finds the parameter.
    return graph_ && graph_->findParameter(name) >= 0;
}

// States ------------------------------------------------------------------------------------------

bool AnimationController::play(const std::string& stateName, int layer) {
    ensureGraph();
    if (!graph_) return false;
    for (int l = 0; l < static_cast<int>(graph_->layers.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        const int s = graph_->findState(l, stateName);
        if (s < 0) continue;
        startTransition(l, s, 0.0f);
        return true;
    }
    return false;
}

std::string AnimationController::currentStateName(int layer) const {
    ensureGraph();
    if (!graph_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const int s = layers_[static_cast<std::size_t>(layer)].playing.back().state;
    return graph_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].name;
}

bool AnimationController::isInTransition(int layer) const {
    ensureGraph();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
    return layers_[static_cast<std::size_t>(layer)].playing.size() > 1;
}

// A looping state reports a position wrapped into one pass. A state that does not loop runs on
// past 1, up to 2, so a value above 1 means its end has been passed.
float AnimationController::currentStateNormalizedTime(int layer) const {
    ensureGraph();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    return layers_[static_cast<std::size_t>(layer)].playing.back().phase;
}

// Update ------------------------------------------------------------------------------------------

void AnimationController::update(float dt) {
    ensureGraph();
    // Paused (time scale 0): no transition, no playback and no event, so the pose stays as it was.
    if (!graph_ || !(dt > 0.0f)) return;
    if (!bound_) rebindBones();
    pending_.clear();
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        checkTransitions(l);
        advanceLayer(l, dt);
    }
    writePose();
    fireEvents();
}

// Equals and NotEquals compare the integer value, True and False the bool; Greater and Less follow
// the parameter's kind and are strict, so a float of 5.0 does not pass Greater 5.0. Parameter
// indices are used unchecked and must be valid for the graph.
bool AnimationController::conditionsHold(const AnimationTransition& t) const {
    for (const TransitionCondition& c : t.conditions) {
        const ParameterValue& v = values_[static_cast<std::size_t>(c.parameter)];
        const bool isFloat =
            graph_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Float;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::Equals:
            ok = v.i == c.intValue;
            break;
        case ConditionMode::NotEquals:
            ok = v.i != c.intValue;
            break;
        case ConditionMode::Greater:
            ok = isFloat ? v.f > c.floatValue : v.i > c.intValue;
            break;
        case ConditionMode::Less:
            ok = isFloat ? v.f < c.floatValue : v.i < c.intValue;
            break;
        case ConditionMode::True:
            ok = v.b;
            break;
        case ConditionMode::False:
            ok = !v.b;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition per layer and update: the first in list order that applies. The
// current state is the newest stack entry, so during a cross-fade the destination's own
// transitions already count and may interrupt the fade.
void AnimationController::checkTransitions(int layer) {
    const AnimationLayer& def = graph_->layers[static_cast<std::size_t>(layer)];
    const int current = layers_[static_cast<std::size_t>(layer)].playing.back().state;
    for (const AnimationTransition& t : def.transitions) {
        if (t.from != AnimationTransition::kAnyState && t.from != current) continue;
        // Without this skip, an any-state transition whose condition stays true would restart its
        // target on every update.
        if (t.from == AnimationTransition::kAnyState && t.to == current && !t.canTransitionToSelf) continue;
        if (!conditionsHold(t)) continue;
        startTransition(layer, t.to, t.duration);
        return;
    }
}

// Worked example: A and B stand at 0.5 each when C starts. Both take 0.5 as fadeFrom, and halfway
// through C's fade the weights are 0.25, 0.25 and 0.5, which still add up to 1.
void AnimationController::startTransition(int layer, int state, float duration) {
    LayerRuntime& rt = layers_[static_cast<std::size_t>(layer)];
    if (duration <= 0.0f) {
        rt.playing.assign(1, PlayingState{state, 0.0f, 1.0f, 1.0f});
        rt.fadeElapsed = rt.fadeDuration = 0.0f;
        return;
    }
    // A transition that interrupts another fades every state still playing out together, each
    // from the weight it has now, so the pose never jumps.
    for (PlayingState& p : rt.playing)
        p.fadeFrom = p.weight;
    // One entry is dropped before the new one is added, so the stack stays within the limit. The
    // weights may then sum to less than 1, which writePose absorbs by dividing by their total.
    if (rt.playing.size() >= kMaxPlayingStates) {
        auto faintest = std::min_element(
            rt.playing.begin(), rt.playing.end(),
            [](const PlayingState& a, const PlayingState& b) { return a.weight < b.weight; });
        rt.playing.erase(faintest);
    }
    // The new state goes last, which makes it the current one, and starts at weight 0 so that
    // advanceLayer can raise it.
    rt.playing.push_back(PlayingState{state, 0.0f, 0.0f, 0.0f});
    rt.fadeElapsed = 0.0f;
    rt.fadeDuration = duration;
}

void AnimationController::advanceLayer(int layer, float dt) {
    LayerRuntime& rt = layers_[static_cast<std::size_t>(layer)];
    // The end of a fade is only noted here and acted on after the loop below, so the outgoing
    // states still play their last frame and queue its events.
    bool fadeDone = false;
    if (rt.fadeDuration > 0.0f) {
        rt.fadeElapsed += dt;
        // Capped at 1 so that a long frame cannot push the outgoing weights below zero.
        const float f = std::min(rt.fadeElapsed / rt.fadeDuration, 1.0f);
        for (std::size_t i = 0; i + 1 < rt.playing.size(); ++i)
            rt.playing[i].weight = rt.playing[i].fadeFrom * (1.0f - f);
        rt.playing.back().weight = f;
        fadeDone = f >= 1.0f;
    }
    // Every state in the stack plays this frame, a fading one included, so its events still fire.
    const AnimationLayer& def = graph_->layers[static_cast<std::size_t>(layer)];
    for (std::size_t i = 0; i < rt.playing.size(); ++i) {
        PlayingState& p = rt.playing[i];
        advanceState(def.states[static_cast<std::size_t>(p.state)], p, dt, i + 1 < rt.playing.size());
    }
    if (fadeDone) {
        // Keeps just the newest entry. Events already queued stay valid, because they point into
        // the graph's clips and not into this stack.
        rt.playing.erase(rt.playing.begin(), rt.playing.end() - 1);
        rt.playing.back().weight = 1.0f;
        rt.fadeElapsed = rt.fadeDuration = 0.0f;
    }
}

// Gives at most two neighbouring children a weight, and the weights sum to 1. With thresholds 0, 2
// and 6 and a parameter of 3, the second segment applies: t = (3 - 2) / (6 - 2) = 0.25, so the
// weights are 0, 0.75 and 0.25. Outside the thresholds the end child plays alone.
void AnimationController::blendWeights(const AnimationState& s, std::vector<float>& out) const {
    out.assign(s.blendChildren.size(), 0.0f);
    if (out.empty()) return;
    const float x = values_[static_cast<std::size_t>(s.blendParameter)].f;
    const auto& c = s.blendChildren;
    if (x <= c.front().threshold) {
        out.front() = 1.0f;
        return;
    }
    if (x >= c.back().threshold) {
        out.back() = 1.0f;
        return;
    }
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        if (x > c[i + 1].threshold) continue;
        // The divisor is above zero: x has already been found greater than this segment's lower
        // threshold and is not above its upper one, so equal thresholds cannot meet here.
        const float t = (x - c[i].threshold) / (c[i + 1].threshold - c[i].threshold);
        out[i] = 1.0f - t;
        out[i + 1] = t;
        return;
    }
}

// A blend tree lasts the weighted mean of its children's lengths, since they all share one phase:
// 1.0 s at 0.75 and 0.6 s at 0.25 give 0.9 s. For a blend tree this overwrites childWeights_, so
// callers must not rely on older contents.
float AnimationController::stateLength(const AnimationState& s) {
    if (s.clip) return s.clip->length;
    blendWeights(s, childWeights_);
    float len = 0.0f;
    for (std::size_t i = 0; i < childWeights_.size(); ++i)
        len += childWeights_[i] * s.blendChildren[i].clip->length;
    return len;
}

void AnimationController::advanceState(const AnimationState& s, PlayingState& p, float dt, bool fadingOut) {
    if (s.isEmpty()) return;
    float rate = s.speed;
    if (s.speedParameter >= 0) rate *= values_[static_cast<std::size_t>(s.speedParameter)].f;
    const float length = stateLength(s);
    if (!(length > 0.0f)) return;
    const float p0 = p.phase;
    // Phase counts clip lengths, not seconds: dt 0.1 at rate 2 in a 0.8 s clip adds 0.25. A
    // negative rate plays backwards, and the test below then queues no events.
    const float p1 = p0 + dt * rate / length;
    // A looping state that is fading out finishes its pass but starts no new one: a trick that
    // ends itself (EndTrick) must not begin again, sound and all, while it blends away.
    if (p1 > p0 && !p.passEnded) {
        // A blend tree's events come from its heaviest child only, so children that share an
        // event do not fire it twice.
        const AnimationClip* eventClip = s.clip.get();
        if (!eventClip) {
            blendWeights(s, childWeights_);
            const auto heaviest =
                std::max_element(childWeights_.begin(), childWeights_.end()) - childWeights_.begin();
            eventClip = s.blendChildren[static_cast<std::size_t>(heaviest)].clip.get();
        }
        collectEvents(*eventClip, p0, p1, s.loop && !fadingOut);
        // The phase wraps below, so the next frame would look like a fresh pass; the flag
        // remembers that this state has finished its last one.
        if (fadingOut && s.loop && p1 >= 1.0f) p.passEnded = true;
    }
    // Floor also wraps backward play, turning -0.1 into 0.9. The other branch clamps at 2 and not
    // at 1, because an event at the very end of a clip sits at 1: with the phase held there, each
    // later frame would start its interval on that event and fire it again.
    if (s.loop)
        p.phase = p1 - std::floor(p1);
    else
        p.phase = std::clamp(p1, 0.0f, 2.0f);
}

// Fires each event whose place in the clip lies in [p0, p1) (in clip lengths). The interval is
// closed at its start so an event at time 0 fires on entering the state, and open at its end so
// consecutive frames never share a point: every pass fires each event exactly once.
void AnimationController::collectEvents(const AnimationClip& clip, float p0, float p1, bool loop) {
    if (clip.events.empty()) return;
    // Going from 0.8 to 2.3 touches passes 0, 1 and 2, so an event at 0.1 is tested at 0.1, 1.1
    // and 2.1 and fires twice. Without looping only pass 0 is looked at.
    const int passes = loop ? std::min(static_cast<int>(std::floor(p1)) + 1, kMaxPassesPerUpdate) : 1;
    for (int k = 0; k < passes; ++k)
        for (const AnimationEvent& e : clip.events) {
            const float x = static_cast<float>(k) + e.time / clip.length;
            if (x >= p0 && x < p1) pending_.push_back({&e.function, &e.text});
        }
}

// The rest pose is whatever local pose the bones have at the time of the call, so it matters when
// this runs. Animation that leaves a bone alone returns it to that pose, and additive layers
// measure their offset from it.
void AnimationController::rebindBones() {
    bones_.clear();
    bound_ = true;
    if (!graph_ || !object_) return;
    for (const std::string& path : graph_->bones) {
        SceneObject* bone = path.empty() ? &object() : object().findByPath(path);
        BoneBinding b;
        if (bone) {
            b.object = bone->ref();
            b.restPosition = bone->localPosition();
            b.restRotation = bone->localRotation();
        } else {
            Log::warning("AnimationController on \"" + object().name() + "\": no bone \"" + path + "\" (" +
                         graph_->file + ")");
        }
        // A missing bone still gets an entry, because curves find their bone by its index in the
        // graph's list.
        bones_.push_back(b);
    }
}

// Marks what a layer may write, taken over all of its states and not just the playing ones. That
// way, a bone moved by one clip goes back to rest when the layer changes to a clip without it.
void AnimationController::computeLayerChannels() {
    layerChannels_.clear();
    if (!graph_) return;
    for (const AnimationLayer& layer : graph_->layers) {
        std::vector<uint8_t> channels(graph_->bones.size(), 0);
        auto mark = [&](const std::shared_ptr<const AnimationClip>& clip) {
            if (!clip) return;
            for (const BoneCurve& c : clip->curves) {
                auto& ch = channels[static_cast<std::size_t>(c.boneIndex)];
                if (!c.positions.empty()) ch |= kPositionChannel;
                if (!c.rotations.empty()) ch |= kRotationChannel;
            }
        };
        for (const AnimationState& s : layer.states) {
            mark(s.clip);
            for (const BlendChild& c : s.blendChildren)
                mark(c.clip);
        }
        layerChannels_.push_back(std::move(channels));
    }
}

// Works in three steps: sum the weighted samples of a layer's playing clips, combine that sum with
// the earlier layers in working_, and set the bones once at the end. Combining away from the scene
// objects keeps a frame from building on the pose written by the one before.
void AnimationController::writePose() {
    const std::size_t boneCount = bones_.size();
    working_.assign(boneCount, WorkingPose{});
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const AnimationLayer& def = graph_->layers[l];
        const float layerWeight = l == 0 ? 1.0f : def.weight;
        if (layerWeight <= 0.0f) continue;
        accum_.assign(boneCount, BoneAccum{});
        float total = 0.0f;
        auto addClip = [&](const AnimationClip& clip, float phase, bool loop, float w) {
            // Phase may reach 2 in a state that does not loop, so it is capped here to hold the
            // last pose. Each blend child scales the shared phase by its own length, which keeps
            // the children in step.
            const float t = (loop ? phase : std::min(phase, 1.0f)) * clip.length;
            for (const BoneCurve& c : clip.curves) {
                BoneAccum& a = accum_[static_cast<std::size_t>(c.boneIndex)];
                if (!c.positions.empty()) {
                    a.pos += c.samplePosition(t) * w;
                    a.posWeight += w;
                }
                if (!c.rotations.empty()) {
                    // Running slerp: exact for two inputs (the usual cross-fade or blend pair).
                    const Quat q = c.sampleRotation(t);
                    // The first rotation is taken as it is, and each later one enters by its share
                    // of the weight so far: weights 0.25, 0.25 and 0.5 use factors 0.5 and 0.5.
                    a.rot = a.rotWeight > 0.0f ? Quat::slerp(a.rot, q, w / (a.rotWeight + w)) : q;
                    a.rotWeight += w;
                }
            }
            total += w;
        };
        for (const PlayingState& p : layers_[l].playing) {
            if (p.weight <= 0.0f) continue;
            const AnimationState& s = def.states[static_cast<std::size_t>(p.state)];
            if (s.clip) addClip(*s.clip, p.phase, s.loop, p.weight);
            if (!s.blendChildren.empty()) {
                blendWeights(s, childWeights_);
                for (std::size_t i = 0; i < childWeights_.size(); ++i)
                    if (childWeights_[i] > 0.0f)
                        addClip(*s.blendChildren[i].clip, p.phase, s.loop, p.weight * childWeights_[i]);
            }
            // An empty state adds nothing: the others' pose holds while it fades in, and once it is
            // alone this layer leaves the bones to whatever else moves them (a ragdoll).
        }
        // Happens when just empty states carry weight; what earlier layers put into working_ then
        // stands unchanged.
        if (total <= 0.0f) continue;
        const std::vector<uint8_t>& channels = layerChannels_[l];
        for (std::size_t b = 0; b < boneCount; ++b) {
            if (channels[b] == 0) continue;
            const BoneAccum& a = accum_[b];
            const BoneBinding& bind = bones_[b];
            WorkingPose& w = working_[b];
            // Clips of this layer that leave the bone alone hold it at its rest pose.
            if (channels[b] & kPositionChannel) {
                // The weight of clips without this channel goes to the rest position: with total
                // 1, a clip at weight 0.25 placing x at 4 and a rest x of 0 give 1. Dividing by
                // total restores full strength when an empty state holds part of the weight.
                const Vec3 pos = (a.pos + bind.restPosition * (total - a.posWeight)) / total;
                // The base is the earlier layers' result, or the rest pose if none of them wrote
                // this channel.
                const Vec3 base = w.hasPos ? w.pos : bind.restPosition;
                if (l == 0)
                    w.pos = pos;
                else if (def.additive)
                    w.pos = base + (pos - bind.restPosition) * layerWeight;
                else
                    w.pos = lerp(base, pos, layerWeight);
                w.hasPos = true;
            }
            if (channels[b] & kRotationChannel) {
                // Same rule as for positions, with the unclaimed share of the weight as the slerp
                // factor towards rest. If no clip supplied a rotation, a.rot holds no sample and
                // is passed over.
                const Quat rot = a.rotWeight > 0.0f
                                     ? Quat::slerp(a.rot, bind.restRotation, (total - a.rotWeight) / total)
                                     : bind.restRotation;
                const Quat base = w.hasRot ? w.rot : bind.restRotation;
                // In the additive case the inverse rest rotation times rot is the turn away from
                // rest. Slerping from identity scales it by the layer weight, and it is then
                // applied on top of base; with base at rest and weight 1 the result is rot itself.
                if (l == 0)
                    w.rot = rot;
                else if (def.additive)
                    w.rot =
                        (base * Quat::slerp(Quat::identity(), bind.restRotation.inverse() * rot, layerWeight))
                            .normalized();
                else
                    w.rot = Quat::slerp(base, rot, layerWeight);
                w.hasRot = true;
            }
        }
    }
    // Position and rotation are set separately, so a channel that no layer wrote keeps the value
    // other code gave it.
    for (std::size_t b = 0; b < boneCount; ++b) {
        SceneObject* bone = bones_[b].object.get();
        if (!bone) continue;
        if (working_[b].hasPos) bone->setLocalPosition(working_[b].pos);
        if (working_[b].hasRot) bone->setLocalRotation(working_[b].rot);
    }
}

void AnimationController::fireEvents() {
    if (pending_.empty()) return;
    // A receiver may replace the graph or destroy things; keep what the events point into alive.
    const std::shared_ptr<const AnimationGraph> keep = graph_;
    // The queue is moved out before any call, so a receiver that reaches back into this controller
    // cannot change the list being walked.
    const std::vector<PendingEvent> events = std::move(pending_);
    pending_.clear();
    for (const PendingEvent& e : events) {
        // Checked before each event, since the previous receiver may have destroyed this
        // component; the remaining events are then dropped.
        if (isDestroyed()) return;
        if (object().invokeOperation(*e.function, *e.text)) continue;
        // An operation without a receiver is reported once per name for this controller, not on
        // every pass of a looping clip.
        if (std::find(warnedOperations_.begin(), warnedOperations_.end(), *e.function) !=
            warnedOperations_.end())
            continue;
        warnedOperations_.push_back(*e.function);
        Log::warning("animation event \"" + *e.function + "\" on \"" + object().name() +
                     "\" has no receiver");
    }
}

} // namespace engine
