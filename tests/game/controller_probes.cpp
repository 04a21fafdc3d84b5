// The contact check's probes: nine rays per wheel box, the peg rows, vertical surfaces and the
// records they leave (ramp, normal, hit point, rail).
#include <gtest/gtest.h>

#include <cmath>

#include "support/RiderRig.h"

using engine::Quat;
using engine::Vec3;
using game::Controller;
using game::ControllerTestAccess;

namespace {

// A probe box standing alone (not on the bike) at `center`, rays along minus its up axis.
engine::BoxCollider& probeBox(engine::Engine& e, Vec3 center, Vec3 size, Quat rotation = Quat::identity()) {
    engine::SceneObject& o = e.createObject("Probe");
    o.setLayer(2);
    o.setPositionAndRotation(center, rotation);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return box;
}

const Vec3 kWheelBox{0.08f, 0.52f, 0.30f};

} // namespace

TEST(ControllerProbes, TheLastCountedWheelRayWinsAndItsObjectDecides) {
    // The riding rig stands far away so only the test geometry lies under the probe.
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    // Ground A under the front row of rays only, a vertical ramp; ground B under the back row only.
    engine::SceneObject& a = rig::box(r.engine, "A", {0, -0.5f, 0.6f}, {1, 1, 1}, rig::kGroundLayer);
    a.addComponent<game::VerticalRamp>();
    rig::box(r.engine, "B", {0, -0.5f, -0.6f}, {1, 1, 1}, rig::kGroundLayer);
    engine::BoxCollider& probe = probeBox(r.engine, {0, 0.26f, 0}, kWheelBox);
    r.frames(1);

    c.lastVerticalRamp = a.getComponent<game::VerticalRamp>()->ref<game::VerticalRamp>();
    EXPECT_TRUE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_EQ(c.lastVerticalRamp.get(), nullptr) << "the back row comes after the front row";
    EXPECT_NEAR(ControllerTestAccess::lastRampHit(c).z, -0.15f, 1e-4f);

    // Turned round, the vertical ramp lies under the back row and wins.
    probe.object().setRotation(Quat::angleAxis(180.0f, Vec3::up()));
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_EQ(c.lastVerticalRamp.get(), a.getComponent<game::VerticalRamp>());

    // Nothing below: false, and the records stay.
    probe.object().setPosition({0, 5, 0});
    r.frames(1);
    EXPECT_FALSE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_EQ(c.lastVerticalRamp.get(), a.getComponent<game::VerticalRamp>());
}

TEST(ControllerProbes, TheFrontCentreRayRecordsNoHitPoint) {
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    // A sliver sloped 10 degrees under the front-centre ray (ray 4) alone.
    const float rise = 0.02f * std::tan(10.0f * engine::kDegToRad);
    rig::quad(r.engine, "Sliver", {-0.02f, -rise, 0.13f}, {0.02f, -rise, 0.13f}, {0.02f, rise, 0.17f},
              {-0.02f, rise, 0.17f}, rig::kGroundLayer);
    engine::BoxCollider& probe = probeBox(r.engine, {0, 0.26f, 0}, kWheelBox);
    r.frames(1);
    ControllerTestAccess::lastRampHit(c) = {7, 7, 7};
    EXPECT_TRUE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_TRUE(ControllerTestAccess::lastRampHit(c) == Vec3(7, 7, 7));
    EXPECT_NEAR(engine::angle(ControllerTestAccess::lastRampNormal(c), Vec3::up()), 10.0f, 0.01f);
}

TEST(ControllerProbes, ExactlyVerticalSurfacesCountOnlyForThePegRows) {
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    // Probes lying on their side: their rays run along x into a wall standing across x.
    const Quat onSide = Quat::angleAxis(90.0f, Vec3::forward());
    const float sense = (-(onSide * Vec3::up())).x > 0 ? 1.0f : -1.0f;
    struct Case {
        float wallTilt; // deg off vertical
        bool wheelCounts;
    };
    for (const Case k : {Case{0.0f, false}, Case{0.1f, true}}) {
        const float lean = 2.0f * std::tan(k.wallTilt * engine::kDegToRad);
        const float x = 0.2f * sense;
        engine::SceneObject& wall = rig::quad(r.engine, "Wall", {x - lean, -2, -2}, {x + lean, 2, -2},
                                              {x + lean, 2, 2}, {x - lean, -2, 2}, rig::kRailLayer);
        engine::BoxCollider& wheel = probeBox(r.engine, {0, 0, 0}, kWheelBox, onSide);
        engine::BoxCollider& peg = probeBox(r.engine, {0, 0, 0}, {0.30f, 0.52f, 0.04f}, onSide);
        r.frames(1);
        EXPECT_EQ(c.WheelGroundDetectorBox(wheel, rig::kRailMask), k.wheelCounts) << k.wallTilt;
        EXPECT_TRUE(c.WheelGroundDetectorBox2(peg)) << k.wallTilt;
        r.engine.destroyImmediate(wall);
        r.engine.destroyImmediate(wheel.object());
        r.engine.destroyImmediate(peg.object());
    }
    EXPECT_TRUE(c.IsVerticalSurface({1, 0, 0}, 90.0f));
    EXPECT_TRUE(c.IsVerticalSurface({0, 0, -3}, 90.0f));
    EXPECT_FALSE(c.IsVerticalSurface(Vec3{1, 0.0017f, 0}, 90.0f));
}

