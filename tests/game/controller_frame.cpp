// The rider controller's frame step: second tricks, pedalling, banking, the switch-landing turn and
// the outputs, on a riding body resting on flat ground (or falling, for the air branch).
#include <gtest/gtest.h>

#include "support/RiderRig.h"

using engine::Vec2;
using engine::Vec3;
using game::Controller;
using game::ControllerTestAccess;
using game::SecondTrickCommand;
using game::TrickCommand;

namespace {

// One row holds the values of SecondTrick1 to SecondTrick4, in that order, and the single command
// they must resolve to when several are held at once.
struct PriorityCase {
    float st1, st2, st3, st4;
    SecondTrickCommand expected;
};

// The frame step as the engine runs it, after fresh scripted input was read.
void frameWithInput(rig::RiderRig& r) {
    // The input update has to come first: `r.set` only scripts a value, and without the update
    // `onFrame` would still read the previous one. Only these two calls run, so a velocity or
    // timer the test has just written is what the controller's step sees.
    r.engine.system<engine::InputSystem>().update();
    r.controller->onFrame();
}

} // namespace

TEST(ControllerFrame, SecondTrickButtonsByPriorityWithAStrictThreshold) {
    rig::RiderRig r;
    r.frames(2);
    // The order is button 2, 1, 3, 4, and strength plays no part: 0.2 on button 3 beats 0.9 on
    // button 4, and 0.11 on button 1 beats a full press of button 4. A value of exactly 0.1 counts
    // as not pressed.
    const PriorityCase cases[] = {
        {0.5f, 0.5f, 0, 0, SecondTrickCommand::TailWheep}, {0.5f, 0, 0.5f, 0, SecondTrickCommand::BarSpin},
        {0, 0, 0.2f, 0.9f, SecondTrickCommand::NoHander},  {0, 0, 0, 0.9f, SecondTrickCommand::TableTop},
        {0, 0, 0, 0.1f, SecondTrickCommand::None},         {0.1f, 0.1f, 0.1f, 0.1f, SecondTrickCommand::None},
        {0.11f, 0, 0, 1, SecondTrickCommand::BarSpin},
    };
    for (const PriorityCase& c : cases) {
        r.set("SecondTrick1", c.st1);
        r.set("SecondTrick2", c.st2);
        r.set("SecondTrick3", c.st3);
        r.set("SecondTrick4", c.st4);
        r.engine.system<engine::InputSystem>().update();
        EXPECT_EQ(r.controller->ParseSecondTrickCommand(), c.expected)
            << c.st1 << " " << c.st2 << " " << c.st3 << " " << c.st4;
    }
}

