// The game's animation content: the bike graph's "State" codes, trick events and pose layers, and
// the rider graph. The hierarchy built here is the rig the clips are keyed for (local rest poses, m).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/SceneObject.h"

using engine::AnimationController;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Receives the clips' events in place of the riding code and keeps them in arrival order, so a
// test can compare a whole sequence.
class TrickLog : public engine::Component {
    ENGINE_COMPONENT(TrickLog)

  public:
    std::vector<std::string> calls; // "Function" or "Function(text)"
    TrickLog() {
        for (const char* name :
             {"SwitchToAir", "StartTrick", "EndTrick", "AddTrick", "PlayTailWhip", "PlayBarSpin"})
            registerOperation(name, [this, n = std::string(name)](const std::string& arg) {
                // An event without text is logged as its bare name, one with text as
                // "AddTrick(TAIL WHIP)".
                calls.push_back(arg.empty() ? n : n + "(" + arg + ")");
            });
    }
    // Matches the whole logged string, text included: "AddTrick" alone would not count
    // "AddTrick(TAIL WHIP)".
    int count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls)
            n += c == call;
        return n;
    }
};

// The engine is declared first because the references below it are initialised from it in
// declaration order.
struct BikeRig : ::testing::Test {
    engine::Engine engine;
    SceneObject& bike = engine.createObject("Bike");
    TrickLog& log = bike.addComponent<TrickLog>();
    AnimationController* anim = nullptr;

    // Creates the object named by the last part of the path under the object named by the rest. A
    // path without a slash hangs directly below the bike. Parents have to be created before their
    // children, since the parent is looked up here.
    SceneObject& bone(const std::string& path, Vec3 rest = {}) {
        const auto slash = path.rfind('/');
        SceneObject* parent = slash == std::string::npos ? &bike : bike.findByPath(path.substr(0, slash));
        SceneObject& o = engine.createObject(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
        o.setLocalPosition(rest);
        return o;
    }

    BikeRig() {
        // Drops earlier lines so that a later scan for warnings sees only what this rig and its
        // graph logged.
        engine::Log::clear();
        bone("BikePivot");
        bone("BikePivot/SteerPivot", {0, 0.62f, 0.38f});
        bone("BikePivot/SteerPivot/FrontWheel", {0, -0.36f, 0.12f});
        bone("BikePivot/SteerPivot/BarPivot");
        bone("BikePivot/SteerPivot/BarPivot/GripTarget_L", {-0.30f, 0.33f, 0.02f});
        bone("BikePivot/SteerPivot/BarPivot/GripTarget_R", {0.30f, 0.33f, 0.02f});
        bone("BikePivot/FramePivot", {0, 0.62f, 0.38f});
        bone("BikePivot/FramePivot/RearWheel", {0, -0.36f, -0.88f});
        bone("BikePivot/FramePivot/Cranks", {0, -0.32f, -0.40f});
        bone("BikePivot/FramePivot/Cranks/Pedal_L", {-0.12f, 0.175f, 0});
        bone("BikePivot/FramePivot/Cranks/Pedal_R", {0.12f, -0.175f, 0});
        bone("BikePivot/FramePivot/Cranks/Pedal_L/FootTarget_L");
        bone("BikePivot/FramePivot/Cranks/Pedal_R/FootTarget_R");
        bone("BikePivot/RiderRoot");
        bone("BikePivot/RiderRoot/HipsTarget", {0, 0.95f, -0.15f});
        bone("BikePivot/RiderRoot/LookTarget", {0, 1.55f, 3.0f});
        auto c = std::make_shared<AnimationController>();
        // The graph is set before the controller is attached, and the bones already exist by then,
        // so the clips' bone paths have objects to resolve to.
        c->graphAsset.set(engine.assets().load<engine::AnimationGraph>("data/bike.graph.json"));
        bike.attachComponent(c);
        anim = c.get();
    }
    void run(float seconds) {
        // Rounds to whole frames of 1/60 s, so 0.2 s is 12 frames even when the float product
        // lands slightly beside the integer.
        const int n = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < n; ++i)
            engine.advanceFrame(1.0f / 60.0f);
    }
    SceneObject& at(const char* path) { return *bike.findByPath(path); }
};

} // namespace

