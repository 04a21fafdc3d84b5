// The bike's animation driver: the eased "Turn", the copied pose values, the state codes and the
// four animation-event hooks.
#include <gtest/gtest.h>

#include "game/GAME/Scripts/RealWheel.h"
#include "support/RiderRig.h"

using game::SecondTrickCommand;

// The animator's own "Turn" holds the eased value, while the bike's Turn field is just the target,
// so each case sets both before stepping.
TEST(Bike, TurnEasesAtThreePerSecondAndTheOtherValuesAreCopied) {
    rig::RiderRig r;
    r.frames(1);
    game::Bike& b = *r.bike;
    struct Case {
        float current, target, dt, expected;
    };
    // At 3 per second a 0.1 s frame moves 0.3: 0.2 becomes 0.5, 0.9 stops at the target 1 instead
    // of reaching 1.2, and a zero-length frame leaves -1 alone.
    for (const Case& k : {Case{0.2f, 1, 0.1f, 0.5f}, Case{0.9f, 1, 0.1f, 1.0f}, Case{-1, 1, 0.0f, -1.0f}}) {
        r.bikeAnim->setFloat("Turn", k.current);
        b.Turn = k.target;
        b.RiderDown = 0.4f;
        b.AirSpin = -0.3f;
        b.BikeJump = 0.7f;
        b.OscillationSpeed = 2.0f;
        // The frame time is set by hand and onFrame called directly, so the step is exactly the
        // case's dt.
        r.engine.time().deltaTime_ = k.dt;
        b.onFrame();
        EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("Turn"), k.expected);
        EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("RiderDown"), 0.4f);
        EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("AirSpin"), -0.3f);
        EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("BikeJump"), 0.7f);
        EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("OscillationSpeed"), 2.0f);
    }
}

TEST(Bike, ChangeStateIgnoresItsSecondArgument) {
    rig::RiderRig r;
    r.frames(1);
    r.bike->ChangeState(5, 7);
    EXPECT_EQ(r.state(), 5);
}

TEST(Bike, AnimationEventsReachTheHooksByName) {
    rig::RiderRig r;
    r.frames(1);
    game::Bike& b = *r.bike;
    engine::SceneObject& bikeObject = b.object();

    // State 6 is set first to show whether EndTrick changes it: with a trick pending it stays 6,
    // with None it becomes 3. The logged text is the pending trick's name, not the string passed
    // in.
    b.nextTrickCommand = SecondTrickCommand::BarSpin;
    b.ChangeState(6);
    engine::Log::clear();
    EXPECT_TRUE(bikeObject.invokeOperation("EndTrick", "whatever"));
    ASSERT_EQ(engine::Log::lines().size(), 1u);
    EXPECT_EQ(engine::Log::lines()[0], "BarSpin");
    EXPECT_EQ(r.state(), 6);

    b.nextTrickCommand = SecondTrickCommand::None;
    engine::Log::clear();
    bikeObject.invokeOperation("EndTrick", "");
    EXPECT_EQ(engine::Log::lines().at(0), "None");
    EXPECT_EQ(r.state(), 3);

    // Repeating a name raises the count of its group, while a different name opens a new group.
    // The points checked below are the sum over all three calls.
    bikeObject.invokeOperation("AddTrick", "A");
    bikeObject.invokeOperation("AddTrick", "A");
    bikeObject.invokeOperation("AddTrick", "");
    const game::AirTrickSession& s = r.output->airRotationSession;
    ASSERT_EQ(s.specialTrickGroups.size(), 2u);
    EXPECT_EQ(s.specialTrickGroups[0].name, "A");
    EXPECT_EQ(s.specialTrickGroups[0].count, 2);
    EXPECT_EQ(s.specialTrickGroups[1].name, "");
    EXPECT_EQ(s.specialTrickPoints, 13);

    // Starts from a nonzero value so that the reset to 0 by the hook can be seen.
    b.OscillationSpeed = 1.0f;
    bikeObject.invokeOperation("SwitchToAir", "");
    EXPECT_FLOAT_EQ(b.OscillationSpeed, 0.0f);
    EXPECT_TRUE(bikeObject.invokeOperation("StartTrick", ""));
}

TEST(RealWheel, DrawsItsFanAndCastsNothing) {
    rig::RiderRig r;
    r.frames(1);
    engine::SceneObject& wheelObject = r.engine.createObject("Wheel");
    auto& wheel = wheelObject.addComponent<game::RealWheel>();
    wheel.length = 2.0f;
    struct Case {
        float rayCount;
        std::size_t lines;
    };
    // A fractional ray count rounds up to whole lines, so 4.5 draws 5, and zero or a negative
    // count draws none.
    for (const Case k : {Case{4.5f, 5}, Case{0.0f, 0}, Case{-3.0f, 0}, Case{3.0f, 3}}) {
        // Debug lines accumulate across calls, so they are cleared to count one call's lines.
        engine::Log::debugLines().clear();
        wheel.rayCount = k.rayCount;
        EXPECT_FALSE(wheel.WheelGroundDetectorRadial());
        ASSERT_EQ(engine::Log::debugLines().size(), k.lines) << k.rayCount;
    }
    engine::Log::debugLines().clear();
    wheel.rayCount = 4.5f;
    wheel.WheelGroundDetectorRadial();
    const auto& lines = engine::Log::debugLines();
    const engine::Vec3 first = lines[0].to - lines[0].from;
    const engine::Vec3 second = lines[1].to - lines[1].from;
    // The spacing comes from the fractional count, 360 / 4.5 = 80 degrees; dividing by the 5 lines
    // drawn would give 72.
    EXPECT_NEAR(engine::angle(first, second), 80.0f, 1e-3f);
    EXPECT_NEAR(first.magnitude(), 2.0f, 1e-5f);
    EXPECT_EQ(lines[0].color, (engine::Color{1, 0, 1, 1}));
}