// A state code is set on just two kinds of change: from None to a trick (TailWheep 4, TableTop 5,
// BarSpin 6, NoHander 7) and from TableTop back to None (3). Releasing BarSpin or going straight
// from one trick to another leaves the state alone, though the stored command still moves on.
TEST(ControllerFrame, SecondTrickStateCodesOnPressEdgesAndTheTableTopRelease) {
    rig::RiderRig r;
    r.frames(1);
    Controller& c = *r.controller;
    struct Step {
        SecondTrickCommand prev, next;
        // Passed to `ApplySecondTrickCommand`. The true form also hands the command to the bike;
        // the false form leaves the bike's own `nextTrickCommand` as it was.
        bool fromFrameStep;
        int expectedState; // -99: unchanged
    };
    const Step steps[] = {
        {SecondTrickCommand::None, SecondTrickCommand::TableTop, true, 5},
        {SecondTrickCommand::TableTop, SecondTrickCommand::None, true, 3},
        {SecondTrickCommand::None, SecondTrickCommand::BarSpin, true, 6},
        {SecondTrickCommand::BarSpin, SecondTrickCommand::None, true, -99},
        {SecondTrickCommand::BarSpin, SecondTrickCommand::TailWheep, true, -99},
        {SecondTrickCommand::None, SecondTrickCommand::NoHander, false, 7},
        {SecondTrickCommand::None, SecondTrickCommand::TailWheep, false, 4},
        {SecondTrickCommand::TableTop, SecondTrickCommand::None, false, 3},
        {SecondTrickCommand::NoHander, SecondTrickCommand::TableTop, false, -99},
    };
    for (const Step& s : steps) {
        // The state starts at -99, a value none of the codes uses, so a row that must set nothing
        // can be told from one that sets a code.
        r.bike->ChangeState(-99);
        r.bike->nextTrickCommand = SecondTrickCommand::NoHander;
        c.secondTrickCommand = s.prev;
        ControllerTestAccess::nextTrickCommand(c) = s.next;
        engine::Log::clear();
        c.ApplySecondTrickCommand(s.fromFrameStep);
        EXPECT_EQ(r.state(), s.expectedState) << int(s.prev) << "->" << int(s.next);
        EXPECT_EQ(c.secondTrickCommand, s.next);
        EXPECT_EQ(r.bike->nextTrickCommand, s.fromFrameStep ? s.next : SecondTrickCommand::NoHander);
        // Both the form and the press edge matter: the BarSpin to TailWheep row also ends on
        // TailWheep in the frame-step form, yet must log nothing.
        const bool tailWhipFromFrame =
            s.fromFrameStep && s.prev == SecondTrickCommand::None && s.next == SecondTrickCommand::TailWheep;
        EXPECT_EQ(engine::Log::lines().empty(), !tailWhipFromFrame);
    }

    // The tail-whip debug line (only the frame-step form writes it).
    r.bike->ChangeState(3);
    c.secondTrickCommand = SecondTrickCommand::None;
    ControllerTestAccess::nextTrickCommand(c) = SecondTrickCommand::TailWheep;
    engine::Log::clear();
    c.ApplySecondTrickCommand(true);
    ASSERT_EQ(engine::Log::lines().size(), 1u);
    // The line reports state 3 although the state is 4 afterwards, so it has to be written before
    // the new code is set. The text is compared exactly, including the missing space after the
    // first word.
    EXPECT_EQ(engine::Log::lines()[0], "TailWheepcurrent state 3 next trick command TailWheep");
    EXPECT_EQ(r.state(), 4);
}

TEST(ControllerFrame, SecondTrickInTheAirOnlyWithoutAPlannedRailLanding) {
    // With no ground and a start at 50 m, the rider stays airborne for the few frames this test
    // runs, so the air branch handles each of them.
    rig::RiderRig r({0, 50, 0}, /*withGround=*/false);
    r.frames(2);
    ASSERT_FALSE(r.controller->isGrounded);
    r.set("SecondTrick2", 1.0f);
    r.frames(1);
    EXPECT_EQ(r.state(), 4);
    EXPECT_EQ(r.bike->nextTrickCommand, SecondTrickCommand::TailWheep);

    // Both buttons change before the same frame, so the command goes from TailWheep to TableTop
    // without passing through None. That is no press edge, which is why state 4 stays.
    r.set("SecondTrick2", 0.0f);
    r.set("SecondTrick4", 1.0f);
    r.frames(1);
    EXPECT_EQ(r.state(), 4) << "a change between buttons sets no code";
    EXPECT_EQ(r.controller->secondTrickCommand, SecondTrickCommand::TableTop);

    // Letting go of button 4 would normally turn TableTop into None and set code 3. With this flag
    // up the change is not applied, so both the controller and the bike keep TableTop.
    r.controller->shouldLandGrind = true;
    r.set("SecondTrick4", 0.0f);
    frameWithInput(r);
    EXPECT_EQ(r.controller->secondTrickCommand, SecondTrickCommand::TableTop)
        << "toward a planned rail landing the frame step leaves second tricks alone";
    EXPECT_EQ(r.bike->nextTrickCommand, SecondTrickCommand::TableTop);
}

