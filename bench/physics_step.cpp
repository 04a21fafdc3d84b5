// One physics step of a park-sized world: one dynamic riding body on the ground, 300 static
// boxes, a 5,000-triangle ramp mesh, and the 40 ray casts the rider controller makes per step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Shared by the warm-up frames and the timed step, so both run at the same step length.
constexpr float kStep = 0.02f;

// A 50 x 50 grid of quads (5,000 triangles) shaped like rolling ground, front faces up.
std::shared_ptr<Mesh> rollingGround() {
    constexpr int kCells = 50;
    constexpr float kCell = 1.0f;
    auto m = std::make_shared<Mesh>();
    // Runs to kCells inclusive: 50 cells need 51 vertices along each side, which is also the row
    // stride used for the indices.
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            m->positions.push_back({x * kCell, 0.5f * std::sin(x * 0.3f) * std::cos(z * 0.2f), z * kCell});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = static_cast<uint32_t>(z * (kCells + 1) + x);
            // `r` is the neighbour in x, `u` the one in z and `ur` the one across. The first cell
            // has 0, 1, 51 and 52.
            const uint32_t r = i + 1, u = i + kCells + 1, ur = u + 1;
            // In both triangles the cross product of the first two edges points up. Swapping two
            // indices would turn a face downwards.
            m->indices.insert(m->indices.end(), {i, u, ur, i, ur, r});
        }
    return m;
}

struct Park {
    Engine engine;
    RigidBody* body = nullptr;

    Park() {
        SceneObject& ground = engine.createObject("Ground");
        // The box is 1 high, so a centre at -0.5 puts its top at y = 0.
        ground.setPosition({0, -0.5f, 0});
        ground.setLayer(3);
        ground.addComponent<BoxCollider>().setSize({400, 1, 400});
        for (int i = 0; i < 300; ++i) {
            SceneObject& o = engine.createObject("Box");
            o.setLayer(3);
            // The integer division fills rows of 20: x runs from -150 to 135 and z from -150 to
            // 130 over 15 rows.
            o.setPosition({-150.0f + float(i % 20) * 15.0f, 0.5f, -150.0f + float(i / 20) * 20.0f});
            // Spreads the angles over 0 to 89 by a fixed rule, so the world is the same in each
            // run.
            o.setRotation(Quat::angleAxis(float(i * 37 % 90), Vec3::up()));
            o.addComponent<BoxCollider>().setSize({2, 1, 3});
        }
        SceneObject& ramp = engine.createObject("Ramp");
        ramp.setLayer(4);
        ramp.setPosition({60, 0.2f, 60});
        ramp.addComponent<MeshCollider>().setMesh(rollingGround());

        SceneObject& bike = engine.createObject("RidingBody");
        bike.setPosition({0, 0.05f, 0});
        for (float z : {0.5f, -0.5f}) {
            auto& wheel = bike.addComponent<SphereCollider>();
            wheel.setRadius(0.26f);
            // The centre is one radius up, so both spheres touch the height of the body's origin.
            wheel.setCenter({0, 0.26f, z});
        }
        body = &bike.addComponent<RigidBody>();
        body->setMass(80.0f);
        // A sleeping body could make the timed steps cheaper than those of a moving rider.
        body->setCanSleep(false);
        body->setVelocity({0, 0, 8});
        // Lets 20 x 0.02 = 0.4 s of game time pass before a benchmark starts timing.
        for (int i = 0; i < 20; ++i)
            engine.advanceFrame(kStep);
    }

    // The controller's probes: wheel fans, ground and air rays, a few landing searches.
    int castRays() {
        const Vec3 p = body->position();
        int hits = 0;
        RaycastHit hit;
        // Layers 3 and 4 hold the ground, the boxes and the ramp. The riding body is not put on
        // either.
        const uint32_t ground = (1u << 3) | (1u << 4);
        for (int i = 0; i < 36; ++i) {
            // Nine start points per wheel in a 3 x 3 pattern, each cast twice: i below 18 serves
            // the front wheel, the rest the rear. A ray starts 0.26 up and is 0.31 long, so it
            // ends 0.05 below the body's origin.
            const Vec3 o = p + Vec3{float(i % 3 - 1) * 0.04f, 0.26f,
                                    float(i / 3 % 3 - 1) * 0.15f + (i < 18 ? 0.5f : -0.5f)};
            hits += Physics::raycast(engine, o, Vec3::down(), hit, 0.31f, ground);
        }
        hits += Physics::raycast(engine, p + Vec3{0, 2, 0}, Vec3::down(), hit, 20.0f, ground);
        hits += Physics::raycast(engine, p, Vec3::down(), hit);
        hits += Physics::raycast(engine, p + Vec3{0, 5, 3}, Vec3::down(), hit, 100.0f, ground);
        hits += Physics::raycast(engine, p + Vec3{0, 1, 0}, Vec3::down(), hit, 5.0f, ground);
        return hits;
    }
};

void BM_PhysicsStepParkWorld(benchmark::State& state) {
    Park park;
    PhysicsSystem& physics = park.engine.system<PhysicsSystem>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(park.castRays());
        // Steps the physics directly, so the rest of a frame is not in the measured time.
        physics.physicsStep(kStep);
        // Keep the rider moving over the park without leaving it.
        if (park.body->position().z > 120.0f) park.body->setPosition({0, 0.05f, 0});
        // Restores the forward speed but keeps y, so falling and contacts still act. At 8 m/s a
        // step covers 0.16 m, so the run to z = 120 takes about 750 steps.
        park.body->setVelocity({0, park.body->velocity().y, 8});
    }
    state.SetLabel("1 dynamic body, 301 static boxes, 5000-triangle mesh, 40 rays per step");
}
BENCHMARK(BM_PhysicsStepParkWorld)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Park park;
    RaycastHit hit;
    // Read once. No step runs in this benchmark, so the same ray is cast on each pass.
    const Vec3 p = park.body->position();
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::raycast(park.engine, p + Vec3{0, 2, 0}, Vec3::down(), hit, 20.0f));
    state.SetLabel("one ground ray");
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
    Park park;
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Physics::sphereCast(park.engine, {70, 3, 70}, 1.5f, Vec3::down(), hit, 10.0f));
    state.SetLabel("radius 1.5 m onto the mesh");
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

} // namespace
