// Physics set up from scene data: fields, the material asset, project layers, and ragdoll joints
// (hinge and cone-twist limits under a push).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/DataError.h"

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Seconds passed to each advanceFrame call, so 100 calls simulate 2 s.
constexpr float kStep = 0.02f;

// Builds a small project on disk for each test. A test writes its scene with scene(), starts an
// Engine from config() and loads the file, so settings pass through the real loaders instead of
// setters.
class PhysicsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folders must exist first: an ofstream does not create them and would fail without a
        // word. Each stream below is a temporary that closes at the end of its statement, so the
        // files are complete before an engine reads them.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "physics");
        // The collision pairs are parsed from text because nlohmann's brace initialiser would turn
        // a list of two-string lists into an object, {"Rider": "Rider"}, instead of an array of
        // pairs.
        std::ofstream(dir / "project.json")
            << json{{"layers", {{"0", "Default"}, {"3", "Ground"}, {"7", "Rider"}}},
                    {"layerCollisionsOff", json::parse(R"([["Rider", "Rider"]])")}}
                   .dump();
        std::ofstream(dir / "physics" / "grip.physmat.json")
            << json{{"friction", 1.2}, {"bounciness", 0.25}, {"frictionCombine", "Maximum"}}.dump();
        // Valid JSON with a string where a number belongs, so the failure comes from reading the
        // field and not from parsing the file.
        std::ofstream(dir / "physics" / "broken.physmat.json") << json{{"friction", "lots"}}.dump();
    }
    // Every test in the process uses the same path, so files left here would leak into the next
    // test.
    void TearDown() override { fs::remove_all(dir); }
    // Writes the objects as a named scene file and returns its path, ready for loadSceneFile.
    // Using the same name again within a test overwrites the file, as the loops below do.
    fs::path scene(const std::string& name, const json& objects) {
        const fs::path p = dir / "scenes" / (name + ".scene.json");
        std::ofstream(p) << json{{"name", name}, {"objects", objects}}.dump(2);
        return p;
    }
    EngineConfig config() {
        EngineConfig c;
        // The root against which references such as asset:physics/grip.physmat.json are resolved.
        c.assetsDir = dir;
        return c;
    }
    // The process id keeps test processes running at the same time from sharing, and deleting,
    // each other's folder.
    fs::path dir = fs::temp_directory_path() / ("parkrider_physics_scene_" + std::to_string(::getpid()));
};