TEST(ControllerFrame, PedallingStateBelowTwelveMetresPerSecond) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    struct Case {
        float accel, speed;
        int state;
    };
    // The speed bound is strict: at full acceleration 11.99 m/s gives state 1 and 12.0 gives 0.
    // Acceleration is needed too, but half is enough, even at a standstill.
    const Case cases[] = {{0, 5, 0}, {0, 11.99f, 0}, {1, 11.99f, 1}, {1, 12.0f, 0}, {0.5f, 0, 1}, {1, 14, 0}};
    for (const Case& k : cases) {
        r.set("Acceleration", k.accel);
        r.rb->setVelocity({0, 0, k.speed});
        // A pending switch landing holds back the state codes, so it is cleared before each case.
        r.controller->shouldSwitchAfterLandRamp = false;
        frameWithInput(r);
        EXPECT_EQ(r.state(), k.state) << k.accel << " at " << k.speed;
        // The oscillation ignores the 12 m/s bound: at 14 m/s and full acceleration the state is
        // 0, yet the value is 14 / 15, about 0.93.
        EXPECT_FLOAT_EQ(r.bike->OscillationSpeed, k.accel * k.speed / 15.0f);
    }
}

TEST(ControllerFrame, OutputsSpeedInMetresAndKilometresPerHour) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    r.rb->setVelocity({0, 0, 10});
    r.set("Move", Vec2{0.25f, 0});
    frameWithInput(r);
    EXPECT_FLOAT_EQ(r.output->speed, 10.0f);
    // The sound takes km/h, 10 * 3.6 = 36, while the output and the wheel animation take m/s.
    EXPECT_FLOAT_EQ(r.sound->speed, 36.0f);
    EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("WheelsSpeed"), 10.0f);
    EXPECT_FLOAT_EQ(r.controller->sideCam, 0.25f);
    EXPECT_FLOAT_EQ(r.bike->Turn, 0.25f);
    // The height is stored for the next frame, whose air branch compares against it to tell
    // whether the rider is falling.
    EXPECT_FLOAT_EQ(ControllerTestAccess::lastY(*r.controller), r.body->position().y);
    EXPECT_TRUE(r.rider->isVulnerable);
}

TEST(ControllerFrame, BankingEveryFramePastOneAndAHalfSecondsOnTheGroundOnly) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    game::AirTrickSession& s = r.output->airRotationSession;
    s.name = "LEFT SPIN";
    s.combos.push_back("LEFT SPIN");

    // Up to 1.5 s nothing is banked; the frame that passes it banks, and so does every frame after.
    c.timeOnGround = 1.5f - 0.02f;
    // Starting at 1.48 s, the first frame reaches 1.5 s, which is not yet past the bound, so A
    // waits. The second reaches 1.52 s and pays 33 points.
    s.AddSpecialTrick("A");
    frameWithInput(r);
    EXPECT_FLOAT_EQ(c.timeOnGround, 1.5f);
    EXPECT_EQ(r.output->points, 0);
    frameWithInput(r);
    EXPECT_EQ(r.output->points, 3 + 30);
    s.AddSpecialTrick("B");
    frameWithInput(r);
    EXPECT_EQ(r.output->points, 33 + 3 + 30);

    // Grinding frames count toward the time but never bank.
    c.isGrinding = true;
    // C stays pending through the grinding frame, so the total holds at 66. It is paid in the
    // paused frame further down, which brings the total to 99.
    s.AddSpecialTrick("C");
    const float beforeGrind = c.timeOnGround;
    frameWithInput(r);
    EXPECT_EQ(r.output->points, 66);
    EXPECT_FLOAT_EQ(c.timeOnGround, beforeGrind + rig::kStep);
    EXPECT_EQ(r.state(), -2);
    c.isGrinding = false;

    // Paused frames (frame time 0) still bank once due.
    r.engine.time().setTimeScale(0.0f);
    // The whole engine frame is run here because the time scale must act on the frame time. No
    // ground time is added, but the timer is already past 1.5 s, so the bank is due.
    r.engine.advanceFrame(rig::kStep);
    EXPECT_EQ(r.output->points, 66 + 3 + 30);
    r.engine.time().setTimeScale(1.0f);

    // A dead rider's frame step stops after the transfer request.
    r.rider->isAlive = false;
    // D would bring the total to 132 if the step still banked for a dead rider; it must stay at
    // 99.
    s.AddSpecialTrick("D");
    // These snapshots cover what the step must no longer write. The new stick position and the 7
    // m/s velocity differ from the old values, so a stray write would show.
    const float speedBefore = r.output->speed;
    const float lastYBefore = ControllerTestAccess::lastY(c);
    const float groundTime = c.timeOnGround;
    const float sideCamBefore = c.sideCam;
    r.set("Move", Vec2{sideCamBefore + 0.5f, 0});
    r.rb->setVelocity({0, 0, 7});
    r.set("Acceleration", 0.0f);
    r.set("SecondTrick3", 1.0f);
    frameWithInput(r);
    EXPECT_EQ(r.output->points, 99);
    EXPECT_FLOAT_EQ(c.timeOnGround, groundTime);
    EXPECT_FLOAT_EQ(r.output->speed, speedBefore);
    EXPECT_FLOAT_EQ(ControllerTestAccess::lastY(c), lastYBefore);
    EXPECT_FLOAT_EQ(c.sideCam, sideCamBefore);
    EXPECT_TRUE(c.transferRequested);
    // The parsed command, the transfer request and the wheel speed are still updated for a dead
    // rider; the parsed command is just not applied to the bike.
    EXPECT_EQ(ControllerTestAccess::nextTrickCommand(c), SecondTrickCommand::NoHander);
    EXPECT_FLOAT_EQ(r.bikeAnim->getFloat("WheelsSpeed"), 7.0f);
}