TEST_F(BikeRig, EveryStateCodeSelectsItsStateAndEveryBoneIsFound) {
    const std::pair<int, const char*> codes[] = {{-3, "SwitchLanding"}, {-2, "Grind"},     {0, "Coast"},
                                                 {1, "Pedal"},          {3, "AirNeutral"}, {4, "TailWhip"},
                                                 {5, "TableTop"},       {6, "BarSpin"},    {7, "NoHander"}};
    // The codes run one after another on the same controller, so each state is entered from the
    // one before it, not from a fresh start.
    for (auto [code, state] : codes) {
        anim->setInteger("State", code);
        run(0.2f);
        EXPECT_EQ(anim->currentStateName(), state) << code;
    }
    // The log covers building the rig, loading the graph and playing all the states above, so a
    // warning from any of these steps fails the test.
    for (const std::string& line : engine::Log::lines())
        EXPECT_EQ(line.find("warning"), std::string::npos) << line;
    // Nothing here sets this parameter, so the 1 is the graph's own default.
    EXPECT_EQ(anim->getFloat("OscillationSpeed"), 1.0f);
}

TEST_F(BikeRig, LoopingTricksFireTheirEventsInOrderOnEveryPass) {
    const struct {
        int code;
        float length;
        std::vector<std::string> pass;
    } tricks[] = {
        {4, 0.6f, {"StartTrick", "PlayTailWhip", "AddTrick(TAIL WHIP)", "EndTrick(TAIL WHIP)"}},
        {6, 0.5f, {"StartTrick", "PlayBarSpin", "AddTrick(BAR SPIN)", "EndTrick(BAR SPIN)"}},
        {7, 0.7f, {"StartTrick", "AddTrick(NO HANDER)", "EndTrick(NO HANDER)"}},
    };
    for (const auto& t : tricks) {
        // Going back to the neutral air state first makes each trick a new entry; the log is
        // cleared afterwards so that state's SwitchToAir is not counted.
        anim->setInteger("State", 3);
        run(0.2f);
        log.calls.clear();
        anim->setInteger("State", t.code);
        // Stopping one frame early keeps the third pass's StartTrick out of the log. For the tail
        // whip 2 * 0.6 s is 72 frames, so 71 are run, and the second EndTrick must have fired by
        // then.
        run(2.0f * t.length - 1.0f / 60.0f); // two passes, the held button repeating the trick
        std::vector<std::string> twice = t.pass;
        twice.insert(twice.end(), t.pass.begin(), t.pass.end());
        EXPECT_EQ(log.calls, twice) << t.code;
    }
}

TEST_F(BikeRig, ATrickThatEndsItselfDoesNotStartAgainWhileFadingOut) {
    // As the bike does with no second trick pending: EndTrick sets "State" 3.
    log.registerOperation("EndTrick", [this](const std::string& arg) {
        // This handler takes the place of the recorder's own, so it has to log the event itself.
        log.calls.push_back("EndTrick(" + arg + ")");
        // The parameter changes while the event is being delivered, which is when the trick could
        // wrongly begin another pass during its fade.
        anim->setInteger("State", 3);
    });
    const struct {
        int code;
        std::vector<std::string> pass;
    } tricks[] = {
        {4, {"StartTrick", "PlayTailWhip", "AddTrick(TAIL WHIP)", "EndTrick(TAIL WHIP)", "SwitchToAir"}},
        {6, {"StartTrick", "PlayBarSpin", "AddTrick(BAR SPIN)", "EndTrick(BAR SPIN)", "SwitchToAir"}},
        {7, {"StartTrick", "AddTrick(NO HANDER)", "EndTrick(NO HANDER)", "SwitchToAir"}},
    };
    for (const auto& t : tricks) {
        anim->setInteger("State", 3);
        run(0.2f);
        log.calls.clear();
        anim->setInteger("State", t.code);
        // Longer than two passes of the longest trick (2 * 0.7 s), so a restart would show up as
        // extra events. The closing SwitchToAir comes from entering the neutral air state.
        run(1.5f);
        EXPECT_EQ(log.calls, t.pass) << t.code;
        EXPECT_EQ(anim->currentStateName(), "AirNeutral");
    }
}

