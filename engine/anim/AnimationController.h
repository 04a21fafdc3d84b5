#pragma once
// Plays a state graph on the bones below its object: parameters drive transitions and blend
// trees; clips write bone local poses; clip events call operations on this object's components.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationGraph.h"
#include "engine/math/Quat.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class AnimationController : public Component {
    ENGINE_COMPONENT(AnimationController)

  public:
    /// The state graph, from scene data "graph": "asset:data/bike.graph.json"; taken up at creation
    /// (or on first use when set by code before the component goes live).
    AssetRef<AnimationGraph> graphAsset;

    void describe(Schema& s) override;
    void onCreate() override;

    /// Replaces the graph: parameters take their defaults, every layer enters its default state.
    void setGraph(std::shared_ptr<const AnimationGraph> graph);
    /// The graph in use (taking up `graphAsset` if needed); null when there is none.
    const AnimationGraph* graph() const;

    // Parameters. A write to a parameter the graph lacks, or of another kind, changes nothing.
    /// Sets a float parameter.
    void setFloat(const std::string& name, float value);
    /// Sets an integer parameter.
    void setInteger(const std::string& name, int32_t value);
    /// Sets a bool parameter.
    void setBool(const std::string& name, bool value);
    /// Current value of a float parameter (0 when absent).
    float getFloat(const std::string& name) const;
    /// Current value of an integer parameter (0 when absent).
    int32_t getInteger(const std::string& name) const;
    /// Current value of a bool parameter (false when absent).
    bool getBool(const std::string& name) const;
    /// Whether the graph has a parameter of that name.
    bool hasParameter(const std::string& name) const;

    // States.
    /// Switches at once to the named state (first layer that has it, or only `layer` when >= 0),
    /// from its start. False when no such state exists.
    bool play(const std::string& stateName, int layer = -1);
    /// Name of the state a layer is in (the destination while cross-fading); empty without a graph.
    std::string currentStateName(int layer = 0) const;
    /// Whether a layer is cross-fading between states.
    bool isInTransition(int layer = 0) const;
    /// Playback position of a layer's current state, in clip lengths (0..1 within a pass).
    float currentStateNormalizedTime(int layer = 0) const;

    /// Advances by `dt` scaled seconds: transitions, playback, bone poses, then events. Nothing
    /// moves and no event fires when dt is 0. The AnimationSystem calls this for enabled controllers.
    void update(float dt);
    /// Looks the bones up again (after the hierarchy below the object changed) and retakes their rest pose.
    void rebindBones();

  private:
    struct ParameterValue {
        float f = 0.0f;
        int32_t i = 0;
        bool b = false;
    };
    // One entry of a layer's cross-fade stack.
    struct PlayingState {
        int state = 0;
        float phase = 0.0f; // clip lengths; wrapped into 0..1 when looping, held below 2 otherwise
        float weight = 1.0f;
        float fadeFrom = 1.0f;  // weight when the current cross-fade began
        bool passEnded = false; // fading out and past the end of its pass: no more events
    };
    struct LayerRuntime {
        std::vector<PlayingState> playing; // oldest first; the last is the current state
        float fadeElapsed = 0.0f;          // s
        float fadeDuration = 0.0f;         // s; 0 when not fading
    };
    struct BoneBinding {
        Ref<SceneObject> object;
        Vec3 restPosition{};
        Quat restRotation{};
    };
    struct PendingEvent {
        const std::string* function;
        const std::string* text;
    };

    void ensureGraph() const;
    void resetRuntime();
    int parameterIndex(const std::string& name, ParameterType type) const;
    bool conditionsHold(const AnimationTransition& t) const;
    void checkTransitions(int layer);
    void startTransition(int layer, int state, float duration);
    void advanceLayer(int layer, float dt);
    void advanceState(const AnimationState& s, PlayingState& p, float dt, bool fadingOut);
    void collectEvents(const AnimationClip& clip, float p0, float p1, bool loop);
    void blendWeights(const AnimationState& s, std::vector<float>& out) const;
    float stateLength(const AnimationState& s);
    void computeLayerChannels();
    void writePose();
    void fireEvents();

    mutable std::shared_ptr<const AnimationGraph> graph_;
    std::vector<ParameterValue> values_;
    std::vector<LayerRuntime> layers_;
    std::vector<BoneBinding> bones_;
    static constexpr uint8_t kPositionChannel = 1;
    static constexpr uint8_t kRotationChannel = 2;
    std::vector<std::vector<uint8_t>> layerChannels_; // per layer, per bone: the channels it animates
    bool bound_ = false;
    std::vector<PendingEvent> pending_;
    std::vector<std::string> warnedOperations_;
    // Scratch space of writePose, kept to avoid allocating every frame.
    struct BoneAccum {
        Vec3 pos{};
        float posWeight = 0.0f;
        Quat rot{};
        float rotWeight = 0.0f;
    };
    std::vector<BoneAccum> accum_;
    std::vector<float> childWeights_;
    struct WorkingPose {
        Vec3 pos{};
        Quat rot{};
        bool hasPos = false;
        bool hasRot = false;
    };
    std::vector<WorkingPose> working_;
};

} // namespace engine