TEST(ControllerFrame, SwitchLandingTurnHeadsForItsSideAndEndsAfterOneSecond) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    // The stick points against the first target of +1, so a positive `Turn` proves that the switch
    // turn, not the stick, is driving it.
    r.set("Move", Vec2{-0.5f, 0});
    r.bike->ChangeState(-3);

    // No horizontal part: d = 0, the target is +1.
    c.shouldSwitchAfterLandRamp = true;
    ControllerTestAccess::turnNormal(c) = {0, 1, 0};
    c.timeOnGround = 0.5f;
    r.bike->Turn = 0.0f;
    frameWithInput(r);
    EXPECT_TRUE(c.shouldSwitchAfterLandRamp);
    // One frame moves the turn by 30 * 0.02 = 0.6 from 0 toward its target. `Turn` is put back to
    // 0 before the next direction so that the same step can be read with the opposite sign.
    EXPECT_FLOAT_EQ(r.bike->Turn, 30.0f * 0.02f);
    EXPECT_EQ(r.state(), -3) << "no state code during the switch turn";

    // Turning toward the left of the body's facing heads for -1.
    ControllerTestAccess::turnNormal(c) = {-1, 0, 0};
    r.bike->Turn = 0.0f;
    frameWithInput(r);
    EXPECT_FLOAT_EQ(r.bike->Turn, -0.6f);

    // Past 1 s on the ground the mode ends and the stick drives the turn in that same frame.
    c.timeOnGround = 0.99f;
    frameWithInput(r);
    EXPECT_FALSE(c.shouldSwitchAfterLandRamp);
    EXPECT_FLOAT_EQ(r.bike->Turn, -0.5f);

    // Facing the turn direction ends it at once.
    c.shouldSwitchAfterLandRamp = true;
    c.timeOnGround = 0.2f;
    // The factor 3 makes the vector longer than a unit vector, as a stored velocity can be, so
    // only its direction may decide. At about 0.22 s the time limit cannot be what ends the mode.
    ControllerTestAccess::turnNormal(c) = r.body->forward() * 3.0f;
    frameWithInput(r);
    EXPECT_FALSE(c.shouldSwitchAfterLandRamp);
}

