// The frame loop: callback order across creation, activation, start, physics steps and frames;
// physics steps per frame; time scale; keep-alive objects across loads; destroyed references;
// debug lines that age in real time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::vector<std::string> g_calls;
std::string g_nextLabel = "?"; // label of Tracers made by code, which are created inside addComponent

/// Records every callback as "<label>.<callback>".
class Tracer : public Component {
    ENGINE_COMPONENT(Tracer)
  public:
    std::string label = g_nextLabel;
    bool traceSteps = true;
    std::string addOnFrame; // label of a Tracer to add to this object in the first onFrame
    bool destroySelfOnCreate = false;
    void describe(Schema& s) override {
        s.field("label", label);
        s.field("traceSteps", traceSteps);
        s.field("addOnFrame", addOnFrame);
        s.field("destroySelfOnCreate", destroySelfOnCreate);
    }
    void onCreate() override {
        g_calls.push_back(label + ".create");
        if (destroySelfOnCreate) engine().destroy(object());
    }
    void onActivate() override { g_calls.push_back(label + ".activate"); }
    void onDeactivate() override { g_calls.push_back(label + ".deactivate"); }
    void onStart() override { g_calls.push_back(label + ".start"); }
    void onPhysicsStep() override {
        if (traceSteps) g_calls.push_back(label + ".step");
    }
    void onFrame() override {
        g_calls.push_back(label + ".frame");
        if (!addOnFrame.empty()) {
            g_nextLabel = std::exchange(addOnFrame, "");
            object().addComponent<Tracer>();
            g_nextLabel = "?";
        }
    }
    void onDestroy() override { g_calls.push_back(label + ".destroy"); }
};
ENGINE_REGISTER_COMPONENT(Tracer);

struct Assets {
    fs::path dir = fs::temp_directory_path() / ("engine_loop_" + std::to_string(::getpid()));
    Assets() { fs::create_directories(dir / "scenes"); }
    ~Assets() { fs::remove_all(dir); }
    void scene(const std::string& name, const std::string& objects) const {
        std::ofstream(dir / "scenes" / (name + ".scene.json")) << R"({"objects": [)" + objects + "]}";
    }
};

/// Draws a debug line in its first frame and notes, each frame, how many lines are still on screen
/// (the renderer draws after the frame callbacks, so this is what it gets).
class LineDrawer : public Component {
    ENGINE_COMPONENT(LineDrawer)
  public:
    float duration = 0.0f;
    std::vector<std::size_t> shown; // lines on screen, one entry per frame
    void onFrame() override {
        if (engine().time().frameCount() == 1) Log::drawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}, duration);
        shown.push_back(Log::debugLines().size());
    }
};

std::string tracer(const std::string& label, const std::string& extra = "") {
    return R"({"type": "Tracer", "label": ")" + label + "\"" + extra + "}";
}

} // namespace

TEST(FrameLoop, CallbacksRunInLifecycleOrderAndSceneOrder) {
    Assets a;
    a.scene("S", R"({"name": "A", "components": [)" + tracer("a1") + "," +
                     tracer("a2", R"(, "addOnFrame": "late")") +
                     R"(], "children": [{"name": "A.kid", "components": [)" + tracer("kid") + R"(]}]},
                   {"name": "Off", "active": false, "components": [)" +
                     tracer("off") + R"(]},
                   {"name": "B", "components": [)" +
                     tracer("b") + "]}");
    Engine e(EngineConfig{.assetsDir = a.dir});
    g_calls.clear();
    e.loadSceneNow("S");
    // Creation and activation per object (all of an object's creates first), in scene order.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1.create", "a2.create", "a1.activate", "a2.activate",
                                                 "kid.create", "kid.activate", "b.create", "b.activate"}));
    g_calls.clear();
    e.advanceFrame(0.02f);
    // Every start before any step; one physics step for 0.02 s; then the frames. The component added
    // in a2's frame is created and activated at once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1.start", "a2.start", "kid.start", "b.start", "a1.step",
                                                 "a2.step", "kid.step", "b.step", "a1.frame", "a2.frame",
                                                 "late.create", "late.activate", "kid.frame", "b.frame"}));
    g_calls.clear();
    e.advanceFrame(0.02f);
    // The late component starts before its first step and frame.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"late.start", "a1.step", "a2.step", "late.step", "kid.step", "b.step",
                                        "a1.frame", "a2.frame", "late.frame", "kid.frame", "b.frame"}));

    // Activating the inactive object creates it then; deactivating calls onDeactivate.
    g_calls.clear();
    e.findObject("B")->setActive(false);
    SceneObject* off = nullptr;
    e.forEachObject([&](SceneObject& o) { off = o.name() == "Off" ? &o : off; }, true);
    off->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.deactivate", "off.create", "off.activate"}));
}

