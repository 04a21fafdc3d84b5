// The virtual camera's orbit places the main camera where the geometry says: radius, vertical
// angle, heading from the target, sideways offset in the target's frame; damping converges and
// does not depend on the frame rate; the highest-priority live camera drives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraSystem.h"
#include "engine/render/VirtualCamera.h"

using namespace engine;

namespace {

// Checks the pose the main camera gets from virtual cameras, using Rig to build a tagged camera, a
// target and an orbiting virtual camera in one engine. A test changes the target or the orbit
// settings first and then runs a frame, because the main camera takes up the new pose during that
// frame. An unturned target faces +z with y up, and a yaw of 90 degrees turns it to +x. This
// tolerance suits poses reached without damping; tests of moving cameras use wider ones.
constexpr float kEps = 1e-4f;

// Failures are reported at the lines in here, so the text in what is the clue to the case that
// failed.
void expectNear(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Keeps plain pointers to objects the engine owns, so the Engine must be declared before the Rig
// and outlive it.
struct Rig {
    explicit Rig(Engine& e) : engine(e) {
        SceneObject& camObj = e.createObject("Main Camera");
        camObj.setTag(Camera::kMainCameraTag);
        main = &camObj.addComponent<Camera>();
        target = &e.createObject("Proxytarget");
        SceneObject& v = e.createObject("cam1");
        vcam = &v.addComponent<VirtualCamera>();
        orbit = &v.addComponent<OrbitalFollow>();
        vcam->follow = target->ref();
        // With both dampings at zero the camera reaches its exact pose in one frame; tests about
        // lag turn them up again.
        orbit->rotationDamping = 0.0f;
        orbit->positionDamping = 0.0f;
    }
    void frame(float dt = 1.0f / 60.0f) { engine.advanceFrame(dt); }

    Engine& engine;
    Camera* main;
    SceneObject* target;
    VirtualCamera* vcam;
    OrbitalFollow* orbit;
};

struct OrbitCase {
    const char* name;
    Vec3 targetPos;
    float targetYaw;  // deg
    float radius;     // m
    float vertical;   // deg
    float horizontal; // deg
    // World position worked out by hand from the other fields.
    Vec3 expectedCamera;
};

TEST(CameraOrbit, RadiusAndAnglesPlaceTheMainCamera) {
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    const float s10 = std::sin(10.0f * kDegToRad), c10 = std::cos(10.0f * kDegToRad);
    const float s70 = std::sin(70.0f * kDegToRad), c70 = std::cos(70.0f * kDegToRad);
    // Behind means radius * cos(vertical) against the heading, and height is radius *
    // sin(vertical). In the second case a target at (1, 2, 3) faces +x, so 2 m behind it is (-1,
    // 2, 3). In the third it faces -z, so behind is +z, and the -10 degrees put the camera below
    // it.
    const OrbitCase cases[] = {
        {"behind, raised 30", {0, 0, 0}, 0, 4, 30, 0, {0, 4 * s30, -4 * c30}},
        {"level, target heading +x", {1, 2, 3}, 90, 2, 0, 0, {-1, 2, 3}},
        {"below by 10, heading back", {0, 0, 0}, 180, 5, -10, 0, {0, -5 * s10, 5 * c10}},
        {"steep 70 for a ramp return", {0, 1, 0}, 0, 4, 70, 0, {0, 1 + 4 * s70, -4 * c70}},
        {"orbit turned 90 about up", {0, 0, 0}, 0, 3, 0, 90, {-3, 0, 0}},
        {"straight above", {0, 0, 0}, 0, 2, 90, 0, {0, 2, 0}},
    };
    for (const auto& c : cases) {
        // A fresh engine per case makes the frame below the camera's first, so nothing carries
        // over from the case before.
        Engine e;
        Rig rig(e);
        rig.target->setPositionAndRotation(c.targetPos, Quat::angleAxis(c.targetYaw, Vec3::up()));
        rig.orbit->radius = c.radius;
        rig.orbit->verticalAxis = c.vertical;
        rig.orbit->horizontalAxis = c.horizontal;
        rig.frame();
        const Vec3 cam = rig.main->position();
        expectNear(cam, c.expectedCamera, kEps, c.name);
        EXPECT_NEAR(distance(cam, c.targetPos), c.radius, kEps) << c.name;
        // With no offset and no lookAt, the view runs from the camera straight to the target. The
        // straight-above case matters most here, since its view is parallel to the up axis.
        expectNear(rig.main->forward(), (c.targetPos - cam).normalized(), kEps, c.name);
        // The view stays level: no roll.
        EXPECT_NEAR(rig.main->rotation().right().y, 0.0f, kEps) << c.name;
    }
}

TEST(CameraOrbit, HeadingIgnoresTheTargetsPitchAndRoll) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 4;
    rig.orbit->verticalAxis = 0;
    // Riding up a ramp to the right (+x), banked: the camera still sits straight behind, level.
    rig.target->setRotation(Quat::angleAxis(90, Vec3::up()) * Quat::angleAxis(-40, Vec3::right()) *
                            Quat::angleAxis(15, Vec3::forward()));
    rig.frame();
    // Yaw 90 alone gives heading +x and so x = -4; if pitch or roll leaked in, y or z would leave
    // 0.
    expectNear(rig.main->position(), {-4, 0, 0}, kEps, "behind the heading");
}

TEST(CameraOrbit, LevelFrameKeepsHeadingAndOffsetThroughAFlip) {
    // A back flip about the target's right axis, heading +x: by default the heading turns round
    // once the nose passes straight up and the raised offset swings below; in the level frame the
    // camera stays behind and above throughout.
    const struct {
        // At -180 the nose points back along -x and the target is upside down. The target frame
        // therefore puts the camera at x = +4 and turns the 1 m offset into y = -1, while the
        // level frame keeps (-4, 1, 0).
        float pitch; // deg, nose up negative
        bool level;
        Vec3 expectedCamera;
    } cases[] = {
        {0, false, {-4, 1, 0}},   {0, true, {-4, 1, 0}},     {-120, true, {-4, 1, 0}},
        {-180, true, {-4, 1, 0}}, {-180, false, {4, -1, 0}},
    };
    for (const auto& c : cases) {
        Engine e;
        Rig rig(e);
        rig.orbit->radius = 4;
        rig.orbit->verticalAxis = 0;
        // The raised offset makes the flip visible in y; with no offset only the change of heading
        // would show.
        rig.orbit->targetOffset = {0, 1, 0};
        rig.orbit->levelFrame = c.level;
        rig.target->setRotation(Quat::angleAxis(90, Vec3::up()) * Quat::angleAxis(c.pitch, Vec3::right()));
        rig.frame();
        expectNear(rig.main->position(), c.expectedCamera, kEps, c.level ? "level frame" : "target frame");
    }
}

TEST(CameraOrbit, TargetOffsetShiftsSidewaysInTheTargetsFrame) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 4;
    rig.orbit->verticalAxis = 20;
    rig.target->setRotation(Quat::angleAxis(90, Vec3::up())); // the target's right is world -z
    rig.frame();
    // Copies the centred pose, since the next frame overwrites the main camera's.
    const CameraPose centred{rig.main->position(), rig.main->rotation()};
    // Only the offset changes between the two frames, so the difference in position is the offset
    // itself, turned into world axes.
    rig.orbit->targetOffset.x = 2;
    rig.frame();
    expectNear(rig.main->position() - centred.position, {0, 0, -2}, kEps, "shifted to the target's right");
    EXPECT_NEAR(angleBetween(rig.main->rotation(), centred.rotation), 0.0f, 0.01f) << "same view direction";
}

