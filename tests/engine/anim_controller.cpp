// Animation controller: parameters, transitions, cross-fades, blend trees, events and time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationLoader.h"
#include "engine/app/Engine.h"
#include "engine/scene/SceneObject.h"

using engine::AnimationController;

namespace {

// Idle holds Pivot at x 0, Trick at x 1, Hold at x 2; Lean blends x -1..1 and yaw -90..90 on "Turn".
constexpr const char* kGraph = R"({
  "parameters": [
    {"name": "State", "type": "int"},
    {"name": "Turn", "type": "float", "default": 0.25},
    {"name": "Grounded", "type": "bool", "default": true},
    {"name": "Rate", "type": "float", "default": 1}
  ],
  "layers": [{
    "name": "Base",
    "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": {"length": 1, "curves": [{"bone": "Pivot", "position": [[0, 0, 0, 0]]}]}},
      {"name": "Trick", "speedParameter": "Rate",
       "clip": {"length": 0.5, "curves": [{"bone": "Pivot", "position": [[0, 1, 0, 0]]}],
                "events": [{"time": 0.25, "function": "AddTrick", "text": "TAIL WHIP"},
                           {"time": 0, "function": "StartTrick"}]}},
      {"name": "Hold", "loop": false,
       "clip": {"length": 0.4, "curves": [{"bone": "Pivot", "position": [[0, 2, 0, 0], [0.4, 2, 1, 0]]}],
                "events": [{"time": 0.4, "function": "AddTrick", "text": "TABLE TOP"}]}},
      {"name": "Lean", "blend": {"parameter": "Turn", "children": [
        {"threshold": -1, "clip": {"length": 1, "curves": [{"bone": "Pivot", "position": [[0, -1, 0, 0]], "rotation": [[0, 0, -90, 0]]}]}},
        {"threshold": 1, "clip": {"length": 1, "curves": [{"bone": "Pivot", "position": [[0, 1, 0, 0]], "rotation": [[0, 0, 90, 0]]}]}}
      ]}},
      {"name": "Fall"}
    ],
    "transitions": [
      {"from": "Idle", "to": "Fall", "conditions": [{"parameter": "Grounded", "mode": "false"}]},
      {"from": "Idle", "to": "Lean", "conditions": [{"parameter": "Turn", "mode": "greater", "value": 0.9}]},
      {"from": "Lean", "to": "Fall", "conditions": [{"parameter": "Turn", "mode": "less", "value": -5}]},
      {"from": "Trick", "to": "Idle", "conditions": [{"parameter": "State", "mode": "notEquals", "value": 4}]},
      {"from": "any", "to": "Trick", "duration": 0.1, "conditions": [{"parameter": "State", "mode": "equals", "value": 4}]},
      {"from": "any", "to": "Hold", "conditions": [{"parameter": "State", "mode": "equals", "value": 5}]},
      {"from": "any", "to": "Lean", "duration": 0.1, "conditions": [
        {"parameter": "State", "mode": "greater", "value": 9}, {"parameter": "State", "mode": "less", "value": 20}]},
      {"from": "any", "to": "Fall", "conditions": [{"parameter": "State", "mode": "less", "value": 0}]}
    ]
  }]
})";

// Records every animation event that reaches the object.
class EventLog : public engine::Component {
    ENGINE_COMPONENT(EventLog)

  public:
    // Function name and event text in arrival order; the text is empty for an event that carries
    // none.
    std::vector<std::pair<std::string, std::string>> calls;
    EventLog() {
        for (const char* name : {"StartTrick", "AddTrick", "EndTrick"})
            registerOperation(
                name, [this, n = std::string(name)](const std::string& arg) { calls.emplace_back(n, arg); });
    }
    // Counts by function name alone, whatever the text.
    int count(const std::string& name) const {
        int n = 0;
        for (auto& c : calls)
            n += c.first == name;
        return n;
    }
};

// The engine comes first because the members below are built from it in declaration order. Pivot
// is the one bone the clips of kGraph move.
struct AnimFixture : ::testing::Test {
    engine::Engine engine;
    engine::SceneObject& bike = engine.createObject("Bike");
    engine::SceneObject& pivot = engine.createObject("Pivot", &bike);
    EventLog& log = bike.addComponent<EventLog>();
    AnimationController& anim = bike.addComponent<AnimationController>();

