// Timed routines: synchronous first step, waits in scaled seconds and frames, standing still at
// time scale 0, resuming after every frame callback, and dying with their component (and scene)
// with their locals' destructors run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/scene/ComponentRegistry.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Global, so entries outlive the test that made them. Each test clears the list just before the
// steps it checks, then compares it whole, order included.
std::vector<std::string> g_events;

// Lives as a local inside a coroutine, so its entry appears both when the body runs to its end and
// when a suspended routine is destroyed early.
struct Guard {
    std::string name;
    ~Guard() { g_events.push_back(name + " guard"); }
};

// `name` is taken by value so that the coroutine owns it across the wait; a reference to the
// caller's temporary would dangle after the first suspension. `e` is a plain pointer, so the
// engine must still exist at the resume.
Routine waitThenLog(Engine* e, std::string name, float seconds) {
    Guard g{name};
    g_events.push_back(name + " first step");
    co_await waitSeconds(seconds);
    g_events.push_back(name + " resumed at frame " + std::to_string(e->time().frameCount()));
}

// Logs only after a wait, so starting it adds no entry, and `frames` waits give exactly that many
// entries.
Routine framesThenLog(Engine* e, std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await nextFrame();
        g_events.push_back(name + " frame " + std::to_string(e->time().frameCount()));
    }
}

class Host : public Component {
    ENGINE_COMPONENT(Host)
  public:
    bool startInStep = false;
    bool logFrames = false;
    void onFrame() override {
        if (logFrames)
            g_events.push_back(object().name() + " frame " + std::to_string(engine().time().frameCount()));
    }
    void onPhysicsStep() override {
        // Reading and clearing the flag in one go starts a single routine, however many physics
        // steps follow.
        if (std::exchange(startInStep, false)) {
            g_events.push_back("step begins");
            startRoutine(waitThenLog(&engine(), "in-step", 0.1f));
            g_events.push_back("step ends");
        }
    }
};
// The registration lets a scene file create the component by its type name, which the last test
// relies on.
ENGINE_REGISTER_COMPONENT(Host);

Host& makeHost(Engine& e) {
    return e.createObject("Host").addComponent<Host>();
}

} // namespace

TEST(Routines, RunToTheirFirstWaitWhenStartedAndResumeAfterScaledSeconds) {
    Engine e;
    Host& h = makeHost(e);
    g_events.clear();
    h.startRoutine(waitThenLog(&e, "r", 0.1f));
    EXPECT_EQ(g_events, (std::vector<std::string>{"r first step"}));
    EXPECT_EQ(h.routineCount(), 1u);
    // 0.1 s at 0.02 s per frame: the fifth frame after the start resumes it.
    for (int i = 0; i < 6; ++i)
        e.advanceFrame(0.02f);
    // The sixth frame shows that a finished routine does not resume again. The guard entry comes
    // last because the local is destroyed after the final statement of the body.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r first step", "r resumed at frame 5", "r guard"}));
    EXPECT_EQ(h.routineCount(), 0u);
}

TEST(Routines, StartedInsideAPhysicsStepTheyTakeTheirFirstStepThere) {
    Engine e;
    Host& h = makeHost(e);
    h.startInStep = true;
    g_events.clear();
    e.advanceFrame(0.02f);
    // The 0.1 s wait outlasts the single 0.02 s frame, so neither a resume nor a guard entry may
    // appear yet.
    EXPECT_EQ(g_events, (std::vector<std::string>{"step begins", "in-step first step", "step ends"}));
}

TEST(Routines, FrameWaitsResumeOnceInEachLaterFrame) {
    Engine e;
    Host& h = makeHost(e);
    e.advanceFrame(0.02f); // frame 1
    g_events.clear();
    h.startRoutine(framesThenLog(&e, "f", 3));
    e.advanceFrame(0.02f);
    e.time().setTimeScale(0.0f); // frame waits do not depend on time
    e.advanceFrame(0.02f);
    e.advanceFrame(0.02f);
    e.advanceFrame(0.02f);
    // Started between frames 1 and 2, the three waits end in frames 2, 3 and 4, the last two at
    // time scale 0. Frame 5 adds nothing.
    EXPECT_EQ(g_events, (std::vector<std::string>{"f frame 2", "f frame 3", "f frame 4"}));
}

TEST(Routines, ResumeAfterEveryFrameCallbackOfTheirFrame) {
    // The routines live on the first object; a later object's frame callback still comes first.
    Engine e;
    Host& first = makeHost(e);
    Host& second = e.createObject("Second").addComponent<Host>();
    first.logFrames = second.logFrames = true;
    e.advanceFrame(0.02f); // frame 1
    g_events.clear();
    first.startRoutine(framesThenLog(&e, "f", 1));
    first.startRoutine(waitThenLog(&e, "s", 0.01f));
    e.advanceFrame(0.02f);
    // The 0.01 s wait fits into one 0.02 s frame, so both kinds of wait end in frame 2, in the
    // order the routines were started.
    EXPECT_EQ(g_events, (std::vector<std::string>{"s first step", "Host frame 2", "Second frame 2",
                                                  "f frame 2", "s resumed at frame 2", "s guard"}));
}

TEST(Routines, ScaledWaitsStandStillAtTimeScaleZero) {
    Engine e;
    Host& h = makeHost(e);
    g_events.clear();
    h.startRoutine(waitThenLog(&e, "p", 0.05f));
    e.advanceFrame(0.02f); // 0.02 of 0.05
    e.time().setTimeScale(0.0f);
    for (int i = 0; i < 100; ++i)
        e.advanceFrame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p first step"}));
    e.time().setTimeScale(1.0f);
    e.advanceFrame(0.02f); // 0.04
    EXPECT_EQ(g_events.size(), 1u);
    e.advanceFrame(0.02f); // 0.06
    // One frame before the pause, 100 during it and two after make 103; only three of them count
    // towards the 0.05 s.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p first step", "p resumed at frame 103", "p guard"}));
}

TEST(Routines, DieWithTheirComponentAndScene) {
    const fs::path dir = fs::temp_directory_path() / ("routines_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "A.scene.json")
        << R"({"objects": [{"name": "H", "components": [{"type": "Host"}]}]})";
    std::ofstream(dir / "scenes" / "B.scene.json") << R"({"objects": []})";
    {
        // The inner block destroys the engine before its assets folder is deleted.
        Engine e(EngineConfig{.assetsDir = dir});
        e.loadSceneNow("A");
        Host* h = e.findComponent<Host>();
        g_events.clear();
        // Ten seconds cannot pass in this test, so a guard entry can only come from the routine
        // being destroyed.
        h->startRoutine(waitThenLog(&e, "scene", 10.0f));
        e.advanceFrame(0.02f);
        // The load destroys the object that `h` points to; do not use the pointer after this line.
        e.loadSceneNow("B");
        EXPECT_EQ(g_events, (std::vector<std::string>{"scene first step", "scene guard"}));

        // Removing the component ends its routines too.
        Host& other = makeHost(e);
        g_events.clear();
        other.startRoutine(waitThenLog(&e, "removed", 10.0f));
        // The check follows without another frame, so the routine has to end during the removal
        // itself.
        other.object().removeComponent(other);
        EXPECT_EQ(g_events, (std::vector<std::string>{"removed first step", "removed guard"}));
    }
    fs::remove_all(dir);
}
