// The rider controller's set-up: an action set without one of the eight input actions is refused
// when a scene names it, and a rider built in code without one says which action it lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/scene/DataError.h"
#include "support/RiderRig.h"

namespace {

const std::filesystem::path kPark = std::filesystem::path(PARKRIDER_TEST_FIXTURES) / "park";

// A copy of the fixture park whose action set lacks `action`; returns its assets folder.
std::filesystem::path parkWithout(const std::string& action) {
    // The process id keeps test processes running at the same time apart, and the action name
    // keeps the cases of one run apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("parkrider_setup_" + std::to_string(::getpid()) + "_" + action);
    // A folder left under the same name must go first: the copy below has no overwrite option, so
    // it would throw on the first file already there.
    std::filesystem::remove_all(dir);
    std::filesystem::copy(kPark, dir, std::filesystem::copy_options::recursive);
    const auto file = dir / "data" / "RiderControls.actions.json";
    // The temporary input stream closes at the end of this statement, before the same file is
    // opened for writing below.
    nlohmann::json set = nlohmann::json::parse(std::ifstream(file));
    auto& actions = set["actions"];
    for (auto it = actions.begin(); it != actions.end(); ++it)
        if ((*it)["name"] == action) {
            // Erasing invalidates `it`, so the loop must stop here; only the first entry of that
            // name goes.
            actions.erase(it);
            break;
        }
    // The temporary stream flushes and closes at the semicolon, so the file is complete before a
    // scene load reads it.
    std::ofstream(file) << set.dump(1);
    return dir;
}

} // namespace

TEST(ControllerSetup, ASceneWhoseActionSetLacksAnActionIsRefusedAtLoad) {
    for (const char* action : {"Move", "Jump", "Transfer"}) {
        engine::EngineConfig config;
        config.assetsDir = parkWithout(action);
        config.headless = true;
        engine::Engine e(config);
        try {
            e.loadSceneNow("Park");
            // A non-fatal failure, so the folder is still removed and the remaining actions are
            // still tried.
            ADD_FAILURE() << "the scene loaded without \"" << action << "\"";
        } catch (const engine::DataError& err) {
            const std::string what = err.what();
            // The message is matched in three pieces (scene file, JSON path, reason), which leaves
            // the text between them free.
            EXPECT_NE(what.find("Park.scene.json: "), std::string::npos) << what;
            EXPECT_NE(what.find("/inputActions: "), std::string::npos) << what;
            EXPECT_NE(what.find("\"data/RiderControls.actions.json\" has no action \"" + std::string(action) +
                                "\""),
                      std::string::npos)
                << what;
        }
        std::filesystem::remove_all(config.assetsDir);
    }
}

TEST(ControllerSetup, ARiderBuiltInCodeNamesTheActionItLacks) {
    rig::RiderRig r;
    r.frames(1);
    // Seven of the eight actions, with "Transfer" left out. Each inner list of name/value pairs
    // becomes a JSON object, and the list of those objects stays an array.
    const nlohmann::json doc = {{"actions",
                                 {{{"name", "Move"}, {"kind", "vector2"}},
                                  {{"name", "Acceleration"}, {"kind", "value"}},
                                  {{"name", "Jump"}, {"kind", "button"}},
                                  {{"name", "SecondTrick1"}, {"kind", "value"}},
                                  {{"name", "SecondTrick2"}, {"kind", "value"}},
                                  {{"name", "SecondTrick3"}, {"kind", "value"}},
                                  {{"name", "SecondTrick4"}, {"kind", "value"}}}}};
    // The label given here is the file name the expected message quotes.
    r.controller->inputActions.set(engine::ActionSet::fromJson(doc, "short.actions.json"));
    // Emptied after the rig's first frame, so the count below covers only what the direct
    // onCreate() call logs.
    engine::Log::clear();
    r.controller->onCreate();
    // Fatal on a wrong count, because the next check reads element 0.
    ASSERT_EQ(engine::Log::lines().size(), 1u);
    EXPECT_EQ(engine::Log::lines()[0],
              "RidingBody: Controller: the action set \"short.actions.json\" has no action \"Transfer\"");
}