TEST_F(BikeRig, TableTopScoresOnceWhileHeldAndAirNeutralSwitchesToAir) {
    anim->setInteger("State", 3);
    run(0.1f);
    EXPECT_EQ(log.calls, std::vector<std::string>{"SwitchToAir"});
    log.calls.clear();
    anim->setInteger("State", 5);
    // Holding for 2 s must add neither a second AddTrick nor an EndTrick; the exact comparison
    // below rejects both.
    run(2.0f);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"StartTrick", "AddTrick(TABLE TOP)"}));
}

TEST_F(BikeRig, ALandingThatCutsATrickShortScoresNothing) {
    anim->setInteger("State", 3);
    run(0.2f);
    anim->setInteger("State", 4);
    run(0.3f);
    anim->setInteger("State", 0); // touch-down before the tail whip's AddTrick at 0.45 s
    // 0.3 s of whip plus this second runs well past 0.45 s, so a whip still firing events while
    // fading out would be caught.
    run(1.0f);
    EXPECT_EQ(log.count("AddTrick(TAIL WHIP)"), 0);
    EXPECT_EQ(anim->currentStateName(), "Coast");
    // The frame is back in line with the bike once the whip has faded out.
    EXPECT_LT(engine::angleBetween(at("BikePivot/FramePivot").localRotation(), engine::Quat::identity()),
              0.01f);
}

TEST_F(BikeRig, WheelsTurnOncePerTyreCircumferenceAndPoseFloatsMoveTheirPivots) {
    anim->setFloat("WheelsSpeed", 2.0f);
    anim->setFloat("Turn", 1.0f);
    anim->setFloat("RiderDown", 1.0f);
    run(0.2f); // 0.4 m at 2 m/s
    // One turn covers 2 * pi * 0.26, about 1.634 m, so 0.4 m turns the wheel by about 88 deg.
    const float turnDeg = 0.4f / (2.0f * engine::kPi * 0.26f) * 360.0f;
    for (const char* wheel : {"BikePivot/SteerPivot/FrontWheel", "BikePivot/FramePivot/RearWheel"})
        EXPECT_NEAR(engine::angleBetween(at(wheel).localRotation(), engine::Quat::euler(turnDeg, 0, 0)), 0.0f,
                    0.1f)
            << wheel;
    // A full "Turn" of 1 yaws the steering by 35 deg.
    EXPECT_NEAR(
        engine::angleBetween(at("BikePivot/SteerPivot").localRotation(), engine::Quat::euler(0, 35, 0)), 0.0f,
        0.05f);
    // A "RiderDown" of 1 lowers the hips by 0.25 m from their rest height of 0.95 m.
    EXPECT_NEAR(at("BikePivot/RiderRoot/HipsTarget").localPosition().y, 0.70f, 1e-4f);
}

TEST(RiderGraph, FallWritesNoBonesAndStanceCanBePlayedByName) {
    engine::Engine engine;
    SceneObject& rider = engine.createObject("Rider");
    SceneObject& hips = engine.createObject("Hips", &rider);
    SceneObject& spine = engine.createObject("Spine", &hips);
    auto c = std::make_shared<AnimationController>();
    c->graphAsset.set(engine.assets().load<engine::AnimationGraph>("data/rider.graph.json"));
    rider.attachComponent(c);
    // The default state is already current before the first frame.
    EXPECT_EQ(c->currentStateName(), "Stance");
    engine.advanceFrame(0.02f);
    // Shows that Stance does write the spine, without which the untouched spine in Fall would
    // prove nothing.
    EXPECT_GT(engine::angleBetween(spine.localRotation(), engine::Quat::identity()), 10.0f);

    c->setInteger("State", 1);
    // This frame completes the switch to Fall before the test poses the spine by hand; otherwise
    // the pose could be overwritten on the way in.
    engine.advanceFrame(0.02f);
    EXPECT_EQ(c->currentStateName(), "Fall");
    const engine::Quat ragdoll = engine::Quat::euler(40, 10, 0);
    spine.setLocalRotation(ragdoll);
    engine.advanceFrame(0.02f);
    EXPECT_TRUE(spine.localRotation().sameAs(ragdoll));

    // "State" is still 1 here and no frame follows, so this checks the direct switch alone, not
    // what the transitions do next.
    EXPECT_TRUE(c->play("Stance"));
    EXPECT_EQ(c->currentStateName(), "Stance");
}
