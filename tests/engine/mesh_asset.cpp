// Mesh files from scene data: OBJ and JSON read into the same mesh, bad content named by file and
// place, and a mesh collider built from a mesh asset that rays hit where the file puts it.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshAsset.h"
#include "engine/scene/DataError.h"

namespace {

using namespace engine;
const std::filesystem::path kDir = std::filesystem::path(PARKRIDER_TEST_FIXTURES) / "meshes";

TEST(MeshAsset, ObjPolygonsFanIntoTrianglesAndJsonKeepsItsIndices) {
    auto quad = loadMeshFile(kDir / "meshes/ground.obj");
    EXPECT_EQ(quad->positions.size(), 4u);
    EXPECT_EQ(quad->triangleCount(), 2u);
    EXPECT_EQ(quad->normals[0], Vec3::up());
    auto tri = loadMeshFile(kDir / "meshes/tri.mesh.json");
    EXPECT_EQ(tri->indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(tri->normals.size(), 3u) << "normals computed when the file has none";
}

TEST(MeshAsset, BadContentNamesTheFileAndThePlace) {
    try {
        loadMeshFile(kDir / "meshes/bad-index.mesh.json");
        FAIL() << "no error";
    } catch (const DataError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("bad-index.mesh.json"), std::string::npos) << m;
        EXPECT_NE(m.find("/indices/2"), std::string::npos) << m;
    }
}

TEST(MeshAsset, MeshColliderFromAnAssetIsHitWhereTheFilePutsIt) {
    EngineConfig config;
    config.assetsDir = kDir;
    Engine engine(config);
    engine.loadSceneNow("MeshGround");
    engine.advanceFrame(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(engine, {1, 5, 1}, Vec3::down(), hit, 10.0f));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.normal, Vec3::up());
    EXPECT_EQ(hit.object->name(), "Floor");
    EXPECT_FALSE(Physics::raycast(engine, {7, 5, 0}, Vec3::down(), 10.0f)) << "outside the floor";
}

} // namespace
