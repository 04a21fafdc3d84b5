// Air steps: the stick-to-trick table, the latch sequence, spin torque and its floor, the measured
// yaw and pitch, the extra gravity, the landing assistance and the rail-bound turn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quat.h"
#include "support/MoveRig.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::ControllerTestAccess;
using game::TrickCommand;

namespace {

constexpr float kH = rig::kStep;

/// A floating body high in the air over flat ground (the assistance ray reaches 20 m).
struct Airborne : rig::RiderRig {
    explicit Airborne(float height = 10.0f) : rig::RiderRig({0, height, 0}) { rig::floatFree(*this); }
    game::AirTrickSession& session() { return output->airRotationSession; }
    void stick(Vec2 v) {
        set("Move", v);
        rig::poll(*this);
    }
    void freeAir() {
        rig::inStep(*this, [&] { controller->FreeAirMovements(); });
    }
};

TEST(AirTricks, StickToTrick) {
    struct Case {
        Vec2 stick;
        TrickCommand expected;
    };
    const Case cases[] = {{{0.5f, 0.5f}, TrickCommand::Right}, {{-0.5f, 0.5f}, TrickCommand::Left},
                          {{0, 0}, TrickCommand::None},        {{0, 1}, TrickCommand::Front},
                          {{0, -0.3f}, TrickCommand::Back},    {{-1, 0}, TrickCommand::Left},
                          {{0.9f, -0.2f}, TrickCommand::Right}};
    Airborne r;
    for (const Case& c : cases) {
        r.stick(c.stick);
        EXPECT_EQ(r.controller->ParseMainTrickCommand(false), c.expected) << c.stick.x << "," << c.stick.y;
    }
}

TEST(AirTricks, LatchRotateThenLockOnChange) {
    Airborne r;
    r.session().initialRotation = r.body->rotation();
    r.bike->AirSpin = 0.5f;
    r.freeAir();
    EXPECT_EQ(r.controller->trickCommand, TrickCommand::None);
    EXPECT_NEAR(r.bike->AirSpin, 0.5f - 1.0f * kH, 1e-6f) << "nothing latched: eases back at 1/s";
    r.bike->AirSpin = 0.0f;
    r.stick({-1, 0});
    r.freeAir();
    EXPECT_EQ(r.controller->trickCommand, TrickCommand::Left);
    rig::simulate(r);
    EXPECT_NEAR(r.rb->angularVelocity().y, 0.0f, 1e-6f) << "no rotation in the latching step";

    r.freeAir();
    EXPECT_EQ(r.session().name, "LEFT SPIN");
    rig::simulate(r);
    // Acceleration mode: 10000 h for one step of h.
    EXPECT_NEAR(r.rb->angularVelocity().y, -10000.0f * kH * kH, 1e-3f);
    EXPECT_LT(r.bike->AirSpin, 0.0f);

    r.bike->AirSpin = -0.5f;
    r.stick({0, 1});
    r.freeAir();
    EXPECT_EQ(r.controller->trickCommand, TrickCommand::Locked);
    EXPECT_TRUE(r.rb->angularVelocity() == Vec3::zero());
    EXPECT_FLOAT_EQ(r.bike->AirSpin, -0.5f);

    r.stick({1, 0});
    r.freeAir();
    EXPECT_EQ(r.controller->trickCommand, TrickCommand::Locked) << "one trick per airborne phase";
    EXPECT_NEAR(r.bike->AirSpin, -0.5f + 5.0f * kH, 1e-6f);
}

TEST(AirTricks, SpinTorqueFallsToItsFloor) {
    struct Case {
        float total;  // degrees already turned
        float torque; // per step length
    };
    const Case cases[] = {{0, 10000}, {-300, 5500}, {-566, 1510}, {-600, 1500}, {-900, 1500}};
    for (const Case& c : cases) {
        Airborne r;
        r.session().totalRotation = c.total;
        r.session().initialRotation = r.body->rotation();
        r.controller->trickCommand = TrickCommand::Left;
        rig::inStep(r, [&] { r.controller->AirRotations(); });
        rig::simulate(r);
        EXPECT_NEAR(r.rb->angularVelocity().y, -c.torque * kH * kH, 1e-3f) << c.total;
    }
}

TEST(AirTricks, TrickTorquesActAboutTheBodysOwnAxes) {
    // Tilted and turned, so the body's up and right axes are far from the world's.
    const Quat pose = Quat::angleAxis(90.0f, Vec3::up()) * Quat::angleAxis(30.0f, Vec3::forward());
    struct Case {
        TrickCommand trick;
        float spin;   // rad/s gained about the axis in one step
        bool aboutUp; // spins turn about the body's up, flips about its right
    };
    // Spins: acceleration mode, 10000 h per step; flips: force mode, 70000 h on an inertia of 10.
    const Case cases[] = {{TrickCommand::Left, -10000.0f * kH * kH, true},
                          {TrickCommand::Right, 10000.0f * kH * kH, true},
                          {TrickCommand::Front, 70000.0f * kH / 10.0f * kH, false},
                          {TrickCommand::Back, -70000.0f * kH / 10.0f * kH, false}};
    for (const Case& c : cases) {
        Airborne r;
        r.rb->setRotation(pose);
        r.session().initialRotation = pose;
        r.controller->trickCommand = c.trick;
        const Vec3 axis = c.aboutUp ? r.body->up() : r.body->right();
        rig::inStep(r, [&] { r.controller->AirRotations(); });
        rig::simulate(r);
        const Vec3 w = r.rb->angularVelocity();
        const Vec3 expected = axis * c.spin;
        EXPECT_NEAR(w.x, expected.x, 2e-3f) << static_cast<int>(c.trick);
        EXPECT_NEAR(w.y, expected.y, 2e-3f) << static_cast<int>(c.trick);
        EXPECT_NEAR(w.z, expected.z, 2e-3f) << static_cast<int>(c.trick);
    }
}

TEST(AirTricks, SpinPoseReturnsAtOnePerSecondRightTwoLeft) {
    struct Case {
        TrickCommand trick;
        float total;
        float airSpin;
        float turn;
    };
    // After a full turn AirSpin eases back (right 1/s, left 2/s) and Turn keeps its value.
    const Case cases[] = {{TrickCommand::Right, 400, 0.5f - 1.0f * kH, 0.3f},
                          {TrickCommand::Left, -400, 0.5f - 2.0f * kH, 0.3f},
                          {TrickCommand::Right, 100, 0.5f + 2.0f * kH, 0.3f + kH},
                          {TrickCommand::Left, -100, 0.5f - 2.0f * kH, 0.3f - kH}};
    for (const Case& c : cases) {
        Airborne r;
        r.session().totalRotation = c.total;
        r.session().initialRotation = r.body->rotation();
        r.controller->trickCommand = c.trick;
        r.bike->AirSpin = 0.5f;
        r.bike->Turn = 0.3f;
        rig::inStep(r, [&] { r.controller->AirRotations(); });
        EXPECT_NEAR(r.bike->AirSpin, c.airSpin, 1e-6f) << c.total;
        EXPECT_NEAR(r.bike->Turn, c.turn, 1e-6f) << c.total;
    }
}

TEST(AirTricks, MeasuresYawAndPitchThroughTheEulerDecomposition) {
    struct Case {
        TrickCommand trick;
        Vec3 axis; // body axis turned about, per step
        float perStep;
        int steps;
        const char* name;
        float total;
        Quat start;
    };
    // Each step's Euler angle of 350 degrees counts as -10. From a tilted start the turn about the
    // body's own axis only reads right as inverse(last) x now, taken in the body frame.
    const Quat rolled = Quat::angleAxis(40.0f, Vec3::forward());
    const Quat yawed = Quat::angleAxis(90.0f, Vec3::up()) * Quat::angleAxis(25.0f, Vec3::forward());
    const Case cases[] = {
        {TrickCommand::Left, Vec3::up(), -10, 54, "LEFT SPIN", -540, Quat::identity()},
        {TrickCommand::Right, Vec3::up(), 12, 30, "RIGHT SPIN", 360, Quat::identity()},
        {TrickCommand::Back, Vec3::right(), -10, 35, "BACK FLIP", -350, Quat::identity()},
        {TrickCommand::Front, Vec3::right(), 15, 24, "FRONT FLIP", 360, Quat::identity()},
        {TrickCommand::Left, Vec3::up(), -10, 36, "LEFT SPIN", -360, rolled},
        {TrickCommand::Back, Vec3::right(), -10, 36, "BACK FLIP", -360, yawed},
    };
    for (const Case& c : cases) {
        Airborne r;
        r.rb->setRotation(c.start);
        r.session().initialRotation = c.start;
        r.controller->trickCommand = c.trick;
        for (int i = 1; i <= c.steps; ++i) {
            r.rb->setRotation(c.start * Quat::angleAxis(c.perStep * static_cast<float>(i), c.axis));
            rig::inStep(r, [&] { r.controller->AirRotations(); });
        }
        EXPECT_EQ(r.session().name, c.name);
        EXPECT_NEAR(r.session().totalRotation, c.total, 0.05f) << c.name;
        if (engine::angleBetween(c.start, Quat::identity()) < 1e-3f) continue;
        // The same step taken in world axes (now x inverse(last)) reads a different angle.
        const Quat last = c.start * Quat::angleAxis(c.perStep, c.axis);
        const Vec3 world = (last * c.start.inverse()).eulerAngles();
        float a = c.axis == Vec3::up() ? world.y : world.x;
        if (a > 180.0f) a -= 360.0f;
        EXPECT_GT(std::fabs(a - c.perStep), 1.0f) << c.name << ": the start must tell the orders apart";
    }
}

TEST(AirTricks, FlipTorqueIsForceModeAndRaisesTheCentreOfMass) {
    for (auto [trick, sign] : {std::pair{TrickCommand::Front, 1.0f}, {TrickCommand::Back, -1.0f}}) {
        Airborne r;
        r.session().initialRotation = r.body->rotation();
        r.controller->trickCommand = trick;
        r.bike->BikeJump = 1.0f;
        rig::inStep(r, [&] { r.controller->AirRotations(); });
        EXPECT_TRUE(r.rb->centerOfMass() == Vec3(0, 1, 0.07f));
        EXPECT_NEAR(r.bike->BikeJump, 1.0f - 4.0f * kH, 1e-6f);
        rig::simulate(r);
        // 70000 h N m on an inertia of 10 for one step.
        EXPECT_NEAR(r.rb->angularVelocity().x, sign * 70000.0f * kH / 10.0f * kH, 1e-3f);
    }
}

TEST(AirTricks, ExtraGravityOnlyWithoutAPlannedLanding) {
    struct Case {
        bool ramp, grind, transfer, wall;
        TrickCommand trick;
        float dv; // m/s in one step, straight down
    };
    const float push = -50.0f / 80.0f * kH;
    const TrickCommand none = TrickCommand::None;
    const Case cases[] = {{false, false, false, false, none, push},
                          {false, false, false, false, TrickCommand::Locked, push},
                          {true, false, false, false, none, 0},
                          {false, true, false, false, none, 0},
                          {false, false, true, false, none, 0},
                          {false, false, false, true, none, 0},
                          {false, false, false, false, TrickCommand::SwitchOnLand, 0}};
    for (const Case& c : cases) {
        Airborne r;
        // Tilted: the pull stays along world down, not the body's own down.
        r.rb->setRotation(Quat::angleAxis(30.0f, Vec3::forward()) * Quat::angleAxis(20.0f, Vec3::right()));
        r.controller->shouldLandOnRamp = c.ramp;
        r.controller->shouldLandGrind = c.grind;
        r.controller->shouldLandTransfer = c.transfer;
        r.controller->shouldLandWall = c.wall;
        r.controller->trickCommand = c.trick;
        r.freeAir();
        rig::simulate(r);
        const Vec3 v = r.rb->velocity();
        EXPECT_NEAR(v.y, c.dv, 1e-6f) << static_cast<int>(c.trick);
        EXPECT_NEAR(v.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    }
}

TEST(AirTricks, AssistanceRateTwoUprightPointTwoUpsideDown) {
    // Upright with a fast spin: the target lies ωy·step "degrees" around h, approached at 2 h.
    Airborne up;
    up.rb->setAngularVelocity({0, 500, 0});
    rig::inStep(up, [&] { up.controller->AirLandingAssitance(); });
    EXPECT_NEAR(engine::angleBetween(up.body->rotation(), Quat::identity()), 500.0f * kH * 2.0f * kH, 1e-2f);

    // Upside down over flat ground: the level target is half a turn away, approached at 0.2 h.
    Airborne down;
    const Quat flipped = Quat::angleAxis(180.0f, Vec3::forward());
    down.rb->setRotation(flipped);
    rig::inStep(down, [&] { down.controller->AirLandingAssitance(); });
    EXPECT_NEAR(engine::angleBetween(down.body->rotation(), flipped), 180.0f * 0.2f * kH, 0.05f);
}

TEST(AirTricks, AssistanceSkipsFlipsAndAZeroLandingReference) {
    const Quat tilted = Quat::angleAxis(30.0f, Vec3::forward());
    struct Case {
        TrickCommand trick;
        bool planned; // ramp landing planned with a zero landing normal
        bool turns;
    };
    const Case cases[] = {{TrickCommand::Front, false, false},
                          {TrickCommand::Back, false, false},
                          {TrickCommand::Locked, false, true},
                          {TrickCommand::Left, false, true},
                          {TrickCommand::None, true, false}};
    for (const Case& c : cases) {
        Airborne r;
        r.rb->setRotation(tilted);
        r.controller->trickCommand = c.trick;
        r.controller->shouldLandOnRamp = c.planned;
        rig::inStep(r, [&] { r.controller->AirLandingAssitance(); });
        const Quat q = r.body->rotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        EXPECT_EQ(engine::angleBetween(q, tilted) > 1e-3f, c.turns) << static_cast<int>(c.trick);
    }
}

TEST(AirTricks, PlannedLandingNormalWinsOverTheGroundBelow) {
    Airborne r;
    r.controller->shouldLandTransfer = true;
    r.controller->landingUpHelper = Quat::angleAxis(40.0f, Vec3::forward()) * Vec3::up();
    for (int i = 0; i < 400; ++i)
        rig::inStep(r, [&] { r.controller->AirLandingAssitance(); });
    EXPECT_LT(engine::angle(r.body->up(), r.controller->landingUpHelper), 1.0f);
}

TEST(AirTricks, RailBoundStepTurnsTowardTheRailUntilATrickIsLatched) {
    Airborne r;
    const Quat rail = Quat::angleAxis(60.0f, Vec3::up());
    ControllerTestAccess::grindingLandRotation(*r.controller) = rail;
    r.controller->shouldLandGrind = true;
    rig::inStep(r, [&] { r.controller->ToGrindingAirMovements(); });
    EXPECT_NEAR(engine::angleBetween(r.body->rotation(), Quat::identity()), 60.0f * 3.0f * kH, 1e-2f);

    r.stick({1, 0});
    const Quat before = r.body->rotation();
    rig::inStep(r, [&] { r.controller->ToGrindingAirMovements(); });
    EXPECT_EQ(r.controller->trickCommand, TrickCommand::Right);
    EXPECT_LT(engine::angleBetween(r.body->rotation(), before), 1e-3f) << "latched: no turn toward the rail";
    EXPECT_FALSE(r.rb->centerOfMass() == Vec3(0, 1, 0.07f));
}

} // namespace