TEST(ControllerFrame, CrouchOnTheGroundAndWhileGrinding) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    struct Case {
        const char* what;
        float groundTime; // before the frame (s)
        bool jumpCharging;
        Vec3 velocity; // m/s
        // Zero stands for flat ground. Climbing means moving against this vector: -2 * 0.5 is
        // negative and crouches, while rolling down (positive) and standing still (0) let the
        // rider stand up.
        Vec3 downhill; // groundSample
        bool grinding;
        float riderDown; // expected after one 0.02 s frame from 0.5
    };
    // `RiderDown` moves at 5 per second on the ground, so 0.5 becomes 0.6 or 0.4, and at 20 per
    // second while grinding, so it becomes 0.9. The first two rows bracket the end of the crouch
    // after a landing.
    const Case cases[] = {
        {"just landed", 0.4f, false, {0, 0, 2}, {}, false, 0.5f + 5 * 0.02f},
        {"landed a while ago", 0.44f, false, {0, 0, 2}, {}, false, 0.5f - 5 * 0.02f},
        {"charging a jump", 1.0f, true, {0, 0, 2}, {}, false, 0.5f + 5 * 0.02f},
        {"climbing", 1.0f, false, {0, 0, -2}, {0, 0, 0.5f}, false, 0.5f + 5 * 0.02f},
        {"rolling downhill", 1.0f, false, {0, 0, 2}, {0, 0, 0.5f}, false, 0.5f - 5 * 0.02f},
        {"at rest on a slope", 1.0f, false, {}, {0, 0, 0.5f}, false, 0.5f - 5 * 0.02f},
        {"grinding", 1.0f, false, {0, 0, 2}, {}, true, 0.5f + 20 * 0.02f},
    };
    for (const Case& k : cases) {
        // Every input of the crouch is set again per row, since the previous frame advanced the
        // ground time and the previous row may have left a jump charging or a grind on.
        c.timeOnGround = k.groundTime;
        c.jumpTriggered = k.jumpCharging;
        c.groundSample = k.downhill;
        c.isGrinding = k.grinding;
        c.shouldSwitchAfterLandRamp = false;
        r.rb->setVelocity(k.velocity);
        r.bike->RiderDown = 0.5f;
        frameWithInput(r);
        EXPECT_NEAR(r.bike->RiderDown, k.riderDown, 1e-6f) << k.what;
    }
}

TEST(ControllerFrame, InTheAirTheJumpPoseDecaysWhileFallingOutsideFlipsAndTheRiderStandsUp) {
    rig::RiderRig r({0, 50, 0}, /*withGround=*/false);
    r.frames(2);
    Controller& c = *r.controller;
    ASSERT_FALSE(c.isGrounded);
    struct Case {
        TrickCommand trick;
        bool falling;   // lower than at the end of the last frame
        float bikeJump; // expected after one 0.02 s frame from 1
    };
    // Falling lowers `BikeJump` at 3 per second, from 1 to 0.94 in one frame, for spins and Locked
    // as well as None. Front and Back hold it at 1, and so does a frame without falling.
    const Case cases[] = {{TrickCommand::None, true, 1 - 3 * 0.02f},
                          {TrickCommand::Left, true, 1 - 3 * 0.02f},
                          {TrickCommand::Locked, true, 1 - 3 * 0.02f},
                          {TrickCommand::Front, true, 1},
                          {TrickCommand::Back, true, 1},
                          {TrickCommand::None, false, 1}};
    for (const Case& k : cases) {
        c.trickCommand = k.trick;
        // Moving the remembered height 1 cm above or below the body fakes the fall or the rise.
        // This must be redone per row, because the frame step overwrites it.
        ControllerTestAccess::lastY(c) = r.body->position().y + (k.falling ? 0.01f : -0.01f);
        r.bike->BikeJump = 1.0f;
        r.bike->RiderDown = 0.5f;
        const float air = c.timeInAir;
        frameWithInput(r);
        EXPECT_NEAR(r.bike->BikeJump, k.bikeJump, 1e-6f) << int(k.trick) << " " << k.falling;
        // Unlike the jump pose, this holds in every row: neither flips nor rising stop the rider
        // from standing up, from 0.5 to 0.4.
        EXPECT_NEAR(r.bike->RiderDown, 0.5f - 5 * 0.02f, 1e-6f);
        EXPECT_FLOAT_EQ(c.timeInAir, air + 0.02f);
    }
}

// The request needs no ramp, jump or other preparation: the acceleration input alone decides it,
// checked here first pressed and then released.
TEST(ControllerFrame, TransferRequestedWheneverAccelerationIsNotPressed) {
    rig::RiderRig r;
    r.frames(1);
    r.set("Acceleration", 1.0f);
    r.frames(1);
    EXPECT_FALSE(r.controller->transferRequested);
    r.set("Acceleration", 0.0f);
    r.frames(1);
    EXPECT_TRUE(r.controller->transferRequested);
}
