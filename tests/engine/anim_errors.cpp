// Broken animation graphs and clips fail with a DataError naming the file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationLoader.h"
#include "engine/app/Engine.h"
#include "engine/scene/DataError.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests one string to check for both outcomes. Only DataError is caught; another
// exception type would escape and fail the running test. "(no error)" matches none of the expected
// messages, so an accepted graph cannot pass unnoticed.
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
    // Builds the JSON by joining text, without checking it. The caller supplies the commas between
    // members in `state`; extra members are appended as in kClip + R"(, "loop": 1)". The default
    // `transitions` is an empty array, which keeps a state-only case free of transition faults.
    return R"({"parameters": [{"name": "State", "type": "int"}, {"name": "Turn", "type": "float"}],
               "layers": [{"name": "Base", "states": [{"name": "A", )" +
           state + R"(}], "transitions": )" + transitions + "}]}";
}

// Carries its own "clip" key, so it can be pasted in wherever a clip member is expected. The
// transition cases use it as a sound state body, so that the transition is what fails.
const std::string kClip = R"("clip": {"length": 1, "curves": [{"bone": "B", "position": [[0, 0, 0, 0]]}]})";

// Creates its directory on construction and deletes it with all its contents on destruction, which
// also happens when a test returns early. The path depends only on the process, so keep no more
// than one alive at a time.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("anim_errors_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    // Closing happens when the temporary stream dies at the end of this statement; a stream kept
    // open could leave text unflushed when the parser reads the file.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

} // namespace

// Where order matters, the place names the later entry: position keys at 0.5 and then 0.2 are
// reported at position/1, and thresholds 1 and then 0 at children/1. Conditions are checked
// against the parameter's type, so "equals" is refused for the float Turn and 1.5 for the int
// State.
TEST(AnimationData, BrokenGraphsNameTheFileThePlaceAndTheFault) {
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
        // Both strings are printed on a mismatch because the rows have no names of their own.
        EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got << "\nwanted: " << c.message;
    }
}

TEST(AnimationData, FaultInAClipFileNamesTheClipFile) {
    TempDir dir;
    dir.write("whip.anim.json", R"({"length": 0.6, "events": [{"time": 0.1, "function": ""}]})");
    // Passing the directory as base lets the graph name the clip by its bare file name.
    const std::string got = errorOf(graphWith(R"("clip": "whip.anim.json")"), dir.path);
    // The message must carry the clip's full path rather than "bad.graph.json", with the place
    // counted from the top of the clip file.
    EXPECT_NE(got.find((dir.path / "whip.anim.json").string() + ": /events/0/function: empty function name"),
              std::string::npos)
        << got;
}

TEST(AnimationData, ControllerWithAMissingGraphFileFailsAtCreation) {
    engine::Engine engine;
    auto& o = engine.createObject("Bike");
    auto controller = std::make_shared<engine::AnimationController>();
    // Set before attaching, because attaching is the step that loads the graph and reports the
    // failure.
    controller->graphFile = "data/nothing-here.graph.json";
    try {
        // The error must come straight out of this call to the caller, not wait for the first
        // frame.
        o.attachComponent(controller);
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        // The place is "/" because the fault concerns the file as a whole, not a spot inside it.
        EXPECT_NE(std::string(e.what()).find("nothing-here.graph.json: /: the file cannot be read"),
                  std::string::npos)
            << e.what();
    }
}
