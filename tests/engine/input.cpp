// Input actions: bindings to controls and composites, press and release edges (also kept for the
// next physics step), script values, missing actions, and bad action-set data.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataError.h"

using namespace engine;
using nlohmann::json;

namespace {

// The tests below share this one set, so their expected numbers depend on it: the 0.2 dead zone,
// Trick's 0.1 threshold and the action names. It mixes plain control paths with the "2d", "axes"
// and "1d" composites, so changing a binding can break a case that never mentions it.
const json kSet = json::parse(R"({"actions": [
    {"name": "Move", "kind": "vector2", "bindings": [
        {"composite": "2d", "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d"},
        {"composite": "axes", "x": "<Gamepad>/leftStick/x", "y": "<Gamepad>/leftStick/y", "deadzone": 0.2},
        "<OnScreen>/Stick"]},
    {"name": "Acceleration", "kind": "value", "bindings": ["<Keyboard>/leftShift", "<Gamepad>/rightTrigger"]},
    {"name": "Jump", "kind": "button", "bindings": ["<Keyboard>/space", "<OnScreen>/JumpButton"]},
    {"name": "Trick", "kind": "value", "pressThreshold": 0.1, "bindings": ["<Gamepad>/buttonWest"]},
    {"name": "Steer", "kind": "value", "bindings": [{"composite": "1d", "negative": "<Keyboard>/leftArrow",
                                                    "positive": "<Keyboard>/rightArrow"}]}]})");

// Each test builds its own Rig, so held controls and edges do not leak between tests. Members
// initialise in declaration order, so `engine` has to stay above `input`, which is a reference
// into it.
struct Rig {
    Engine engine;
    InputSystem& input = engine.system<InputSystem>();
    std::shared_ptr<ActionSet> set = ActionSet::fromJson(kSet, "test.actions.json");
    Rig() {
        input.addActionSet(set);
        set->enableAll();
    }
    // Dereferences the result of `find` unchecked, so pass only names that kSet defines. The
    // missing-action test calls `set->find` itself for this reason.
    InputAction& action(const std::string& name) { return *set->find(name); }
};

/// Counts the physics steps in which it saw Jump's release.
class ReleaseWatcher : public Component {
    ENGINE_COMPONENT(ReleaseWatcher)
  public:
    // Must be set before the first physics step, because the step handler uses it without a null
    // check.
    InputAction* jump = nullptr;
    // Both counters run for the whole test and are not reset by a step or a frame. Each step adds
    // a bool, so an edge visible in two steps would count twice.
    int seenSinceStep = 0;
    int seenThisFrame = 0;
    void onPhysicsStep() override {
        seenSinceStep += jump->wasReleasedSinceLastPhysicsStep();
        seenThisFrame += jump->wasReleasedThisFrame();
    }
};

} // namespace

TEST(Input, BindingsCombineControlsAndCompositesThePushedFurthestWins) {
    Rig r;
    // Value and button actions are also compared as a Vec2, with the reading in x and 0 in y. In
    // the case with stick and key together, the stick's 0.3 is past the dead zone but scales to
    // (0.3 - 0.2) / 0.8 = 0.125, so the key's full -1 wins.
    const struct {
        std::vector<std::pair<const char*, float>> controls;
        const char* action;
        Vec2 value;
    } cases[] = {
        {{}, "Move", {0, 0}},
        {{{"<Keyboard>/d", 1}}, "Move", {1, 0}},
        {{{"<Keyboard>/w", 1}, {"<Keyboard>/d", 1}}, "Move", {0.70710677f, 0.70710677f}}, // normalised
        {{{"<Keyboard>/a", 1}, {"<Keyboard>/d", 1}}, "Move", {0, 0}},
        {{{"<Gamepad>/leftStick/x", 0.1f}, {"<Gamepad>/leftStick/y", 0.1f}},
         "Move",
         {0, 0}}, // in the dead zone
        {{{"<Gamepad>/leftStick/x", 1.0f}}, "Move", {1, 0}},
        {{{"<Gamepad>/leftStick/x", -0.6f}}, "Move", {-0.5f, 0}}, // (0.6 - 0.2) / 0.8
        {{{"<Gamepad>/leftStick/x", 0.3f}, {"<Keyboard>/a", 1}}, "Move", {-1, 0}},
        {{{"<OnScreen>/Stick/x", 0.25f}, {"<OnScreen>/Stick/y", -0.5f}}, "Move", {0.25f, -0.5f}},
        {{{"<Gamepad>/rightTrigger", 0.3f}}, "Acceleration", {0.3f, 0}},
        {{{"<Gamepad>/rightTrigger", 0.3f}, {"<Keyboard>/leftShift", 1}}, "Acceleration", {1, 0}},
        {{{"<Keyboard>/leftArrow", 1}}, "Steer", {-1, 0}},
        {{{"<OnScreen>/JumpButton", 1}}, "Jump", {1, 0}},
    };
    for (const auto& c : cases) {
        // The cases share one Rig, so controls from the last case must be let go first. A leftover
        // "w", for example, would turn the a-plus-d case from (0, 0) into (0, 1).
        r.input.releaseAllControls();
        for (auto& [path, v] : c.controls)
            r.input.setControl(path, v);
        r.input.update();
        EXPECT_EQ(r.action(c.action).readVec2(), c.value)
            << c.action << " with " << c.controls.size() << " controls";
    }
}

