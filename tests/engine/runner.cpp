// The headless runner end to end, through the built binary and the fixture project in
// tests/fixtures/runner: the loop, callbacks, routines, time scale, scene loading, scripts,
// recording, the report and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Holds the scenes the runs load. Frame numbers and log lines expected below depend on its
// contents, so change both together.
const fs::path kFixture = fs::path(PARKRIDER_TEST_FIXTURES) / "runner";

struct Outcome {
    int code = -1;
    std::string out, err;
};

// A scratch folder named after the process id, so test processes running in parallel do not
// collide. Two instances alive at once in one process would share the folder and wipe each other's
// files.
struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("runner_" + std::to_string(::getpid()));
    Workspace() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Workspace() { fs::remove_all(dir); }
    fs::path file(const std::string& name) const { return dir / name; }
    fs::path write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a run reads it.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Runs the binary through the shell and waits for it. `args` goes in as it stands, so callers
    // quote their own paths. The output files are truncated by each run and hold only the latest
    // one.
    Outcome run(const std::string& args) const {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        const std::string cmd = std::string("'") + PARKRIDER_BINARY + "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
        Outcome r;
        const int status = std::system(cmd.c_str());
        // A run ended by a signal has no exit code and gives -1, which matches none of the codes
        // the tests expect.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto slurp = [](const fs::path& p) {
            std::ifstream in(p);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    // Parses the report of the latest run. A missing or incomplete file makes the parse throw, so
    // the tests check the exit code first.
    json report() const {
        std::ifstream in(dir / "report.json");
        return json::parse(in);
    }
    // Keeps preferences and report inside the workspace, so a run does not depend on the user's
    // own settings. The trailing space lets callers append further options directly.
    std::string common() const {
        return "--headless --assets '" + kFixture.string() + "' --prefs '" + file("prefs.json").string() +
               "' --report '" + file("report.json").string() + "' --quiet ";
    }
};

// Finds the first entry equal to the whole line, not one that merely contains it. The index serves
// to compare the order of two events.
std::size_t indexOf(const json& log, const std::string& line) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == line) return i;
    return std::string::npos;
}

} // namespace

TEST(Runner, RunsTheFixtureThroughLoopRoutinesPauseAndASceneLoad) {
    Workspace w;
    w.write("prefs.json", R"({"GlobalPoints": 5, "soundcontrol": "off"})");
    const Outcome r = w.run(w.common() + "--seconds 1 --fps 50");
    ASSERT_EQ(r.code, 0) << r.err;
    const json rep = w.report();
    EXPECT_EQ(rep["scene"], "Second");
    EXPECT_EQ(rep["scenesLoaded"], 2);
    EXPECT_EQ(rep["frames"], 50);
    EXPECT_EQ(rep["timeScale"], 1.0);
    EXPECT_EQ(rep["prefs"], json({{"GlobalPoints", 5}, {"soundcontrol", "off"}}));

    const json& log = rep["log"];
    // Every create and activate before any start; the reference to B resolved.
    const std::size_t lastActivate = indexOf(log, "K onActivate"),
                      firstStart = indexOf(log, "A onStart target B");
    // A line that is not found gives the largest index, which would satisfy the less-than check
    // below by accident, so both are required first.
    ASSERT_NE(lastActivate, std::string::npos);
    ASSERT_NE(firstStart, std::string::npos);
    EXPECT_LT(lastActivate, firstStart);
    // A waits 2 frames then 0.5 scaled s from frame 3: 7 frames, a 10-frame pause, 18 more.
    EXPECT_NE(indexOf(log, "B paused at frame 10"), std::string::npos);
    // At 50 fps the 0.5 s wait takes 25 running frames, 7 before the pause and 18 after it: 3 + 7
    // + 10 + 18 = 38.
    EXPECT_NE(indexOf(log, "A routine done at frame 38"), std::string::npos);
    // Loading Second destroys First with B's unfinished routine; the kept-alive K stays.
    EXPECT_LT(indexOf(log, "A routine done at frame 38"), indexOf(log, "B routine ended"));
    // The 10 paused frames run no physics step, hence 38 - 10 = 28.
    EXPECT_NE(indexOf(log, "B onDestroy after 38 frames, 28 physics steps"), std::string::npos);
    // K must still be alive when the report is written, so the line its destruction would log with
    // the final counts has to be absent.
    EXPECT_EQ(indexOf(log, "K onDestroy after 50 frames, 40 physics steps"), std::string::npos);
    EXPECT_LT(indexOf(log, "B onDestroy after 38 frames, 28 physics steps"), indexOf(log, "C onStart"));
    // C exists only after the load in frame 38, so it sees 50 - 38 = 12 frames. K sees all 50 but
    // misses the steps of the 10 paused ones. The order of the array matters in this comparison,
    // the order of keys does not.
    EXPECT_EQ(rep["probes"],
              json::parse(R"([{"label": "C", "frames": 12, "physicsSteps": 12, "started": true},
                                             {"label": "K", "frames": 50, "physicsSteps": 40, "started": true}])"));
    EXPECT_EQ(r.err, "");
}