    AnimFixture() { anim.setGraph(engine::parseAnimationGraph(kGraph, "test.graph.json", ".")); }
    // Advances by equal unscaled steps; the engine's time scale applies on top of dt.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            engine.advanceFrame(dt);
    }
    // Tells which state poses the bone: 0 for Idle, 1 for Trick, 2 for Hold, and values between
    // them during a fade.
    float x() const { return pivot.localPosition().x; }
};

} // namespace

TEST_F(AnimFixture, ParametersReadBackAndIgnoreUnknownNamesAndKinds) {
    EXPECT_FLOAT_EQ(anim.getFloat("Turn"), 0.25f); // graph default
    EXPECT_TRUE(anim.getBool("Grounded"));
    anim.setFloat("Turn", -0.5f);
    anim.setInteger("State", 7);
    anim.setBool("Grounded", false);
    EXPECT_FLOAT_EQ(anim.getFloat("Turn"), -0.5f);
    EXPECT_EQ(anim.getInteger("State"), 7);
    EXPECT_FALSE(anim.getBool("Grounded"));

    // A parameter the graph lacks, or one of another kind, is left as it was.
    anim.setFloat("WheelsSpeed", 3.0f);
    // "State" is an int and "Turn" a float, so both of these calls name a parameter of the wrong
    // kind and must change nothing.
    anim.setFloat("State", 2.0f);
    anim.setInteger("Turn", 1);
    EXPECT_FALSE(anim.hasParameter("WheelsSpeed"));
    // Reading an unknown float gives 0, even after an attempt to set it.
    EXPECT_FLOAT_EQ(anim.getFloat("WheelsSpeed"), 0.0f);
    EXPECT_EQ(anim.getInteger("State"), 7);
    EXPECT_FLOAT_EQ(anim.getFloat("Turn"), -0.5f);
}

TEST_F(AnimFixture, TransitionsFireOnTheirConditions) {
    struct Case {
        const char* what;
        std::function<void(AnimationController&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"State 0 stays in Idle", [](auto& a) { a.setInteger("State", 0); }, "Idle"},
        {"State 4 (equals)", [](auto& a) { a.setInteger("State", 4); }, "Trick"},
        {"State 5 (equals, instant)", [](auto& a) { a.setInteger("State", 5); }, "Hold"},
        {"State 12 (greater 9 and less 20)", [](auto& a) { a.setInteger("State", 12); }, "Lean"},
        {"State 25 (only one condition holds)", [](auto& a) { a.setInteger("State", 25); }, "Idle"},
        {"State -3 (less)", [](auto& a) { a.setInteger("State", -3); }, "Fall"},
        {"bool false, from Idle", [](auto& a) { a.setBool("Grounded", false); }, "Fall"},
        {"float greater, from Idle", [](auto& a) { a.setFloat("Turn", 0.95f); }, "Lean"},
        {"float less, from Lean",
         [](auto& a) {
             // The "less than -5" condition belongs to Lean only, so the case has to start there;
             // from Idle the same value would match no transition.
             a.play("Lean");
             a.setFloat("Turn", -6.0f);
         },
         "Fall"},
        {"bool false, not from Trick",
         [](auto& a) {
             a.play("Trick");
             // Trick leaves for Idle whenever "State" is not 4, so it is held at 4 to leave
             // "Grounded" as the only thing that could end it.
             a.setInteger("State", 4);
             a.setBool("Grounded", false);
         },
         "Trick"},
        {"notEquals, from Trick",
         [](auto& a) {
             a.play("Trick");
             // 7 differs from 4 and matches none of the any-state conditions, so only Trick's own
             // way back to Idle can fire.
             a.setInteger("State", 7);
         },
         "Idle"},
    };
    for (const Case& c : cases) {
        // Setting the graph anew puts the controller back in Idle with default parameters, so no
        // case inherits the state or values of the one before.
        anim.setGraph(engine::parseAnimationGraph(kGraph, "test.graph.json", "."));
        c.set(anim);
        // 0.2 s in total outlasts the longest fade of 0.1 s, so each case has to be settled when
        // it is checked.
        frames(2, 0.1f);
        EXPECT_EQ(anim.currentStateName(), c.expected) << c.what;
        EXPECT_FALSE(anim.isInTransition()) << c.what;
    }
}