TEST(Input, PressAndReleaseEdgesBelongToTheFrameThatSawThem) {
    Rig r;
    InputAction& jump = r.action("Jump");
    InputAction& trick = r.action("Trick");
    struct Step {
        float value;
        bool pressed, pressedEdge, releasedEdge;
    };
    // The rows are consecutive frames and each edge depends on the row before, so they can't be
    // reordered. Jump sets no threshold of its own: 0.4 releases it and 0.5 presses it, which puts
    // the default above 0.4 and no higher than 0.5.
    const Step steps[] = {
        {0.0f, false, false, false}, {1.0f, true, true, false},   {1.0f, true, false, false},
        {0.4f, false, false, true},  {0.0f, false, false, false}, {0.5f, true, true, false},
    };
    for (const Step& s : steps) {
        r.input.setControl("<Keyboard>/space", s.value);
        r.input.update();
        EXPECT_EQ(jump.isPressed(), s.pressed) << s.value;
        EXPECT_EQ(jump.wasPressedThisFrame(), s.pressedEdge) << s.value;
        EXPECT_EQ(jump.wasReleasedThisFrame(), s.releasedEdge) << s.value;
    }
    // An action's own threshold.
    r.input.setControl("<Gamepad>/buttonWest", 0.11f);
    r.input.update();
    EXPECT_TRUE(trick.isPressed());
    EXPECT_FLOAT_EQ(trick.readFloat(), 0.11f);

    // Disabled actions read zero and have no edges.
    jump.disable();
    r.input.setControl("<Keyboard>/space", 1.0f);
    r.input.update();
    EXPECT_FALSE(jump.isPressed());
    EXPECT_EQ(jump.readFloat(), 0.0f);
    // The key stays at 1 throughout, yet enabling the action gives a new press edge at the next
    // update, since the disabled action counted as not pressed.
    jump.enable();
    r.input.update();
    EXPECT_TRUE(jump.wasPressedThisFrame());
}

TEST(Input, AReleaseInAFrameWithoutPhysicsStepReachesTheNextStep) {
    Rig r;
    auto& w = r.engine.createObject("W").addComponent<ReleaseWatcher>();
    w.jump = &r.action("Jump");
    // 0.012 s frames at a 0.02 s step: frames 1, 3, 5, ... have no physics step.
    r.input.setControl("<Keyboard>/space", 1.0f);
    r.engine.advanceFrame(0.012f); // no step
    r.input.setControl("<Keyboard>/space", 0.0f);
    r.engine.advanceFrame(0.004f); // released here, and still no step (0.016 s)
    EXPECT_EQ(w.seenSinceStep, 0);
    // Time adds up to 0.028 s, so one step runs and 0.008 s is left over.
    r.engine.advanceFrame(0.012f); // step: sees the release of the frame before
    EXPECT_EQ(w.seenSinceStep, 1);
    // A zero here also shows that input updates before the physics steps of a frame. Were it the
    // other way round, the step would still see the previous frame's edge.
    EXPECT_EQ(w.seenThisFrame, 0); // the literal edge is gone by then
    // 0.008 + 0.04 = 0.048 s gives two steps. The count stays at 1 because the earlier step used
    // up the release.
    r.engine.advanceFrame(0.04f);  // two steps, no new release
    EXPECT_EQ(w.seenSinceStep, 1);
}