TEST(Runner, ScriptsDriveActionsDeterministicallyAndRecordingsReplay) {
    Workspace w;
    // The events are listed out of time order on purpose: the release at 0.95 s stands before the
    // press at 0.9 s, yet must take effect after it.
    const fs::path script = w.write("script.json", R"({"events": [{"t": 0.95, "set": "Jump", "value": 0},
                                                                   {"t": 0.9, "set": "Jump", "value": 1}]})");
    const std::string args = w.common() + "--seconds 1 --fps 50 --script '" + script.string() +
                             "' --record '" + w.file("rec.json").string() + "'";
    ASSERT_EQ(w.run(args).code, 0);
    const json first = w.report();
    const json& log = first["log"];
    // Frame n starts at (n - 1) * 0.02 s, and an event acts in the first frame starting at or
    // after its time: 0.9 s is the start of frame 46, while 0.95 s falls between frames 48 (0.94
    // s) and 49 (0.96 s).
    EXPECT_NE(indexOf(log, "C Jump pressed at frame 46"), std::string::npos) << log.dump();
    EXPECT_NE(indexOf(log, "C Jump released at frame 49"), std::string::npos) << log.dump();
    ASSERT_EQ(w.run(args).code, 0);
    EXPECT_EQ(w.report(), first); // the same script gives the same report

    // The recording, played back, gives the same run again.
    fs::copy_file(w.file("rec.json"), w.file("replay.json"));
    ASSERT_EQ(
        w.run(w.common() + "--seconds 1 --fps 50 --script '" + w.file("replay.json").string() + "'").code, 0);
    // `log` refers into `first`, which was parsed before the later runs replaced the report file,
    // so this compares against the first run.
    EXPECT_EQ(w.report()["log"], log);
}

TEST(Runner, TimeScaleAndSceneFilesShowInTheReport) {
    Workspace w;
    const Outcome r = w.run(w.common() + "--seconds 0.5 --scene '" +
                            (kFixture / "scenes/Paused.scene.json").string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const json rep = w.report();
    EXPECT_EQ(rep["scene"], "Paused");
    // The length of a run is counted in unscaled time: 0.5 s at 60 fps gives 30 frames although
    // the scene pauses itself.
    EXPECT_EQ(rep["frames"], 30);
    EXPECT_EQ(rep["timeScale"], 0.0);
    // Paused in frame 3: physics steps stop while frames go on (60 fps, 0.02 s steps).
    EXPECT_EQ(rep["probes"][0]["frames"], 30);
    // Three frames make 0.05 s, which holds two whole 0.02 s steps; the remaining 0.01 s never
    // grows into a third.
    EXPECT_EQ(rep["probes"][0]["physicsSteps"], 2);

    // A scene file in "<dir>/scenes/" takes <dir> as its assets folder: First loads Second from there.
    const Outcome f = w.run("--headless --quiet --seconds 1 --prefs '" + w.file("prefs.json").string() +
                            "' --report '" + w.file("report.json").string() + "' --scene '" +
                            (kFixture / "scenes/First.scene.json").string() + "'");
    ASSERT_EQ(f.code, 0) << f.err;
    // This run leaves out common() because that passes --assets, which would hide whether the
    // folder is derived from the scene path.
    EXPECT_EQ(w.report()["scene"], "Second");
}

TEST(Runner, BadArgumentsAndBadDataExitWithTwoAndOneLine) {
    Workspace w;
    // The event is due at 1 s but the runs below last 0.2 s, so the error has to come from
    // checking the script, not from playing it.
    w.write("bad-script.json", R"({"events": [{"t": 1, "set": "Jump"}]})");
    w.write("click.json", R"({"events": [{"t": 0.1, "click": "GOTIT"}]})");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--bogus", "parkrider: unknown option \"--bogus\""},
        {"--fps 0", "parkrider: --fps: expected a rate"},
        {"--fps abc", "parkrider: --fps: expected a number, got \"abc\""},
        {"--seconds", "parkrider: --seconds: missing value"},
        {"--seconds -1", "parkrider: --seconds: expected a duration of 0 or more"},
        {"--width 100", "parkrider: --width and --height go together"},
        {"--safe-area 1,2,3", "parkrider: --safe-area: expected X,Y,W,H"},
        {"--quality 9", "parkrider: --quality: no level 9"},
        {"--assets /no/such/dir", "parkrider: --assets: no folder /no/such/dir"},
        {"--scene Nowhere", "Nowhere.scene.json: /: no scene named \"Nowhere\""},
        {"--script '" + w.file("missing.json").string() + "'", "missing.json: /: cannot be read"},
        {"--script '" + w.file("bad-script.json").string() + "'",
         "bad-script.json: /events/0: a set event needs a \"value\""},
        {"--script '" + w.file("click.json").string() + "'",
         "click.json: /events/0: click \"GOTIT\": no UI element of that name"},
    };
    for (const auto& c : cases) {
        // The case comes last on the command line, so that a bare "--seconds" really has no value
        // after it.
        const Outcome r = w.run(w.common() + "--seconds 0.2 " + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // Searched for as a part of the output, because messages about files may begin with a
        // folder that differs from run to run.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n  stderr: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n  stderr: " << r.err;
    }
}

TEST(Runner, WithoutASceneItStartsTheProjectsFirstScene) {
    Workspace w;
    // Far shorter than the wait after which First loads Second, so the report still names the
    // starting scene.
    const Outcome r = w.run(w.common() + "--seconds 0.1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(w.report()["scene"], "First"); // the project's first scene
}