TEST(ControllerProbes, PegRowsSpanTheirCountOfCentimetreSteps) {
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    struct Case {
        float width; // peg box X (m)
        float edge;  // a rail surface covers x from here outward (m)
        bool hits;
    };
    // 0.3 m gives n = 31 (0.3 / 0.01 lies just above 30 in single precision): rays from -0.155 to
    // +0.155. 0.05 m gives n = 5: rays from -0.025 to +0.025. Width 0 casts the centre ray only.
    const Case cases[] = {{0.30f, 0.1525f, true},  {0.30f, 0.1575f, false}, {0.05f, 0.0225f, true},
                          {0.05f, 0.0275f, false}, {0.0f, -0.0025f, true},  {0.0f, 0.0025f, false}};
    for (const Case& k : cases) {
        engine::SceneObject& strip = rig::quad(r.engine, "Strip", {k.edge, 0, -0.5f}, {k.edge + 1, 0, -0.5f},
                                               {k.edge + 1, 0, 0.5f}, {k.edge, 0, 0.5f}, rig::kRailLayer);
        engine::BoxCollider& peg = probeBox(r.engine, {0, 0.26f, 0}, {k.width, 0.52f, 0.04f});
        r.frames(1);
        EXPECT_EQ(c.WheelGroundDetectorBox2(peg), k.hits) << k.width << " " << k.edge;
        r.engine.destroyImmediate(strip);
        r.engine.destroyImmediate(peg.object());
    }
}

TEST(ControllerProbes, RailRecordsComeFromTheLastHitObjectOnly) {
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    engine::SceneObject& railA = rig::rail(r.engine, "RailA", {-0.1f, 0.0f, -2}, {-0.1f, 0.0f, 2});
    engine::BoxCollider& peg = probeBox(r.engine, {0, 0.26f, 0}, {0.30f, 0.52f, 0.04f});
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox2(peg));
    EXPECT_EQ(c.currentGrdiningRailSpline.get(), railA.getComponent<engine::SplineContainer>());

    // A plain box on the rail layer later in the row: the probe hits it last and keeps the rail.
    rig::box(r.engine, "Plain", {0.1f, 0.0f, 0}, {0.05f, 0.1f, 1}, rig::kRailLayer);
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox2(peg));
    EXPECT_EQ(c.currentGrdiningRailSpline.get(), railA.getComponent<engine::SplineContainer>());

    // A container without a spline replaces the rail: it stands for "no rail" at the touch-down.
    engine::SceneObject& empty =
        rig::rail(r.engine, "Empty", {-0.14f, 0.0f, -2}, {-0.14f, 0.0f, 2}, /*withSpline=*/false);
    r.engine.destroyImmediate(railA);
    engine::BoxCollider& narrow = probeBox(r.engine, {-0.14f, 0.26f, 0}, {0.0f, 0.52f, 0.04f});
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox2(narrow));
    EXPECT_EQ(c.currentGrdiningRailSpline.get(), empty.getComponent<engine::SplineContainer>());
}

