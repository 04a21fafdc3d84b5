// What the render system hands its back end each frame, seen through a recording back end:
// quality changes reach it before the next frame, debug lines only with --debug-draw and only for
// their duration, and skinned meshes carry one world matrix per bone (and swap mesh/material).
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace engine;

struct Recording : RenderBackend {
    std::vector<std::string> qualities; // names, in the order they were applied
    std::size_t lines = 0;              // debug lines of the last frame
    std::vector<DrawItem> items;        // draw list of the last frame
    void setQuality(const QualityLevel& q) override { qualities.push_back(q.name); }
    void drawFrame(int, int, const RenderView&, const std::vector<DrawItem>& i,
                   const std::vector<DebugLine>& l, const Overlay&) override {
        items = i;
        lines = l.size();
    }
    bool drawsAnything() const override { return true; }
};

struct RenderFixture : ::testing::Test {
    Engine engine;
    RenderSystem& render = engine.system<RenderSystem>();
    Recording* backend = nullptr;
    RenderFixture() {
        auto b = std::make_unique<Recording>();
        backend = b.get();
        render.setBackend(std::move(b));
        Log::clear();
    }
    ~RenderFixture() override { Log::clear(); }
    void frame() { engine.advanceFrame(1.0f / 60.0f); }
};

TEST_F(RenderFixture, QualityChangesReachTheBackEndBeforeTheNextFrame) {
    engine.setQualityLevel(2);
    frame();
    engine.setQualityLevel(0);
    frame();
    frame(); // unchanged: not applied again
    engine.setQualityLevel(1);
    frame();
    const auto& levels = engine.project().qualityLevels;
    EXPECT_EQ(backend->qualities, (std::vector<std::string>{levels[2].name, levels[0].name, levels[1].name}));
}

TEST_F(RenderFixture, DebugLinesOnlyWhenAskedAndOnlyForTheirDuration) {
    Log::drawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}, 0.1f);
    frame();
    EXPECT_EQ(backend->lines, 0u) << "off by default";

    render.debugDraw = true;
    Log::drawRay({0, 0, 0}, {0, 1, 0}, {0, 1, 0, 1}, 0.1f);
    frame();
    EXPECT_EQ(backend->lines, 2u);
    for (int i = 0; i < 10; ++i)
        frame(); // 1/6 s later both have run out
    EXPECT_EQ(backend->lines, 0u);
}

TEST_F(RenderFixture, SkinnedMeshesFollowTheirBonesAndSwapMeshAndMaterial) {
    auto& rider = engine.createObject("Rider");
    auto& hips = engine.createObject("Hips", &rider);
    auto& arm = engine.createObject("Arm", &hips);
    hips.setLocalPosition({0, 1, 0});
    arm.setLocalPosition({0.3f, 0.5f, 0});
    arm.setLocalRotation(Quat::angleAxis(90, Vec3::forward()));
    auto& skin = rider.addComponent<SkinnedMeshRenderer>();
    auto body = MeshBuilder::box({0.2f, 0.2f, 0.2f});
    body->boneIndices.assign(body->positions.size(), 1);
    skin.setMesh(body);
    skin.bones = {hips.ref(), arm.ref()};

    frame();
    ASSERT_EQ(backend->items.size(), 1u);
    const DrawItem& item = backend->items[0];
    ASSERT_EQ(item.bones.size(), 2u);
    EXPECT_EQ(item.mesh, body.get());
    // A vertex at the arm's origin lands where the arm is; one along its x turns with it.
    EXPECT_EQ(item.bones[1].transformPoint({0, 0, 0}), (Vec3{0.3f, 1.5f, 0}));
    const Vec3 along = item.bones[1].transformPoint({1, 0, 0});
    EXPECT_NEAR(along.x, 0.3f, 1e-5f);
    EXPECT_NEAR(along.y, 2.5f, 1e-5f);

    auto shirt = MeshBuilder::box({0.3f, 0.3f, 0.3f});
    auto red = std::make_shared<Material>();
    red->baseColor = {1, 0, 0, 1};
    skin.setMesh(shirt);
    skin.setMaterial(red);
    frame();
    ASSERT_EQ(backend->items.size(), 1u);
    EXPECT_EQ(backend->items[0].mesh, shirt.get());
    EXPECT_EQ(backend->items[0].material, red.get());
}

TEST_F(RenderFixture, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    auto& a = engine.createObject("A");
    a.addComponent<MeshFilter>().setMesh(MeshBuilder::box());
    auto& ra = a.addComponent<MeshRenderer>();
    auto& b = engine.createObject("B");
    b.addComponent<MeshFilter>().setMesh(MeshBuilder::sphere(0.5f));
    b.addComponent<MeshRenderer>();
    frame();
    EXPECT_EQ(backend->items.size(), 2u);
    ra.setEnabled(false);
    b.setActive(false);
    frame();
    EXPECT_TRUE(backend->items.empty());
}

} // namespace