TEST(CameraOrbit, LookAtTargetTurnsTheShiftedViewBackToIt) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 4;
    rig.orbit->verticalAxis = 0;
    rig.orbit->targetOffset.x = 2;
    rig.vcam->lookAt = rig.target->ref();
    rig.target->setPosition({0, 1, 0});
    rig.frame();
    // The offset moves the orbit's centre to (2, 1, 0), and 4 m behind that is (2, 1, -4).
    expectNear(rig.main->position(), {2, 1, -4}, kEps, "the orbit still sits behind the offset point");
    // From (2, 1, -4) to the target at (0, 1, 0) is (-2, 0, 4), so lookAt turns the view without
    // moving the camera.
    expectNear(rig.main->forward(), Vec3{-2, 0, 4}.normalized(), kEps, "aimed at the target itself");
}

TEST(CameraOrbit, DampingConvergesOnTheExactPose) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 3;
    rig.orbit->verticalAxis = 15;
    rig.orbit->rotationDamping = 2.0f;
    rig.orbit->positionDamping = 0.5f;
    rig.frame(); // the first frame places the camera without lag
    expectNear(rig.main->position(), {0, 3 * std::sin(15 * kDegToRad), -3 * std::cos(15 * kDegToRad)}, kEps,
               "first frame");

    // The target jumps 10 m ahead and turns to face +x.
    rig.target->setPositionAndRotation({0, 0, 10}, Quat::angleAxis(90, Vec3::up()));
    // An undamped rig in its own engine supplies the goal pose, so the test need not repeat the
    // orbit formula.
    Engine ref;
    Rig exact(ref);
    exact.orbit->radius = 3;
    exact.orbit->verticalAxis = 15;
    exact.target->setPositionAndRotation({0, 0, 10}, Quat::angleAxis(90, Vec3::up()));
    exact.frame();
    const Vec3 goal = exact.main->position();

    const float dt = 1.0f / 60.0f;
    rig.frame(dt);
    const float first = distance(rig.main->position(), goal);
    EXPECT_GT(first, 1.0f) << "one frame covers only part of the way";
    float last = first;
    // Starts at 1 because one frame has already run, making 120 frames in total.
    for (int i = 1; i < 120; ++i) { // 2 s: the rotation damping time
        rig.frame(dt);
        const float d = distance(rig.main->position(), goal);
        // The distance may shrink or stand still but not grow, which rules out overshoot; the
        // slack covers float rounding.
        EXPECT_LE(d, last + 1e-5f) << "frame " << i;
        last = d;
    }
    EXPECT_LT(last, 0.05f * first) << "within a few percent after the damping time";
    // Ten more seconds, so what is left is rounding and not unfinished damping.
    for (int i = 0; i < 600; ++i)
        rig.frame(dt);
    expectNear(rig.main->position(), goal, 1e-3f, "settled");
    EXPECT_NEAR(angleBetween(rig.main->rotation(), exact.main->rotation()), 0.0f, 0.05f);
}

