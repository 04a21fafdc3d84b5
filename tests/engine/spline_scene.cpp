// Splines and extruders as scene data: knots authored in files, and copies of template objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/DataError.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "engine/spline/SplineExtruder.h"

using namespace engine;

namespace {

// Loads splines and extruders through JSON scene files and checks what the loaded objects hold and
// collide with. A test writes its scene text to one temporary file, loads that into a new Engine,
// then inspects the components or casts physics rays at the extruded mesh. The process id in the
// file name keeps test processes that run at once from overwriting each other's scene. TearDown
// deletes the file, also when an assertion has ended the test early.
class SceneFile : public ::testing::Test {
  protected:
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("spline_scene_" + std::to_string(::getpid()) + ".scene.json");
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before loadSceneFile reads it. A second write in the same test replaces the earlier
    // text.
    void write(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(SceneFile, KnotsAndExtruderSettingsAreSceneData) {
    write(R"({ "name": "t", "objects": [ { "id": "rail", "name": "Rail", "components": [
        { "type": "SplineContainer", "splines": [ { "closed": false, "knots": [
            { "position": [0, 0, 0], "tangentIn": [0, 0, -1], "tangentOut": [0, 0, 1], "rotation": [0, 0, 0] },
            { "position": [0, 0, 6], "tangentIn": [0, 0, -1], "tangentOut": [0, 0, 1], "rotation": [0, 0, 30] } ] } ] },
        { "type": "SplineExtruder", "shape": "Tube", "radius": 0.1, "sides": 8, "segmentsPerUnit": 2, "caps": false } ] } ] })");
    Engine engine;
    engine.loadSceneFile(path);
    SceneObject* o = engine.findObject("Rail");
    ASSERT_TRUE(o);
    auto* c = o->getComponent<SplineContainer>();
    auto* ex = o->getComponent<SplineExtruder>();
    ASSERT_TRUE(c && ex);
    ASSERT_EQ(c->spline().knotCount(), 2u);
    EXPECT_TRUE(c->spline().knot(1).tangentIn == Vec3(0, 0, -1));
    EXPECT_NEAR(c->length(), 6, 1e-3f);
    // The second knot turns 30 degrees about z, which is also the direction of travel, so the up
    // vector leans by 30 degrees while the path stays a straight 6 m.
    EXPECT_NEAR(angle(c->evaluateUp(1), Vec3::up()), 30, 0.01f);
    EXPECT_FLOAT_EQ(ex->radius, 0.1f);
    ASSERT_TRUE(ex->mesh());
    // 6 m at 2 segments per metre gives 12 segments and so 13 rings. A ring of 8 sides takes 9
    // vertices, and with caps off nothing is added to the 117.
    EXPECT_EQ(ex->mesh()->positions.size(), 13u * 9);

    // A copy (the ramp builder's template) carries the splines and settings, not the same mesh.
    SceneObject& copy = engine.copy(*o);
    auto* cc = copy.getComponent<SplineContainer>();
    ASSERT_TRUE(cc);
    EXPECT_EQ(cc->spline().knotCount(), 2u);
    // Moving the copy's end knot to 12 m would change the original's length of 6 if the two shared
    // their knots.
    cc->spline().setKnot(1, {{0, 0, 12}, {}, {}, Quat::identity()});
    EXPECT_NEAR(c->length(), 6, 1e-3f);
    auto* cex = copy.getComponent<SplineExtruder>();
    ASSERT_TRUE(cex);
    EXPECT_EQ(cex->sides, 8);
    EXPECT_NE(cex->mesh(), ex->mesh());
}

