// Broken animation graphs and clips fail with a DataError naming the file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationLoader.h"
#include "engine/app/Engine.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"

namespace fs = std::filesystem;

namespace {

// Turns the outcome of a parse into a string the tests can search: the DataError's message, or
// "(no error)" when the graph is accepted, so a wrongly accepted graph fails the search and shows
// up in the output. The file name is only a label for messages, since the graph comes from `text`;
// clip files the graph names are looked up under `baseDir`.
std::string errorOf(const std::string& text, const fs::path& baseDir = ".") {
    try {
        engine::parseAnimationGraph(text, "bad.graph.json", baseDir);
    } catch (const engine::DataError& e) {
        return e.what();
    }
    return "(no error)";
}

// A graph with one state whose body is `state`, plus whatever `extra` adds at the top level.
std::string graphWith(const std::string& state, const std::string& transitions = "[]") {
    // The pieces are spliced in as raw JSON. `state` lands right after the name member, so it must
    // be complete members without a trailing comma, and `transitions` must be a whole array. With
    // a single layer and state, faults sit under /layers/0. One int and one float parameter let
    // the cases provoke type mismatches.
    return R"({"parameters": [{"name": "State", "type": "int"}, {"name": "Turn", "type": "float"}],
               "layers": [{"name": "Base", "states": [{"name": "A", )" +
           state + R"(}], "transitions": )" + transitions + "}]}";
}

// A member with its key, not a bare object, so it can be a state body or sit inside a blend child.
// The position key is [time, x, y, z]. It has to stay valid, as cases with a fault elsewhere rely
// on the clip being accepted.
const std::string kClip = R"("clip": {"length": 1, "curves": [{"bone": "B", "position": [[0, 0, 0, 0]]}]})";

// The directory lives as long as the object. The process id separates test processes running at
// once, but two objects alive in one process would share the path, and the first destroyed would
// delete the other's files.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("anim_errors_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file, so the parser can read it as soon as this returns.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

} // namespace

TEST(AnimationData, BrokenGraphsNameTheFileThePlaceAndTheFault) {
    // Places are slash-separated paths with indices from 0; text that is not JSON at all gets a
    // line and column instead. The first case is 12 characters long, so its fault is at column 13,
    // just past the end.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"{\"layers\": [", "bad.graph.json: line 1, column 13: not valid JSON"},
        {R"({"layers": []})", "bad.graph.json: /layers: a graph needs at least one layer"},
        {R"({"layer": []})", "bad.graph.json: /layer: unknown field"},
        {graphWith(kClip + R"(, "colour": 1)"), "bad.graph.json: /layers/0/states/0/colour: unknown field"},
        {graphWith(kClip + R"(, "loop": 1)"), "/layers/0/states/0/loop: expected true or false"},
        {graphWith(R"("clip": "missing.anim.json")"),
         "bad.graph.json: /layers/0/states/0/clip: clip file \"missing.anim.json\" cannot be read"},
        {graphWith(R"("clip": {"length": 0})"),
         "/layers/0/states/0/clip/length: the length must be above 0 s"},
        {graphWith(
             R"("clip": {"length": 1, "curves": [{"bone": "B", "position": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})"),
         "/layers/0/states/0/clip/curves/0/position/1: key times must increase"},
        {graphWith(R"("clip": {"length": 1, "curves": [{"bone": "B", "rotation": [[0, 0, 0]]}]})"),
         "/layers/0/states/0/clip/curves/0/rotation/0: expected [time, pitch, yaw, roll]"},
        {graphWith(R"("clip": {"length": 1, "events": [{"time": 2, "function": "AddTrick"}]})"),
         "/layers/0/states/0/clip/events/0/time: event time outside the clip"},
        {graphWith(R"("blend": {"parameter": "State", "children": []})"),
         "/layers/0/states/0/blend/parameter: parameter \"State\" is not a float"},
        {graphWith(R"("blend": {"parameter": "Turn", "children": [{"threshold": 1, )" + kClip +
                   R"(}, {"threshold": 0, )" + kClip + "}]}"),
         "/layers/0/states/0/blend/children/1/threshold: thresholds must increase"},
        {graphWith(
             kClip,
             R"([{"from": "any", "to": "Nope", "conditions": [{"parameter": "State", "mode": "equals", "value": 1}]}])"),
         "bad.graph.json: /layers/0/transitions/0/to: unknown state \"Nope\""},
        {graphWith(kClip, R"([{"from": "any", "to": "A", "conditions": []}])"),
         "/layers/0/transitions/0/conditions: a transition needs at least one condition"},
        {graphWith(
             kClip,
             R"([{"from": "any", "to": "A", "conditions": [{"parameter": "Speed", "mode": "greater", "value": 1}]}])"),
         "/layers/0/transitions/0/conditions/0/parameter: unknown parameter \"Speed\""},
        {graphWith(
             kClip,
             R"([{"from": "any", "to": "A", "conditions": [{"parameter": "Turn", "mode": "equals", "value": 1}]}])"),
         "/layers/0/transitions/0/conditions/0/mode: mode \"equals\" does not fit a float"},
        {graphWith(
             kClip,
             R"([{"from": "any", "to": "A", "conditions": [{"parameter": "State", "mode": "equals", "value": 1.5}]}])"),
         "/layers/0/transitions/0/conditions/0/value: expected a whole number"},
    };
    for (const auto& c : cases) {
        const std::string got = errorOf(c.text);
        // A substring search lets a row leave out the file name and give only place and fault.
        // EXPECT keeps the loop going, so one run shows all the rows that fail.
        EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got << "\nwanted: " << c.message;
    }
}

TEST(AnimationData, FaultInAClipFileNamesTheClipFile) {
    TempDir dir;
    // The event at 0.1 s lies inside the 0.6 s clip, which leaves the empty function name as the
    // fault to report.
    dir.write("whip.anim.json", R"({"length": 0.6, "events": [{"time": 0.1, "function": ""}]})");
    const std::string got = errorOf(graphWith(R"("clip": "whip.anim.json")"), dir.path);
    // The path restarts at the clip file's own root: /events/0/function, not
    // /layers/0/states/0/clip/events/0/function.
    EXPECT_NE(got.find((dir.path / "whip.anim.json").string() + ": /events/0/function: empty function name"),
              std::string::npos)
        << got;
}

TEST(AnimationData, SceneDataReachesTheGraphThroughTheAssetStore) {
    engine::Engine engine;
    auto graph = engine.assets().load<engine::AnimationGraph>("data/rider.graph.json");
    ASSERT_TRUE(graph);
    // Compares the pointers, not the contents: a second load of the same path must give the same
    // object while `graph` still holds it.
    EXPECT_EQ(engine.assets().load<engine::AnimationGraph>("data/rider.graph.json"), graph); // shared
    try {
        engine.assets().load<engine::AnimationGraph>("data/nothing-here.graph.json");
        // Reached only if the load did not throw; without it a silent success would pass the test.
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing-here.graph.json: /: file not found"), std::string::npos)
            << e.what();
    }
}

TEST(AnimationData, SceneDataBuildsTheControllerAndTheRigConstraints) {
    // Declared before the engine, so it is destroyed after it and the scene file outlives the
    // engine.
    TempDir dir;
    // The target "#grip" refers to the object whose id is "grip". With the shoulder at the rider's
    // position, the grip is offset by (0.25, -0.35, 0.3), about 0.52 m away and within reach of
    // the 0.30 + 0.28 m arm, so the hand can land on it.
    dir.write("rider.scene.json", R"({"name": "RiderTest", "objects": [
      {"id": "grip", "name": "GripTarget_L", "position": [0.25, 0.95, 0.3]},
      {"id": "rider", "name": "Rider", "position": [0, 1.3, 0],
       "components": [
         {"type": "AnimationController", "graph": "asset:data/rider.graph.json"},
         {"type": "RigConstraints", "constraints": [
           {"kind": "TwoBone", "bone": "Shoulder/Elbow/Hand", "target": "#grip", "matchRotation": false}]}],
       "children": [{"name": "Hips", "children": [{"name": "Spine"}]},
                    {"name": "Shoulder", "children": [{"name": "Elbow", "position": [0, -0.3, 0],
                      "children": [{"name": "Hand", "position": [0, -0.28, 0]}]}]}]}]})");
    engine::Engine engine;
    engine.loadSceneFile(dir.path / "rider.scene.json");
    auto* anim = engine.findComponent<engine::AnimationController>();
    ASSERT_TRUE(anim);
    // Checked before a frame has run: loading the scene must already put the controller in its
    // start state.
    EXPECT_EQ(anim->currentStateName(), "Stance");
    // The constraint is solved as part of a frame, so the hand can be checked only after this
    // call.
    engine.advanceFrame(0.02f);
    auto* rider = engine.findObject("Rider");
    EXPECT_LT(engine::distance(rider->findByPath("Shoulder/Elbow/Hand")->position(),
                               engine::Vec3(0.25f, 0.95f, 0.3f)),
              1e-3f);
}
