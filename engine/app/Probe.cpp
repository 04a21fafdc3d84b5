/*
 * Logs a component's life cycle and counts its callbacks, so that the engine's order of events can
 * be read from the log and the run report. Fields set in the scene data can also make it start a
 * routine, request another scene, watch an input action or change the time scale at given frames.
 */
#include "engine/app/Probe.h"

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Probe);

namespace {

// Logs when the routine's frame goes away, finished or destroyed mid-wait with its scene.
struct RoutineGuard {
    std::string label;
    ~RoutineGuard() { Log::line(label + " routine ended"); }
};

// The strings are taken by value because the coroutine outlives the call that starts it, and
// references could dangle after the first wait.
Routine probeRoutine(Probe* self, std::string label, int frames, float seconds, std::string next) {
    // As a local of the coroutine, the guard logs after the done line on a normal finish; a
    // routine cut off while waiting logs only that it ended.
    RoutineGuard guard{label};
    // Started in frame 5 with frames at 3, it resumes in frames 6, 7 and 8 and goes on in frame 8.
    for (int i = 0; i < frames; ++i)
        co_await nextFrame();
    if (seconds > 0.0f) co_await waitSeconds(seconds);
    Log::line(label + " routine done at frame " + std::to_string(self->engine().time().frameCount()));
    // This only files a request, so the routine can finish before the scene is unloaded in the
    // next frame.
    if (!next.empty()) self->engine().loadScene(next);
}

nlohmann::json probesReport(Engine& engine) {
    auto probes = engine.findComponents<Probe>();
    // Without an enabled probe on an active object the section is null, not an empty array.
    if (probes.empty()) return nullptr;
    nlohmann::json out = nlohmann::json::array();
    for (auto* p : probes)
        out.push_back({{"label", p->label},
                       {"frames", p->frames},
                       {"physicsSteps", p->physicsSteps},
                       {"started", p->started}});
    return out;
}

} // namespace

ENGINE_REPORT_SECTION(probes, probesReport);

void Probe::describe(Schema& s) {
    s.field("label", label);
    s.field("routineFrames", routineFrames);
    s.field("routineSeconds", routineSeconds);
    s.field("nextScene", nextScene);
    s.field("pauseAtFrame", pauseAtFrame);
    s.field("resumeAtFrame", resumeAtFrame);
    s.field("keepAlive", keepAlive);
    s.field("target", target);
    s.field("actions", actions);
    s.field("watchAction", watchAction);
}

void Probe::onCreate() {
    Log::line(label + " onCreate");
    // Moves the whole tree under this object's root, not just this object.
    if (keepAlive) engine().keepAlive(object());
}

void Probe::onActivate() {
    Log::line(label + " onActivate");
}

void Probe::onStart() {
    started = true;
    Log::line(label + " onStart" + (target ? " target " + target->name() : ""));
    if (actions && !watchAction.empty()) {
        // watched_ stays null when the action is not found, and onFrame tests for that.
        watched_ = actions->find(watchAction);
        if (watched_) watched_->enable();
    }
    if (routineFrames > 0 || routineSeconds > 0.0f)
        startRoutine(probeRoutine(this, label, routineFrames, routineSeconds, nextScene));
}

void Probe::onFrame() {
    ++frames;
    const auto frame = engine().time().frameCount();
    if (watched_ && watched_->wasPressedThisFrame())
        Log::line(label + " " + watchAction + " pressed at frame " + std::to_string(frame));
    if (watched_ && watched_->wasReleasedThisFrame())
        Log::line(label + " " + watchAction + " released at frame " + std::to_string(frame));
    // onFrame goes on at time scale 0, so a paused probe still reaches resumeAtFrame. Physics
    // steps and waits in seconds stand still in between.
    if (frame == pauseAtFrame) {
        engine().time().setTimeScale(0.0f);
        Log::line(label + " paused at frame " + std::to_string(frame));
    }
    if (frame == resumeAtFrame) {
        engine().time().setTimeScale(1.0f);
        Log::line(label + " resumed at frame " + std::to_string(frame));
    }
}

void Probe::onPhysicsStep() {
    // Differs from frames by design of the loop: one frame can hold no step or several.
    ++physicsSteps;
}

void Probe::onDestroy() {
    Log::line(label + " onDestroy after " + std::to_string(frames) + " frames, " +
              std::to_string(physicsSteps) + " physics steps");
}

} // namespace engine