TEST(ControllerProbes, SideRaysRunHalfTheBoxWidthOutAndRowsCastRightBeforeLeft) {
    rig::RiderRig r({100, 50, 100}, /*withGround=*/false);
    r.frames(1);
    Controller& c = *r.controller;
    struct Case {
        float edge; // a strip covers x from here outward (toward +x, or -x when negative)
        bool hits;
    };
    // The wheel box is 0.08 m wide: its side rays run at x = +-0.04, the centre rays at 0.
    const Case cases[] = {{0.035f, true}, {0.045f, false}, {-0.035f, true}, {-0.045f, false}};
    for (const Case& k : cases) {
        const float out = k.edge > 0 ? 1.0f : -1.0f;
        engine::SceneObject& strip =
            rig::quad(r.engine, "Strip", {k.edge, 0, -0.5f}, {k.edge + out, 0, -0.5f},
                      {k.edge + out, 0, 0.5f}, {k.edge, 0, 0.5f}, rig::kGroundLayer);
        engine::BoxCollider& probe = probeBox(r.engine, {0, 0.26f, 0}, kWheelBox);
        r.frames(1);
        EXPECT_EQ(c.WheelGroundDetectorBox(probe, rig::kGroundMask), k.hits) << k.edge;
        r.engine.destroyImmediate(strip);
        r.engine.destroyImmediate(probe.object());
    }

    // One patch under ray 5 (front, right side) and one under ray 6 (front, left side): ray 6 comes
    // later, so its object is the one recorded.
    engine::SceneObject& right = rig::quad(r.engine, "Right", {0.02f, 0, 0.1f}, {0.06f, 0, 0.1f},
                                           {0.06f, 0, 0.2f}, {0.02f, 0, 0.2f}, rig::kGroundLayer);
    engine::SceneObject& left = rig::quad(r.engine, "Left", {-0.06f, 0, 0.1f}, {-0.02f, 0, 0.1f},
                                          {-0.02f, 0, 0.2f}, {-0.06f, 0, 0.2f}, rig::kGroundLayer);
    left.addComponent<game::VerticalRamp>();
    engine::BoxCollider& probe = probeBox(r.engine, {0, 0.26f, 0}, kWheelBox);
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_EQ(c.lastVerticalRamp.get(), left.getComponent<game::VerticalRamp>());
    EXPECT_NEAR(ControllerTestAccess::lastRampHit(c).x, -0.04f, 1e-4f);

    // The same with the ramp on the right-hand patch: ray 6's plain patch clears the record.
    r.engine.destroyImmediate(left);
    right.addComponent<game::VerticalRamp>();
    rig::quad(r.engine, "LeftPlain", {-0.06f, 0, 0.1f}, {-0.02f, 0, 0.1f}, {-0.02f, 0, 0.2f},
              {-0.06f, 0, 0.2f}, rig::kGroundLayer);
    r.frames(1);
    EXPECT_TRUE(c.WheelGroundDetectorBox(probe, rig::kGroundMask));
    EXPECT_EQ(c.lastVerticalRamp.get(), nullptr);
}

TEST(ControllerProbes, GroundSamplesKeepTheLastSlope) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    EXPECT_TRUE(c.groundSampleReal == Vec3::up());
    EXPECT_TRUE(c.groundSample == Vec3::zero()) << "a flat sample leaves the downhill vector";
    c.groundSample = {0.3f, 0, 0};
    r.frames(1);
    EXPECT_TRUE(c.groundSample == Vec3(0.3f, 0, 0));
}

TEST(ControllerProbes, ASlopedGroundSampleGivesTheDownhillVector) {
    // Ground tilted 10 degrees about a diagonal axis, so its normal leans in both x and z.
    rig::RiderRig r({0, 0.3f, 0}, /*withGround=*/false);
    const Quat q = Quat::angleAxis(10.0f, Vec3{1, 0, 1}.normalized());
    rig::box(r.engine, "Slope", q * Vec3{0, -0.5f, 0}, {40, 1, 40}, rig::kGroundLayer, q);
    ASSERT_TRUE(r.settle());
    r.frames(1);
    Controller& c = *r.controller;
    const Vec3 n = q * Vec3::up();
    EXPECT_NEAR(c.groundSampleReal.x, n.x, 1e-4f);
    EXPECT_NEAR(c.groundSampleReal.y, n.y, 1e-4f);
    EXPECT_NEAR(c.groundSampleReal.z, n.z, 1e-4f);
    EXPECT_NEAR(c.groundSample.x, 3 * n.x, 1e-3f);
    EXPECT_EQ(c.groundSample.y, 0.0f);
    EXPECT_NEAR(c.groundSample.z, 3 * n.z, 1e-3f);
}

TEST(ControllerProbes, ADeadRidersPhysicsStepDoesNothing) {
    rig::RiderRig r({0, 3, 0});
    r.frames(1);
    ASSERT_FALSE(r.controller->isGrounded);
    r.rider->isAlive = false;
    r.frames(60);
    EXPECT_FALSE(r.controller->isGrounded) << "no touch-down is taken while dead";
    EXPECT_TRUE(r.controller->airGroundSample == Vec3::up()) << "sampled while alive, then never again";
}
