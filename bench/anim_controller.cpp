// Cost of one frame of the bike's animation (seven layers, cross-fades, events) and of the rider's IK.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationGraph.h"
#include "engine/anim/RigConstraints.h"
#include "engine/app/Engine.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/SceneObject.h"

namespace {

// Parents must come before their children, because the loop that builds the objects looks up each
// parent by its path.
const char* const kBikeBones[] = {
    "BikePivot",
    "BikePivot/SteerPivot",
    "BikePivot/SteerPivot/FrontWheel",
    "BikePivot/SteerPivot/BarPivot",
    "BikePivot/SteerPivot/BarPivot/GripTarget_L",
    "BikePivot/SteerPivot/BarPivot/GripTarget_R",
    "BikePivot/FramePivot",
    "BikePivot/FramePivot/RearWheel",
    "BikePivot/FramePivot/Cranks",
    "BikePivot/FramePivot/Cranks/Pedal_L",
    "BikePivot/FramePivot/Cranks/Pedal_R",
    "BikePivot/FramePivot/Cranks/Pedal_L/FootTarget_L",
    "BikePivot/FramePivot/Cranks/Pedal_R/FootTarget_R",
    "BikePivot/RiderRoot",
    "BikePivot/RiderRoot/HipsTarget",
    "BikePivot/RiderRoot/LookTarget",
};

void BM_BikeAnimationFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::SceneObject& bike = engine.createObject("Bike");
    for (const std::string path : kBikeBones) {
        // Splits at the last slash: "BikePivot/SteerPivot/FrontWheel" becomes the object
        // "FrontWheel" under "BikePivot/SteerPivot". "BikePivot" has no slash and hangs directly
        // under the bike.
        const auto slash = path.rfind('/');
        engine::SceneObject* parent =
            slash == std::string::npos ? &bike : bike.findByPath(path.substr(0, slash));
        engine.createObject(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
    }
    auto& anim = bike.addComponent<engine::AnimationController>();
    anim.setGraph(engine.assets().load<engine::AnimationGraph>("data/bike.graph.json"));
    // Twelve codes, matching the `% 12` below, so the cycle repeats after 240 frames. Change both
    // together.
    const int codes[] = {0, 1, 3, 4, 3, 6, 3, 7, 5, 3, -3, -2};
    int frame = 0;
    for (auto _ : state) {
        // A new "State" code every 20 frames keeps a cross-fade running a third of the time.
        if (frame % 20 == 0) anim.setInteger("State", codes[(frame / 20) % 12]);
        // Climbs from -1 to 0.98 in steps of 0.02 and starts over after 100 frames, so the input
        // differs from one frame to the next.
        anim.setFloat("Turn", static_cast<float>(frame % 100) / 50.0f - 1.0f);
        anim.setFloat("WheelsSpeed", 8.0f);
        anim.update(1.0f / 60.0f);
        ++frame;
    }
}
BENCHMARK(BM_BikeAnimationFrame);

void BM_TwoBoneIK(benchmark::State& state) {
    engine::Engine engine;
    engine::SceneObject& shoulder = engine.createObject("Shoulder");
    engine::SceneObject& elbow = engine.createObject("Elbow", &shoulder);
    engine::SceneObject& hand = engine.createObject("Hand", &elbow);
    shoulder.setPosition({0, 1.3f, 0});
    elbow.setLocalPosition({0, -0.30f, 0});
    hand.setLocalPosition({0, -0.28f, 0});
    const engine::Vec3 hint{0, 1.0f, 1.0f};
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.01f;
        // The target moves on each pass, so a solve does not start from its own finished result.
        // It stays between about 0.49 and 0.56 from the shoulder, within the arm's reach of 0.30 +
        // 0.28 = 0.58, so the elbow has to bend.
        engine::solveTwoBoneIK(shoulder, elbow, hand, {0.25f, 0.95f + 0.05f * std::sin(t), 0.3f}, &hint);
        // Uses the result, so that the compiler cannot drop the work.
        benchmark::DoNotOptimize(hand.position());
    }
}
BENCHMARK(BM_TwoBoneIK);

} // namespace