TEST(FrameLoop, AnObjectDestroyedInItsCreateIsGoneForLaterPasses) {
    Assets a;
    a.scene("S", R"({"name": "Dup", "components": [)" + tracer("dup", R"(, "destroySelfOnCreate": true)") +
                     R"(]}, {"name": "Other", "components": [)" + tracer("other") + "]}");
    Engine e(EngineConfig{.assetsDir = a.dir});
    g_calls.clear();
    e.loadSceneNow("S");
    EXPECT_EQ(e.findObject("Dup"), nullptr); // inactive at once for look-ups
    EXPECT_EQ(e.findComponents<Tracer>().size(), 1u);
    e.advanceFrame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"dup.create", "other.create", "other.activate",
                                                 "other.start", "other.step", "other.frame", "dup.destroy"}));
}

TEST(FrameLoop, PhysicsStepsPerFrameFollowTheScaledTime) {
    const struct {
        std::vector<float> frameTimes;
        float timeScale;
        std::vector<int> stepsPerFrame;
    } cases[] = {
        {{0.0f, 0.0f}, 1.0f, {0, 0}},
        {{0.01f, 0.01f, 0.01f}, 1.0f, {0, 1, 0}},
        {{0.02f, 0.02f}, 1.0f, {1, 1}},
        {{0.05f, 0.01f, 0.03f}, 1.0f, {2, 1, 1}},
        {{0.1f}, 1.0f, {5}},
        {{0.1f, 0.1f}, 0.0f, {0, 0}},
        {{0.04f, 0.04f}, 0.5f, {1, 1}},
        {{1.0f}, 1.0f, {16}}, // one long frame is capped at 1/3 s
    };
    for (const auto& c : cases) {
        Engine e;
        auto& o = e.createObject("T");
        auto& t = o.addComponent<Tracer>();
        t.label = "t";
        e.time().setTimeScale(c.timeScale);
        std::vector<int> steps;
        for (float dt : c.frameTimes) {
            g_calls.clear();
            e.advanceFrame(dt);
            steps.push_back(static_cast<int>(std::count(g_calls.begin(), g_calls.end(), "t.step")));
        }
        EXPECT_EQ(steps, c.stepsPerFrame)
            << "first frame time " << c.frameTimes[0] << ", scale " << c.timeScale;
    }
}

TEST(FrameLoop, SixtyFramesOfOneSixtiethMakeFiftySteps) {
    // About one frame in six has no step; the float frame time must not lose or gain a step.
    Engine e;
    auto& t = e.createObject("T").addComponent<Tracer>();
    t.label = "t";
    g_calls.clear();
    std::vector<int> emptyFrames;
    for (int i = 0; i < 60; ++i) {
        const auto before = std::count(g_calls.begin(), g_calls.end(), "t.step");
        e.advanceFrame(1.0f / 60.0f);
        if (std::count(g_calls.begin(), g_calls.end(), "t.step") == before) emptyFrames.push_back(i);
    }
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "t.step"), 50);
    EXPECT_EQ(emptyFrames.size(), 10u);
    // Frame time is scaled and 0 while paused; inside a step it is the step length.
    e.time().setTimeScale(0.0f);
    e.advanceFrame(1.0f / 60.0f);
    EXPECT_EQ(e.time().deltaTime(), 0.0f);
    EXPECT_EQ(e.time().unscaledDeltaTime(), 1.0f / 60.0f);
}

