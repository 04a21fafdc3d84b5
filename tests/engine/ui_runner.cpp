// The runner's side of the UI: scripted clicks by element name and the report's "ui" block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(PARKRIDER_TEST_FIXTURES) / "ui" / "runner";

// The defaults mark a run that gave nothing: exitCode stays -1 unless the command exits normally,
// and report stays null if no report file was written.
struct RunResult {
    int exitCode = -1;
    std::string stderrText;
    nlohmann::json report;
};

// Plays the events in a separate process of the game binary. Everything the tests look at is read
// into the result before the directory is deleted, so only text quoted from stderr or the report
// can explain a failure afterwards.
RunResult runWithClicks(const std::string& tag, const nlohmann::json& events) {
    // Per process: other checkouts may run this same test at the same moment.
    const fs::path dir =
        fs::temp_directory_path() / ("parkrider_ui_runner_" + tag + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.json", report = dir / "report.json", err = dir / "stderr.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the child process opens it.
    std::ofstream(script) << nlohmann::json{{"events", events}}.dump();
    // A report left by an earlier process with the same id would otherwise pass for this run's
    // output.
    fs::remove(report);
    // The single quotes keep a path with spaces together as one shell argument.
    const std::string cmd = std::string("'") + PARKRIDER_BINARY +
                            "' --headless --quiet --seconds 0.5 --assets '" + kAssets.string() +
                            "' --prefs '" + (dir / "prefs.json").string() + "' --script '" + script.string() +
                            "' --report '" + report.string() + "' 2> '" + err.string() + "'";
    RunResult r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so an exit code of 2 has to be
    // unpacked before it compares equal to 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(err);
    r.stderrText.assign(std::istreambuf_iterator<char>(e), {});
    // Passing false turns off exceptions: a malformed report becomes a discarded value, and the
    // contains("ui") check then fails the test cleanly.
    if (std::ifstream in(report); in) r.report = nlohmann::json::parse(in, nullptr, false);
    fs::remove_all(dir);
    return r;
}

TEST(UIRunner, ReportListsNamedElementsWithTheirState) {
    const auto r = runWithClicks(
        "report", nlohmann::json::array({{{"t", 0.1}, {"click", "Go"}}, {{"t", 0.2}, {"click", "Resume"}}}));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // This must abort the test, because r is const and operator[] on a const json object requires
    // the key to exist.
    ASSERT_TRUE(r.report.contains("ui")) << r.report.dump(2);
    const auto& ui = r.report["ui"];
    // Returns a copy, or null for an unknown name. Indexing that null gives null again, so a
    // missing element fails its comparison instead of throwing.
    auto entry = [&](const std::string& name) {
        for (auto& e : ui)
            if (e["name"] == name) return e;
        return nlohmann::json();
    };
    EXPECT_EQ(ui.size(), 8u) << ui.dump(2); // every named element, unnamed ones left out
    // Comparing the whole object also catches an added or dropped field, which checks on single
    // keys would let through.
    EXPECT_EQ(entry("Speed"), (nlohmann::json{{"document", "Menu"},
                                              {"name", "Speed"},
                                              {"kind", "label"},
                                              {"text", "0.0 km/h"},
                                              {"display", "flex"},
                                              {"visible", true},
                                              {"shown", true},
                                              {"enabled", true}}));
    EXPECT_EQ(entry("Trick")["visible"], false);
    EXPECT_EQ(entry("Pause")["display"], "none");
    EXPECT_EQ(entry("Resume")["kind"], "button");
    // Being disabled does not make an element count as hidden: Resume is expected to be disabled
    // and shown at once.
    EXPECT_EQ(entry("Resume")["enabled"], false);
    EXPECT_EQ(entry("Resume")["shown"], true);
    EXPECT_EQ(entry("Quit")["shown"], false); // inside a panel with display none
    EXPECT_EQ(entry("Volume")["kind"], "slider");
    // The slider's value is reported as a string; the number 0.5 would not compare equal.
    EXPECT_EQ(entry("Volume")["text"], "0.5");
}

TEST(UIRunner, ClickOnAMissingElementStopsTheRunWithAClearError) {
    // Quit does appear in the report of the test above, but with "shown" false. A click on it is
    // still expected to fail as if there were no such element.
    const auto r = runWithClicks("missing", nlohmann::json::array({{{"t", 0.1}, {"click", "Quit"}}}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("Quit"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("no UI element"), std::string::npos) << r.stderrText;
}

} // namespace

namespace {

// Runs the fixture with a script and extra arguments; returns the exit code.
int runScript(const fs::path& dir, const nlohmann::json& events, const std::string& extra) {
    // The directory must already exist and is left in place, so the caller can read the output
    // files and has to delete them.
    const fs::path script = dir / "script.json";
    std::ofstream(script) << nlohmann::json{{"events", events}}.dump();
    // The extra text goes in unquoted so that it can carry several arguments; callers quote their
    // own paths.
    const std::string cmd = std::string("'") + PARKRIDER_BINARY + "' --headless --quiet --seconds 0.5 --assets '" +
                            kAssets.string() + "' --prefs '" + (dir / "prefs.json").string() + "' --script '" +
                            script.string() + "' " + extra;
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

TEST(UIRunner, ScriptedClicksAreRecordedAndReplayToTheSameReport) {
    const fs::path dir = fs::temp_directory_path() / ("parkrider_ui_record_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto events =
        nlohmann::json::array({{{"t", 0.1}, {"click", "Go"}}, {{"t", 0.2}, {"click", "Resume"}}});
    ASSERT_EQ(runScript(dir, events,
                        "--report '" + (dir / "a.json").string() + "' --record '" + (dir / "rec.json").string() + "'"),
              0);
    const auto recorded = readJson(dir / "rec.json");
    int clicks = 0;
    // Only entries with a "click" key are counted, so other kinds of recorded event would not
    // upset the total.
    for (auto& e : recorded["events"])
        if (e.contains("click")) ++clicks;
    EXPECT_EQ(clicks, 2) << recorded.dump(2);

    // Both runs use the same prefs path, so the file is removed to start the replay without
    // anything the first run may have saved.
    fs::remove(dir / "prefs.json");
    ASSERT_EQ(runScript(dir, recorded["events"], "--report '" + (dir / "b.json").string() + "'"), 0);
    EXPECT_EQ(readJson(dir / "a.json"), readJson(dir / "b.json"));
    fs::remove_all(dir);
}