TEST_F(SceneFile, BadKnotDataNamesTheFileAndPlace) {
    // The position has two numbers where a Vec3 takes three, which is what the load must reject.
    write(R"({ "name": "t", "objects": [ { "id": "r", "name": "R", "components": [
        { "type": "SplineContainer", "splines": [ { "knots": [ { "position": [0, 0], "tangentIn": [0, 0, 0] } ] } ] } ] } ] })");
    Engine engine;
    try {
        engine.loadSceneFile(path);
        FAIL() << "expected a DataError";
    } catch (const DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(path.filename().string()), std::string::npos) << what;
        EXPECT_NE(what.find("knots"), std::string::npos) << what;
    }
}

TEST_F(SceneFile, RailTubeIsDrawnAndCollidedWithInAnyComponentOrder) {
    const std::string container = R"({ "type": "SplineContainer", "splines": [ { "knots": [
        { "position": [0, 0, 0] }, { "position": [0, 0, 12] } ] } ] })";
    const std::string extruder =
        R"({ "type": "SplineExtruder", "radius": 0.05, "sides": 12, "segmentsPerUnit": 4 })";
    const std::string filter = R"({ "type": "MeshFilter" })";
    const std::string collider = R"({ "type": "MeshCollider" })";
    // The second order lists the collider and filter before the container and extruder that supply
    // their mesh, so finding it must not depend on the order in the file.
    const std::string orders[] = {container + "," + extruder + "," + filter + "," + collider,
                                  collider + "," + filter + "," + container + "," + extruder};
    for (const std::string& components : orders) {
        write(R"({ "name": "t", "objects": [ { "id": "rail", "name": "Rail", "position": [5, 0.5, 8],
            "components": [ )" +
              components + " ] } ] }");
        Engine engine;
        engine.loadSceneFile(path);
        SceneObject* rail = engine.findObject("Rail");
        ASSERT_TRUE(rail);
        const auto& mesh = rail->getComponent<SplineExtruder>()->mesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(rail->getComponent<MeshFilter>()->mesh(), mesh);
        EXPECT_EQ(rail->getComponent<MeshCollider>()->mesh(), mesh);
        // The tube's outside faces the ray: it stops on top of the rail.
        RaycastHit hit;
        // The object sits at z 8, so the 12 m rail spans z 8 to 20 in the world and the ray comes
        // down on its middle.
        ASSERT_TRUE(Physics::raycast(engine, {5, 3, 14}, Vec3::down(), hit, 10));
        EXPECT_EQ(hit.object, rail);
        // The axis is at y 0.5 and the radius is 0.05. The tolerance needs a ring vertex at the
        // very top: the middle of a flat side would lie at about 0.548.
        EXPECT_NEAR(hit.point.y, 0.55f, 1e-3f);
        // With 12 sides, the two faces that meet at the top tilt by 15 degrees, so their normals
        // have a y of about 0.97.
        EXPECT_GT(hit.normal.y, 0.9f);
    }
}

TEST_F(SceneFile, RampStripFacesUpForRaysFromAbove) {
    write(R"({ "name": "t", "objects": [ { "id": "ramp", "name": "Ramp", "layer": 4, "components": [
        { "type": "SplineContainer", "splines": [ { "knots": [ { "position": [0, 1, 0] }, { "position": [0, 1, 10] } ] } ] },
        { "type": "SplineExtruder", "shape": "Strip", "width": 3, "segmentsPerUnit": 2 },
        { "type": "MeshCollider" } ] } ] })");
    Engine engine;
    engine.loadSceneFile(path);
    RaycastHit hit;
    // The mask selects layer 4 alone, the ramp's layer. The strip reaches 1.5 to either side of x
    // 0, so x 1 is over it.
    ASSERT_TRUE(Physics::raycast(engine, {1, 5, 4}, Vec3::down(), hit, 10, 1u << 4));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // Seen from below the surface is a back face.
    EXPECT_FALSE(Physics::raycast(engine, {1, -2, 4}, Vec3::up(), 10, 1u << 4));
    // Past the strip's edge nothing is hit.
    EXPECT_FALSE(Physics::raycast(engine, {1.6f, 5, 4}, Vec3::down(), 10, 1u << 4));
}

} // namespace