TEST_F(AnimFixture, IntegerStateChangesSwitchStatesWithoutReentry) {
    anim.setInteger("State", 4);
    // Past the 0.1 s fade and 0.4 of the way through the 0.5 s clip.
    frames(1, 0.2f);
    ASSERT_EQ(anim.currentStateName(), "Trick");
    const float t = anim.currentStateNormalizedTime();
    frames(1, 0.1f); // still 4: the any-state transition must not restart Trick
    // 0.1 s is 0.2 of the 0.5 s clip, so the time moves from 0.4 to 0.6; a restart would have set
    // it back.
    EXPECT_NEAR(anim.currentStateNormalizedTime(), t + 0.2f, 1e-5f);
    anim.setInteger("State", 5);
    frames(1, 0.05f);
    EXPECT_EQ(anim.currentStateName(), "Hold");
    anim.setInteger("State", 4);
    // Half of the 0.1 s fade into Trick: the new state is already the current one while the old
    // one still fades. Hold, above, has no fade and is entered at once.
    frames(1, 0.05f);
    EXPECT_EQ(anim.currentStateName(), "Trick");
    EXPECT_TRUE(anim.isInTransition());
}

TEST_F(AnimFixture, CrossFadeBlendsPosesOverItsDuration) {
    anim.setInteger("State", 4); // Idle (x 0) -> Trick (x 1) over 0.1 s
    frames(1, 0.05f);
    EXPECT_TRUE(anim.isInTransition());
    // Halfway through the fade both states weigh 0.5: 0.5 * 0 + 0.5 * 1.
    EXPECT_NEAR(x(), 0.5f, 1e-5f);
    // Interrupted by Lean (x 0.25 at Turn 0.25): Idle and Trick fade out together from where they are.
    anim.setInteger("State", 12);
    frames(1, 0.05f);
    // The mix reached so far, x 0.5, now fades as one pose against Lean: 0.25 + 0.125 = 0.375.
    EXPECT_NEAR(x(), 0.5f * 0.5f + 0.5f * 0.25f, 1e-5f);
    // Completes the 0.1 s fade into Lean, so nothing of the interrupted fade may remain.
    frames(1, 0.05f);
    EXPECT_FALSE(anim.isInTransition());
    EXPECT_EQ(anim.currentStateName(), "Lean");
    EXPECT_NEAR(x(), 0.25f, 1e-5f);
}

TEST_F(AnimFixture, BlendTreeWeighsChildrenByTheFloatParameter) {
    const struct {
        float turn, x, yawDeg;
    } cases[] = {{-2.0f, -1.0f, -90.0f},
                 {-1.0f, -1.0f, -90.0f},
                 {0.0f, 0.0f, 0.0f},
                 {0.5f, 0.5f, 45.0f},
                 {3.0f, 1.0f, 90.0f}};
    // Playing it once is enough: the lowest "Turn" below is -2, above the -5 that would send Lean
    // to Fall.
    anim.play("Lean");
    for (const auto& c : cases) {
        // The weights follow the distance between the thresholds. At 0.5 they are 0.25 and 0.75,
        // giving x = -0.25 + 0.75 = 0.5 and a yaw of -22.5 + 67.5 = 45 deg. Beyond the thresholds,
        // at -2 and 3, the nearest child counts fully.
        anim.setFloat("Turn", c.turn);
        frames(1, 0.02f);
        EXPECT_NEAR(x(), c.x, 1e-5f) << c.turn;
        EXPECT_NEAR(engine::angleBetween(pivot.localRotation(), engine::Quat::euler(0, c.yawDeg, 0)), 0.0f,
                    0.05f)
            << c.turn;
    }
}

TEST_F(AnimFixture, EventsFireOncePerPassWithTheirTextAtAnyFrameTime) {
    // Trick is 0.5 s long: StartTrick at 0 and AddTrick("TAIL WHIP") at 0.25 of every pass.
    const struct {
        float dt;
        int frames;
        int starts, adds;
    } cases[] = {
        {1.0f / 60.0f, 110, 4, 4}, // 1.833 s
        {0.07f, 26, 4, 4},         // 1.82 s
        {0.125f, 15, 4, 4},        // 1.875 s, frames land exactly on event times
        {0.3f, 6, 4, 4},           // 1.8 s, more than half a pass per frame
        {0.3f, 1, 1, 1},           // entering the state fires its time-0 event
        {0.1f, 2, 1, 0},
    };
    for (const auto& c : cases) {
        // Trick is still playing from the previous case; playing it again starts it from time 0,
        // which the counts depend on.
        anim.play("Trick");
        // Without a 4 here Trick would leave for Idle on the next frame.
        anim.setInteger("State", 4);
        // Cleared after the play call, yet one StartTrick is still expected: the time-0 event
        // fires in the first frame, not inside the call.
        log.calls.clear();
        frames(c.frames, c.dt);
        EXPECT_EQ(log.count("StartTrick"), c.starts) << c.dt << " x " << c.frames;
        EXPECT_EQ(log.count("AddTrick"), c.adds) << c.dt << " x " << c.frames;
        // The later event is listed first in the graph, so checking the text of each call also
        // shows that texts stay with their own events.
        for (auto& call : log.calls)
            if (call.first == "AddTrick")
                EXPECT_EQ(call.second, "TAIL WHIP");
            else
                EXPECT_EQ(call.second, "");
    }
}