TEST(Input, ScriptValuesOverrideBindingsUntilSetAgain) {
    Rig r;
    r.input.setScriptValue("Move", Vec2{-1, 0});
    r.input.setScriptValue("Acceleration", 1.0f);
    // This key alone would give (1, 0), the opposite of the scripted value, so the check tells
    // which source won.
    r.input.setControl("<Keyboard>/d", 1.0f);
    r.input.update();
    EXPECT_EQ(r.action("Move").readVec2(), Vec2(-1, 0));
    EXPECT_TRUE(r.action("Acceleration").isPressed());
    r.input.update();
    EXPECT_EQ(r.action("Move").readVec2(), Vec2(-1, 0)); // holds
    // A scripted 0 is still an override, unlike clearing it, and it passes through the press
    // logic: falling from 1 to 0 makes a release edge.
    r.input.setScriptValue("Acceleration", 0.0f);
    r.input.update();
    EXPECT_TRUE(r.action("Acceleration").wasReleasedThisFrame());
    // With the override gone the bindings count again, and "d" is still held from above, hence (1,
    // 0).
    r.input.clearScriptValue("Move");
    r.input.update();
    EXPECT_EQ(r.action("Move").readVec2(), Vec2(1, 0));
    // A set loaded later takes the scripted value too.
    r.input.setScriptValue("Jump", 1.0f);
    auto later = ActionSet::fromJson(kSet, "later.actions.json");
    later->enableAll();
    r.input.addActionSet(later);
    r.input.update();
    EXPECT_TRUE(later->find("Jump")->isPressed());
}

TEST(Input, AMissingActionIsNullWithAWarningAndReadsZero) {
    Rig r;
    Log::clear();
    InputAction* missing = r.set->find("Transfer");
    EXPECT_EQ(missing, nullptr);
    // An ASSERT, since reading element 0 of an empty log would be out of range.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0], "warning: action set test.actions.json has no action \"Transfer\"");
    EXPECT_EQ(readFloat(missing), 0.0f);
    EXPECT_EQ(readVec2(missing), Vec2(0, 0));
    EXPECT_FALSE(isPressed(missing));
    EXPECT_FALSE(wasReleasedThisFrame(missing));
}

TEST(Input, BadActionSetsNameThePlaceAndTheFault) {
    // `message` is a fragment searched for anywhere in the error text, so the wording around it
    // can change without breaking a case.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"actions": [{"kind": "button"}]})", "a.json: /actions/0: an action needs a \"name\""},
        {R"({"actions": [{"name": "A", "kind": "trigger"}]})",
         "a.json: /actions/0/kind: expected \"button\""},
        {R"({"actions": [{"name": "A"}, {"name": "A"}]})",
         "a.json: /actions/1/name: a second action named \"A\""},
        {R"({"actions": [{"name": "A", "bindings": ["<Keyboard>/spacebar"]}]})",
         "a.json: /actions/0/bindings/0: no keyboard key \"spacebar\""},
        {R"({"actions": [{"name": "A", "bindings": ["<Joystick>/x"]}]})",
         "/actions/0/bindings/0: unknown device"},
        {R"({"actions": [{"name": "A", "bindings": [{"composite": "2d", "up": "<Keyboard>/w"}]}]})",
         "/actions/0/bindings/0: a 2D composite needs a vector2 action"},
        {R"({"actions": [{"name": "M", "kind": "vector2", "bindings": [{"composite": "2d", "up": "<Keyboard>/w"}]}]})",
         "/actions/0/bindings/0: the binding needs \"down\""},
        {R"({"actions": [{"name": "A", "bindings": [{"path": "<Keyboard>/w", "invert": true}]}]})",
         "/actions/0/bindings/0/invert: unknown key \"invert\""},
        {R"({"actions": [{"name": "A", "pressThreshold": 0}]})",
         "/actions/0/pressThreshold: the press threshold"},
        {R"({"maps": []})", "a.json: /maps: unknown key"},
    };
    for (const auto& c : cases) {
        // Stays in place if loading throws nothing. No expected fragment occurs in it, so bad data
        // that is accepted fails the test.
        std::string message = "(no error)";
        try {
            ActionSet::fromJson(json::parse(c.text), "a.json");
        } catch (const DataError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n  gave: " << message;
    }
}

TEST(Input, TheRiderControlsAssetLoadsThroughTheAssetStore) {
    Engine e; // the game's own assets folder
    auto set = e.assets().load<ActionSet>("data/RiderControls.actions.json");
    ASSERT_NE(set, nullptr);
    for (const char* name : {"Move", "Acceleration", "Jump", "SecondTrick1", "SecondTrick2", "SecondTrick3",
                             "SecondTrick4", "Transfer"})
        EXPECT_NE(set->find(name), nullptr) << name;
    // Both loads return the same object, so enabling actions through one pointer affects whoever
    // else holds the set.
    EXPECT_EQ(e.assets().load<ActionSet>("data/RiderControls.actions.json"), set); // cached
    // Loaded sets take part in the engine's input update.
    set->enableAll();
    // No `addActionSet` call comes first: loading through the store is enough for the set to
    // receive input.
    e.system<InputSystem>().setControl("<OnScreen>/TransferButton", 1.0f);
    e.advanceFrame(0.02f);
    EXPECT_TRUE(set->find("Transfer")->isPressed());
}