TEST(CameraOrbit, DampingIsFrameRateIndependentAndHoldsWhilePaused) {
    // Runs one damped move for the given number of frames and returns where the camera ends up.
    // With pauseMidway, 30 frames at time scale 0 are slipped in halfway and are not counted in
    // frames.
    auto after = [](float dt, int frames, bool pauseMidway) {
        Engine e;
        Rig rig(e);
        rig.orbit->rotationDamping = 1.0f;
        rig.orbit->positionDamping = 1.0f;
        // The first frame places the camera without lag, so the damped motion begins from the same
        // pose in each run.
        rig.frame(dt);
        rig.target->setPositionAndRotation({5, 0, 5}, Quat::angleAxis(-120, Vec3::up()));
        for (int i = 0; i < frames; ++i) {
            if (pauseMidway && i == frames / 2) {
                e.time().setTimeScale(0.0f);
                for (int k = 0; k < 30; ++k)
                    rig.frame(dt);
                e.time().setTimeScale(1.0f);
            }
            rig.frame(dt);
        }
        return rig.main->position();
    };
    const Vec3 at30 = after(1.0f / 30.0f, 15, false);
    const Vec3 at120 = after(1.0f / 120.0f, 60, false);
    // 15 frames at 1/30 s and 60 at 1/120 s both cover 0.5 s. The step sizes differ, so the
    // tolerance is wider than for the pause check, whose runs use equal steps.
    expectNear(at30, at120, 2e-3f, "0.5 s at 30 and at 120 frames per second");
    expectNear(after(1.0f / 60.0f, 30, true), after(1.0f / 60.0f, 30, false), 1e-5f,
               "a pause adds no motion");
}