TEST(FrameLoop, KeepAliveObjectsSurviveALoadWhileOthersAreDestroyed) {
    Assets a;
    a.scene("One", R"({"name": "Music", "components": [)" + tracer("music", R"(, "traceSteps": false)") +
                       R"(]}, {"name": "Stage", "components": [)" +
                       tracer("stage", R"(, "traceSteps": false)") + "]}");
    a.scene("Two",
            R"({"name": "Stage2", "components": [)" + tracer("stage2", R"(, "traceSteps": false)") + "]}");
    Engine e(EngineConfig{.assetsDir = a.dir});
    e.loadSceneNow("One");
    SceneObject* music = e.findObject("Music");
    e.keepAlive(*music);
    Ref<SceneObject> musicRef = music->ref();
    Ref<SceneObject> stageRef = e.findObject("Stage")->ref();
    ComponentRef<Tracer> stageTracer = e.findObject("Stage")->getComponent<Tracer>()->ref<Tracer>();
    e.advanceFrame(0.02f);

    g_calls.clear();
    e.loadScene("Two"); // carried out at the start of the next frame
    EXPECT_EQ(e.activeSceneName(), "One");
    e.advanceFrame(0.02f);
    EXPECT_EQ(e.activeSceneName(), "Two");
    EXPECT_EQ(e.scenesLoaded(), 2);
    EXPECT_TRUE(musicRef);
    EXPECT_FALSE(stageRef);
    EXPECT_TRUE(stageRef == nullptr);
    EXPECT_FALSE(stageTracer);
    EXPECT_EQ(stageTracer.get(), nullptr);
    // The kept object is neither created nor started again; it keeps getting frames.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"stage.deactivate", "stage.destroy", "stage2.create",
                                        "stage2.activate", "stage2.start", "stage2.frame", "music.frame"}));
    // Kept-alive objects are found after the active scene's.
    EXPECT_EQ(e.findComponent<Tracer>()->label, "stage2");
    EXPECT_EQ(e.findComponents<Tracer>().back()->label, "music");
}

TEST(FrameLoop, DestroyedObjectsReadAsEmptyReferences) {
    Engine e;
    auto& later = e.createObject("Later");
    auto& now = e.createObject("Now");
    auto& child = e.createObject("Child", &now);
    Ref<SceneObject> laterRef = later.ref(), nowRef = now.ref(), childRef = child.ref();
    ComponentRef<Tracer> tracerRef = child.addComponent<Tracer>().ref<Tracer>();

    e.destroy(later);
    EXPECT_EQ(e.findObject("Later"), nullptr); // gone for look-ups at once
    EXPECT_TRUE(laterRef);                     // freed at the end of the frame
    e.advanceFrame(0.02f);
    EXPECT_FALSE(laterRef);

    e.destroyImmediate(now);
    EXPECT_FALSE(nowRef);
    EXPECT_FALSE(childRef); // children go with their parent
    EXPECT_FALSE(tracerRef);
    EXPECT_TRUE(Ref<SceneObject>() == nullptr);
}

TEST(FrameLoop, DebugLinesLastTheirDurationInRealTime) {
    // Frames of 0.03 s: a 0.1 s line is on screen at 0, 0.03, 0.06 and 0.09 s. The time scale
    // changes nothing, so a line drawn while paused does not stay forever.
    struct Case {
        const char* what;
        float duration; // s
        float timeScale;
        std::vector<std::size_t> shown;
    };
    const Case cases[] = {
        {"one frame", 0.0f, 1.0f, {1, 0, 0}},
        {"0.1 s", 0.1f, 1.0f, {1, 1, 1, 1, 0, 0}},
        {"0.1 s at half speed", 0.1f, 0.5f, {1, 1, 1, 1, 0, 0}},
        {"0.1 s while paused", 0.1f, 0.0f, {1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        Engine e;
        auto& drawer = e.createObject("Drawer").addComponent<LineDrawer>();
        drawer.duration = c.duration;
        e.time().setTimeScale(c.timeScale);
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            e.advanceFrame(0.03f);
        EXPECT_EQ(drawer.shown, c.shown);
    }
    Log::clear();
}
