#pragma once
// The state-graph asset of an AnimationController: parameters, layers of states (a clip, a 1D
// blend tree or nothing) and transitions on parameter conditions. Loaded from *.graph.json.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class ParameterType { Float, Int, Bool };

/// A named parameter and its value at load.
struct ParameterDef {
    std::string name; ///< Name used by setFloat/setInteger/setBool and conditions.
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0.0f; ///< Start value of a float parameter.
    int32_t defaultInt = 0;    ///< Start value of an integer parameter.
    bool defaultBool = false;  ///< Start value of a bool parameter.
};

enum class ConditionMode { Equals, NotEquals, Greater, Less, True, False };

/// One test on a parameter; a transition fires when all of its conditions hold.
struct TransitionCondition {
    int parameter = -1; ///< Index into AnimationGraph::parameters.
    ConditionMode mode = ConditionMode::Equals;
    float floatValue = 0.0f; ///< Threshold of a float condition.
    int32_t intValue = 0;    ///< Operand of an integer condition.
};

/// One child of a 1D blend tree.
struct BlendChild {
    float threshold = 0.0f;                    ///< Parameter value at which this child has full weight.
    std::shared_ptr<const AnimationClip> clip; ///< Never null.
};

/// A state: plays one clip, blends clips along a float parameter, or (neither) writes no bones.
struct AnimationState {
    std::string name;                          ///< Unique in its layer; `play` takes it.
    std::shared_ptr<const AnimationClip> clip; ///< The single clip, or null.
    int blendParameter = -1;                   ///< Float parameter of the blend tree, or -1.
    std::vector<BlendChild> blendChildren;     ///< Sorted by threshold; empty without a blend tree.
    float speed = 1.0f;                        ///< Playback rate (1 = clip time runs with scaled time).
    int speedParameter = -1;                   ///< Float parameter multiplying `speed`, or -1.
    bool loop = true;                          ///< Wraps at the end; otherwise holds the last pose.

    /// A state without clips: entering it stops this layer writing bones.
    bool isEmpty() const { return !clip && blendChildren.empty(); }
};

/// A change of state when every condition holds.
struct AnimationTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;                        ///< Source state index, or kAnyState.
    int to = 0;                                  ///< Destination state index.
    float duration = 0.0f;                       ///< Cross-fade length (s); 0 switches at once.
    bool canTransitionToSelf = false;            ///< An any-state transition may restart its own target.
    std::vector<TransitionCondition> conditions; ///< All must hold; never empty.
};

/// A layer: its own state machine over the bones its clips animate. Each frame it writes all of
/// those bones (rest pose where the playing clips leave one alone). A later layer either replaces
/// the result of the earlier ones (override) or adds its offset from the rest pose (additive), by
/// `weight`.
struct AnimationLayer {
    std::string name;      ///< For messages and `play`.
    float weight = 1.0f;   ///< 0..1; the first layer always counts fully.
    bool additive = false; ///< Adds (pose - rest) instead of replacing the pose.
    int defaultState = 0;  ///< Entered when the controller starts.
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions; ///< In file order; any-state ones are checked first.
};

/// A loaded graph. Immutable once loaded, so controllers can share it.
class AnimationGraph {
  public:
    std::string file; ///< Source path, for messages.
    std::vector<ParameterDef> parameters;
    std::vector<AnimationLayer> layers; ///< At least one.
    std::vector<std::string> bones;     ///< Every bone path a clip of the graph animates.

    /// Parameter index by name, or -1.
    int findParameter(const std::string& name) const;
    /// State index by name in a layer, or -1.
    int findState(int layer, const std::string& name) const;
    /// Layer index by name, or -1.
    int findLayer(const std::string& name) const;
};

} // namespace engine