TEST(CameraOrbit, HeadingTakesTheShortWayRound) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 1;
    rig.orbit->verticalAxis = 0;
    rig.orbit->rotationDamping = 1.0f;
    rig.target->setRotation(Quat::angleAxis(170, Vec3::up()));
    rig.frame();
    // From 170 to -170 is 20 degrees across the back, or 340 the other way through the front.
    rig.target->setRotation(Quat::angleAxis(-170, Vec3::up()));
    rig.frame(0.1f);
    // Heading between 170 and 190: the camera stays on the +z side (behind a target facing -z).
    const float yaw = std::atan2(rig.main->forward().x, rig.main->forward().z) * kRadToDeg;
    // The yaw may read as 175 or as -175 once it passes 180, so its size is compared and not its
    // sign.
    EXPECT_GT(std::fabs(yaw), 170.0f);
    // At radius 1 and a heading of 170 the camera is at z = cos 10 degrees, about 0.985, and z
    // grows towards 180; going the long way round would drop it below the limit.
    EXPECT_GT(rig.main->position().z, 0.98f);
}

TEST(CameraOrbit, HighestPriorityLiveCameraDrivesAndTakesOverWithoutLag) {
    Engine e;
    Rig rig(e);
    rig.orbit->radius = 2;
    rig.orbit->verticalAxis = 0;
    SceneObject& other = e.createObject("Overview");
    // Turned 90 degrees about the right axis, it looks straight down from 50 m, a pose the orbit
    // could not produce by chance.
    other.setPositionAndRotation({0, 50, 0}, Quat::angleAxis(90, Vec3::right()));
    auto& high = other.addComponent<VirtualCamera>();
    high.priority = 20;
    high.fieldOfView = 40;
    rig.frame();
    expectNear(rig.main->position(), {0, 50, 0}, kEps, "the higher priority wins");
    EXPECT_FLOAT_EQ(rig.main->fieldOfView, 40.0f);
    EXPECT_EQ(e.system<CameraSystem>().liveCamera(), &high);

    // The orbit camera takes over with heavy damping, far from where it last was: no lag.
    rig.orbit->positionDamping = 5.0f;
    rig.orbit->rotationDamping = 5.0f;
    rig.target->setPosition({30, 0, 0});
    // Deactivating the object takes its virtual camera out of the choice, which leaves the orbit
    // camera as the live one.
    other.setActive(false);
    rig.frame();
    // Radius 2 behind a target at (30, 0, 0). Damping of 5 would leave the camera far from here
    // after one frame if the switch did not start it afresh.
    expectNear(rig.main->position(), {30, 0, -2}, kEps, "the orbit camera drives at once");
}

TEST(CameraOrbit, MainCameraIsTheTaggedOneElseTheFirst) {
    Engine e;
    EXPECT_EQ(Camera::main(e), nullptr);
    // Without a tagged camera the first one found is used, so an untagged camera is enough.
    auto& first = e.createObject("Minimap").addComponent<Camera>();
    EXPECT_EQ(Camera::main(e), &first);
    SceneObject& m = e.createObject("Main");
    m.setTag(Camera::kMainCameraTag);
    auto& tagged = m.addComponent<Camera>();
    EXPECT_EQ(Camera::main(e), &tagged);
    // A disabled camera does not count even with the tag, so the choice falls back to the untagged
    // one.
    tagged.setEnabled(false);
    EXPECT_EQ(Camera::main(e), &first);
}

TEST(CameraOrbit, WithoutTargetTheMainCameraTakesTheVirtualCamerasPose) {
    Engine e;
    Rig rig(e);
    // Clears the target set by Rig. The orbit component is still attached but has nothing to
    // circle, so the virtual camera's own object supplies the pose.
    rig.vcam->follow = nullptr;
    rig.vcam->object().setPositionAndRotation({1, 2, 3}, Quat::angleAxis(45, Vec3::up()));
    rig.frame();
    expectNear(rig.main->position(), {1, 2, 3}, kEps, "own pose");
    EXPECT_NEAR(angleBetween(rig.main->rotation(), Quat::angleAxis(45, Vec3::up())), 0.0f, 0.01f);
}

} // namespace