TEST_F(AnimFixture, NonLoopingClipHoldsItsLastPoseAndFiresItsEndEventOnce) {
    anim.setInteger("State", 5);
    // 2 s is five times the clip's 0.4 s, so a looping clip would fire the event again and again.
    frames(20, 0.1f);
    EXPECT_EQ(log.count("AddTrick"), 1);
    EXPECT_EQ(log.calls.back().second, "TABLE TOP");
    // y is keyed from 0 to 1 over the clip, so 1 is the pose at its very end.
    EXPECT_NEAR(pivot.localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimFixture, ScaledTimeDrivesPlaybackAndTimeScaleZeroFreezesIt) {
    const struct {
        float timeScale, rate;
        int adds;
    } cases[] = {{1.0f, 1.0f, 2}, {0.5f, 1.0f, 1}, {0.0f, 1.0f, 0}, {1.0f, 2.0f, 4}, {1.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        anim.play("Trick");
        anim.setInteger("State", 4);
        // "Rate" is Trick's speed parameter and multiplies with the time scale. Half time at rate
        // 1 plays 0.5 s and passes one AddTrick; full time at rate 2 plays 2 s and passes four.
        anim.setFloat("Rate", c.rate);
        // Set in every case, since the engine keeps the scale left by the one before.
        engine.time().setTimeScale(c.timeScale);
        log.calls.clear();
        frames(20, 0.05f); // 1 s unscaled
        EXPECT_EQ(log.count("AddTrick"), c.adds) << c.timeScale << " " << c.rate;
    }
}

TEST_F(AnimFixture, PausedControllerNeitherMovesNorChangesState) {
    anim.setInteger("State", 4);
    // Stops inside the 0.1 s fade, so a frozen controller must hold a mixed pose as well as a
    // state.
    frames(1, 0.05f); // halfway into Trick
    engine.time().setTimeScale(0.0f);
    // Changed while time stands still: the new value is kept but not acted on until time moves
    // again.
    anim.setInteger("State", 5);
    log.calls.clear();
    frames(30, 0.05f);
    EXPECT_EQ(anim.currentStateName(), "Trick");
    EXPECT_NEAR(x(), 0.5f, 1e-6f);
    EXPECT_TRUE(log.calls.empty());
    engine.time().setTimeScale(1.0f);
    // The first frame with time in it takes the pending transition to Hold.
    frames(1, 0.05f);
    EXPECT_EQ(anim.currentStateName(), "Hold");
}

TEST_F(AnimFixture, DisabledControllerIsFrozenUntilEnabledAgain) {
    anim.play("Trick");
    anim.setInteger("State", 4);
    frames(1, 0.1f);
    const float t = anim.currentStateNormalizedTime();
    anim.setEnabled(false);
    log.calls.clear();
    // A position no clip holds, so any bone write by the disabled controller would show.
    pivot.setLocalPosition({9, 9, 9});
    frames(20, 0.1f);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FLOAT_EQ(anim.currentStateNormalizedTime(), t);
    EXPECT_EQ(pivot.localPosition(), engine::Vec3(9, 9, 9));
    anim.setEnabled(true);
    frames(1, 0.1f);
    // Only this frame's 0.1 s is added, 0.2 of the clip; the time spent disabled is not caught up.
    EXPECT_NEAR(anim.currentStateNormalizedTime(), t + 0.2f, 1e-5f);
    // Once enabled, the controller takes the bone back from the position set by hand.
    EXPECT_NEAR(x(), 1.0f, 1e-6f);
}

TEST_F(AnimFixture, PlayByNameSwitchesAtOnceAndEmptyStatesWriteNoBones) {
    // An unknown name is refused and leaves the current state as it was.
    EXPECT_FALSE(anim.play("NoSuchState"));
    EXPECT_EQ(anim.currentStateName(), "Idle");
    ASSERT_TRUE(anim.play("Hold"));
    EXPECT_EQ(anim.currentStateName(), "Hold");
    // Playing by name skips cross-fading, so Hold's pose counts fully from the next frame.
    EXPECT_FALSE(anim.isInTransition());
    frames(1, 0.02f);
    EXPECT_NEAR(x(), 2.0f, 1e-6f);

    // "Fall" has no clip: whatever else poses the bone (a ragdoll) keeps it.
    anim.setInteger("State", -1);
    frames(1, 0.02f);
    EXPECT_EQ(anim.currentStateName(), "Fall");
    // Written only after Fall is current, so the ten frames that follow test that state alone.
    pivot.setLocalPosition({5, 5, 5});
    frames(10, 0.02f);
    EXPECT_EQ(pivot.localPosition(), engine::Vec3(5, 5, 5));
}

TEST_F(AnimFixture, EventsReachEveryComponentOfTheObjectThatHasTheOperation) {
    // Added after the controller, so events also have to reach components that came later.
    EventLog& second = bike.addComponent<EventLog>();
    anim.play("Trick");
    anim.setInteger("State", 4);
    // One frame of 0.3 s passes the event at 0.25 s once and ends before the next pass.
    frames(1, 0.3f);
    EXPECT_EQ(log.count("AddTrick"), 1);
    EXPECT_EQ(second.count("AddTrick"), 1);
}

TEST(AnimationLayers, LayersOverrideOrAddAndUnanimatedBonesReturnToRest) {
    // Base turns Frame in one state and moves only Seat in the other, Lean adds an offset to
    // Frame, and Wheels works on Wheel alone at half weight, so each check below isolates one
    // layer rule.
    constexpr const char* kLayered = R"({
      "parameters": [{"name": "Turn", "type": "float"}],
      "layers": [
        {"name": "Base", "states": [
          {"name": "Whip", "clip": {"length": 1, "curves": [{"bone": "Frame", "rotation": [[0, 0, 90, 0]]}]}},
          {"name": "Other", "clip": {"length": 1, "curves": [{"bone": "Seat", "position": [[0, 0, 1, 0]]}]}}]},
        {"name": "Lean", "blending": "additive", "states": [
          {"name": "Lean", "blend": {"parameter": "Turn", "children": [
            {"threshold": -1, "clip": {"length": 1, "curves": [{"bone": "Frame", "position": [[0, -1, 2, 0]]}]}},
            {"threshold": 1, "clip": {"length": 1, "curves": [{"bone": "Frame", "position": [[0, 1, 2, 0]]}]}}]}}]},
        {"name": "Wheels", "weight": 0.5, "states": [
          {"name": "Spin", "clip": {"length": 1, "curves": [{"bone": "Wheel", "rotation": [[0, 0, 90, 0]]}]}}]}
      ]})";
    engine::Engine engine;
    auto& bike = engine.createObject("Bike");
    auto& frame = engine.createObject("Frame", &bike);
    auto& wheel = engine.createObject("Wheel", &bike);
    engine.createObject("Seat", &bike);
    frame.setLocalPosition({0, 2, 0}); // rest pose: the additive layer's clips are keyed around it
    auto& anim = bike.addComponent<AnimationController>();
    anim.setGraph(engine::parseAnimationGraph(kLayered, "layered.graph.json", "."));

    anim.setFloat("Turn", 0.5f);
    engine.advanceFrame(0.02f);
    // The additive layer has no rotation curve, so Base's yaw comes through whole.
    EXPECT_NEAR(engine::angleBetween(frame.localRotation(), engine::Quat::euler(0, 90, 0)), 0.0f, 0.05f);
    // At 0.5 the two children mix to x 0.5 and y 2. Only the difference from the rest pose is
    // added, so y stays 2 and does not become 4.
    EXPECT_EQ(frame.localPosition(), engine::Vec3(0.5f, 2, 0));
    // Half weight takes Wheel halfway from its rest rotation to the keyed 90 deg.
    EXPECT_NEAR(engine::angleBetween(wheel.localRotation(), engine::Quat::euler(0, 45, 0)), 0.0f, 0.05f);

    // A state of the layer that leaves Frame alone puts it back at rest (a landing cuts a tail whip).
    anim.play("Other");
    engine.advanceFrame(0.02f);
    EXPECT_NEAR(engine::angleBetween(frame.localRotation(), engine::Quat::identity()), 0.0f, 0.05f);
}