TEST_F(PhysicsScene, FieldsMaterialAndLayersComeFromData) {
    Engine e(config());
    e.loadSceneFile(
        scene("Park", json::array({
                          {{"name", "Ground"},
                           {"layer", 3},
                           {"position", {0, -0.5, 0}},
                           {"components",
                            {{{"type", "BoxCollider"},
                              {"size", {20, 1, 20}},
                              {"material", "asset:physics/grip.physmat.json"}}}}},
                          {{"name", "Bike"},
                           {"position", {0, 3, 0}},
                           {"components",
                            {{{"type", "RigidBody"},
                              {"mass", 80},
                              {"drag", 0.1},
                              {"maxAngularVelocity", 9},
                              {"canSleep", false},
                              {"freezeRotation", true},
                              {"automaticCenterOfMass", false},
                              {"centerOfMass", {0, 0.09, 0.07}}},
                             {{"type", "SphereCollider"}, {"radius", 0.26}, {"center", {0, 0.26, 0.5}}},
                             {{"type", "BoxCollider"}, {"isTrigger", true}, {"enabled", false}}}}},
                      })));
    auto* body = e.findObject("Bike")->getComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 80.0f);
    EXPECT_FLOAT_EQ(body->drag(), 0.1f);
    EXPECT_FLOAT_EQ(body->maxAngularVelocity(), 9.0f);
    EXPECT_FALSE(body->canSleep());
    EXPECT_EQ(body->centerOfMass(), (Vec3{0, 0.09f, 0.07f}));
    auto* ground = e.findObject("Ground")->getComponent<BoxCollider>();
    // Fatal, because the next lines dereference the material.
    ASSERT_TRUE(ground->material());
    EXPECT_FLOAT_EQ(ground->material()->friction, 1.2f);
    EXPECT_EQ(ground->material()->frictionCombine, CombineMode::Maximum);
    // The bike's trigger box is disabled in the data. It must still exist as a component, yet stay
    // out of the physics world.
    auto* probe = e.findObject("Bike")->getComponent<BoxCollider>();
    EXPECT_FALSE(probe->enabled());
    EXPECT_FALSE(probe->inWorld());

    EXPECT_EQ(Physics::layerByName(e, "Ground"), 3);
    // A name the project does not define adds no bit: the result is 8 | 128 = 136, with nothing
    // for "Nope".
    EXPECT_EQ(Physics::layerMask(e, {"Ground", "Rider", "Nope"}), (1u << 3) | (1u << 7));
    // Only the Rider-Rider pair is switched off, so layer 7 must still collide with layer 0.
    EXPECT_FALSE(Physics::getLayerCollision(e, 7, 7));
    EXPECT_TRUE(Physics::getLayerCollision(e, 0, 7));

    // The bike lands on its wheel and the ray sees the ground.
    for (int i = 0; i < 100; ++i)
        e.advanceFrame(kStep);
    // The sphere's centre is 0.26 above the object's origin and its radius is 0.26, so it touches
    // the ground's top, y = 0, when the origin is at 0. The frozen rotation matters: the wheel
    // sits 0.5 m off along z, and a body free to turn would tip over.
    EXPECT_NEAR(e.findObject("Bike")->position().y, 0.0f, 0.05f);
    RaycastHit hit;
    // Cast at x = 3, z = 3, away from the bike, with a mask holding only the ground's layer.
    ASSERT_TRUE(Physics::raycast(e, {3, 5, 3}, Vec3::down(), hit, 10.0f, 1u << 3));
    EXPECT_EQ(hit.object, e.findObject("Ground"));
}

TEST_F(PhysicsScene, BrokenMaterialNamesFileAndKey) {
    Engine e(config());
    // Caught by hand rather than with EXPECT_THROW because the message itself is checked: it must
    // name the file and the key, so that whoever edits the data can find the mistake.
    try {
        e.loadSceneFile(
            scene("Bad",
                  json::array(
                      {{{"name", "Ground"},
                        {"components",
                         {{{"type", "BoxCollider"}, {"material", "asset:physics/broken.physmat.json"}}}}}})));
        // Reached only if the load returns normally.
        FAIL() << "expected a DataError";
    } catch (const DataError& err) {
        const std::string what = err.what();
        EXPECT_NE(what.find("broken.physmat.json"), std::string::npos) << what;
        EXPECT_NE(what.find("/friction"), std::string::npos) << what;
    }
}

// A 1 m bar hanging from a world hinge at its top, kicked at 5 rad/s about the pivot: alone it
// would swing to about 80 degrees (1/2 I w^2 = m g l (1 - cos a), I about the pivot 0.337 kg m^2,
// l = 0.5 m); with the light lower link on a cone-twist joint still far past a 30 degree limit.
TEST_F(PhysicsScene, HingeLimitsTheSwingAndJointsHoldTheirAnchors) {
    // The same rig runs twice. The free run shows that the kick can carry the bar well past 30
    // degrees, so the small swing in the second run must come from the limit.
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "free");
        Engine e(config());
        // Kept apart from the scene so the limits can be added for one run only. It names no
        // connected body, which ties the bar to the world.
        json hinge = {{"type", "HingeJoint"}, {"anchor", {0, 0.5, 0}}, {"axis", {1, 0, 0}}};
        if (limited) {
            hinge["useLimits"] = true;
            hinge["minLimit"] = -30;
            hinge["maxLimit"] = 30;
        }
        // The child's position is relative to its parent: the lower link's centre is at 2.5 - 1 =
        // 1.5 and its top at 2.0, exactly the upper bar's bottom end, so the joint starts without
        // a gap. Both links are on layer 7, whose collisions with itself are off, so they do not
        // push each other apart where they meet.
        e.loadSceneFile(
            scene("Ragdoll", json::array({
                                 {{"id", "upper"},
                                  {"name", "Upper"},
                                  {"layer", 7},
                                  {"position", {0, 2.5, 0}},
                                  {"components",
                                   {{{"type", "RigidBody"}, {"angularDrag", 0}},
                                    {{"type", "BoxCollider"}, {"size", {0.2, 1, 0.2}}},
                                    hinge}},
                                  {"children",
                                   {{{"name", "Lower"},
                                     {"layer", 7},
                                     {"position", {0, -1, 0}},
                                     {"components",
                                      {{{"type", "RigidBody"}, {"mass", 0.1}},
                                       {{"type", "CapsuleCollider"}, {"radius", 0.05}, {"height", 1}},
                                       {{"type", "CharacterJoint"},
                                        {"connectedBody", "#upper"},
                                        {"anchor", {0, 0.5, 0}},
                                        {"axis", {0, 1, 0}},
                                        {"swingAxis", {1, 0, 0}},
                                        {"lowTwistLimit", -10},
                                        {"highTwistLimit", 10},
                                        {"swing1Limit", 20},
                                        {"swing2Limit", 20}}}}}}}},
                             })));
        SceneObject* upper = e.findObject("Upper");
        SceneObject* lower = e.findObject("Lower");
        ASSERT_NE(lower, nullptr);
        // Taken before the first step, at (0, 3, 0), as the fixed reference for measuring drift.
        const Vec3 pivot = upper->transformPoint({0, 0.5f, 0});
        // Turning about the pivot: the centre, 0.5 m below it, moves at w x r = (0, 0, -2.5) m/s.
        upper->getComponent<RigidBody>()->setAngularVelocity({5, 0, 0});
        // Set together with the spin so the top end starts at rest. With the spin alone the pivot
        // point would be moving, and the hinge would have to absorb that in the first step.
        upper->getComponent<RigidBody>()->setVelocity({0, 0, -2.5f});
        float largest = 0.0f, worstGap = 0.0f, worstPivot = 0.0f;
        for (int i = 0; i < 100; ++i) {
            e.advanceFrame(kStep);
            const Vec3 down = upper->rotation() * Vec3::down();
            // The angle is unsigned, so a swing past either limit counts.
            largest = std::max(largest, angle(down, Vec3::down()));
            // The worst value over all steps is kept, so a joint that is pulled apart and then
            // recovers still fails.
            worstPivot = std::max(worstPivot, distance(upper->transformPoint({0, 0.5f, 0}), pivot));
            worstGap = std::max(worstGap, distance(lower->transformPoint({0, 0.5f, 0}),
                                                   upper->transformPoint({0, -0.5f, 0})));
        }
        EXPECT_LT(worstPivot, 0.02f);
        EXPECT_LT(worstGap, 0.03f);
        // The limited swing may overrun by up to 6 degrees, as the limit can give a little under
        // the kick. The free bound of 45 lies clearly above that and below the 80 degree estimate,
        // leaving room for the lower link's drag on the swing.
        if (limited)
            EXPECT_LT(largest, 36.0f);
        else
            EXPECT_GT(largest, 45.0f);
    }
}

TEST_F(PhysicsScene, CharacterJointHoldsEachLimitUnderAPush) {
    // A fixed upper link and a lower link hanging from it by a cone-twist joint whose limits all
    // differ, so a limit put on the wrong axis shows. The joint frame: twist about up, swing 1
    // about the swing axis (world x), swing 2 about the third axis (world -z).
    struct Case {
        const char* what;
        Vec3 force;  // N, at the lower link's centre every step
        Vec3 torque; // N m, every step
        bool twist;  // measure the signed twist about up (deg) rather than the swing
        // Signed: the low twist limit is negative, and the sign is used below to check the
        // direction.
        float limit; // deg
    };
    // Each force acts 0.5 m below the joint, so 4 N gives a 2 N m moment. Along +z it turns the
    // link about world x, along +x about world z. The torques act about the link's length and
    // therefore twist it.
    const Case cases[] = {
        {"swing about the swing axis", {0, 0, 4}, {}, false, 20},
        {"swing about the third axis", {4, 0, 0}, {}, false, 50},
        {"twist up to its high limit", {}, {0, 0.5f, 0}, true, 30},
        {"twist down to its low limit", {}, {0, -0.5f, 0}, true, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(config());
        // The upper link is kinematic, so the push cannot move it, and the lower one ignores
        // gravity, so nothing but the joint's limit stops the turn. The links meet at y = 1.5.
        e.loadSceneFile(
            scene("Limb", json::array({
                              {{"id", "upper"},
                               {"name", "Upper"},
                               {"position", {0, 2, 0}},
                               {"components",
                                {{{"type", "RigidBody"}, {"isKinematic", true}},
                                 {{"type", "BoxCollider"}, {"size", {0.2, 1, 0.2}}}}}},
                              {{"name", "Lower"},
                               {"position", {0, 1, 0}},
                               {"components",
                                {{{"type", "RigidBody"}, {"useGravity", false}, {"angularDrag", 0.5}},
                                 {{"type", "CapsuleCollider"}, {"radius", 0.1}, {"height", 1}},
                                 {{"type", "CharacterJoint"},
                                  {"connectedBody", "#upper"},
                                  {"anchor", {0, 0.5, 0}},
                                  {"axis", {0, 1, 0}},
                                  {"swingAxis", {1, 0, 0}},
                                  {"lowTwistLimit", -10},
                                  {"highTwistLimit", 30},
                                  {"swing1Limit", 20},
                                  {"swing2Limit", 50}}}}},
                          })));
        SceneObject* lower = e.findObject("Lower");
        ASSERT_NE(lower, nullptr);
        auto* body = lower->getComponent<RigidBody>();
        float reached = 0.0f, settled = 0.0f;
        for (int i = 0; i < 150; ++i) {
            // Added again before every step, so the link is still pressed against its limit when
            // the final angle is read.
            body->addForce(c.force);
            body->addTorque(c.torque);
            e.advanceFrame(kStep);
            // Twist needs a sign to tell the limits 30 and -10 apart, so it is measured from world
            // right to the link's right about up. Swing is the plain angle between the link's up
            // and world up, never negative.
            settled = c.twist ? signedAngle(Vec3::right(), lower->right(), Vec3::up())
                              : angle(lower->up(), Vec3::up());
            // Keeps the reading of largest size with its sign: after 8, a reading of -11 replaces
            // it, while 5 does not.
            reached = std::abs(settled) > std::abs(reached) ? settled : reached;
        }
        // The last reading must rest at the limit itself, which fails both a joint that stops
        // early and one that yields to the push.
        EXPECT_NEAR(settled, c.limit, 3.0f);
        // The peak may overshoot by 5 degrees, so a limit of 30 allows less than 35 on the way.
        EXPECT_LT(std::abs(reached), std::abs(c.limit) + 5.0f);
        // The product is positive only when both signs agree, as in -10 * -11 = 110. It is zero if
        // the link never turned, which also fails.
        EXPECT_GT(c.limit * reached, 0.0f) << "turned the wrong way";
        EXPECT_LT(distance(lower->transformPoint({0, 0.5f, 0}), {0, 1.5f, 0}), 0.03f); // the joint holds
    }
}

} // namespace
