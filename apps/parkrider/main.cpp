// The game's entry point and the headless runner (tests, replays and tools depend on its command
// line, see README).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "Options.h"
#include "Script.h"
#include "engine/app/Engine.h"
#include "engine/app/Platform.h"
#include "engine/app/RunHooks.h"
#include "engine/log/Log.h"
#include "engine/scene/DataError.h"

namespace {

namespace fs = std::filesystem;

// Without --seconds a headless run stops after this long (s); a window runs until closed.
constexpr double kDefaultHeadlessSeconds = 10.0;

// "Park" is a scene name, while "scenes/Park" and "Park.json" are files. run() uses this both to
// choose the assets folder and to choose the load call, so the two decisions agree.
bool isSceneFile(const std::string& scene) {
    return scene.find('/') != std::string::npos || scene.ends_with(".json");
}

// Also called after a failed run, so the report holds the error text next to what the engine
// gathered up to then.
void writeReport(engine::Engine& engine, const engine::RunOptions& o, const std::string& error) {
    if (o.report.empty()) return;
    nlohmann::json report = engine::RunHooks::buildReport(engine);
    if (!error.empty()) report["error"] = error;
    std::ofstream out(o.report);
    if (!out) throw parkrider::UsageError{"--report: cannot write " + o.report.string()};
    out << report.dump(2) << "\n";
}

// Whatever goes into `config` has to be settled before the engine is built from it. A DataError
// during play is kept as text so that the report, the recording and the closing of the window
// still happen, and is then thrown again for main(). `o` is a copy because `headless` may change
// on the way.
int run(engine::RunOptions o) {
    engine::EngineConfig config;
    if (o.assets) {
        std::error_code ec;
        // The overload with `ec` returns false instead of throwing, so a bad path ends in the
        // usage message.
        if (!std::filesystem::is_directory(*o.assets, ec))
            throw parkrider::UsageError{"--assets: no folder " + o.assets->string()};
        config.assetsDir = *o.assets;
    }
    // A scene file inside some "<folder>/scenes/" brings its own assets folder, so the scenes it
    // loads by name and the assets it names come from the same project.
    if (!o.assets && isSceneFile(o.scene)) {
        // Made absolute so that there is a folder above "scenes": from /work, "scenes/park.json"
        // gives /work, where the relative path would give an empty one.
        const fs::path file = fs::absolute(o.scene);
        if (file.parent_path().filename() == "scenes") config.assetsDir = file.parent_path().parent_path();
    }
    config.prefsFile = o.prefs;
    config.safeArea = o.safeArea;
    config.debugDraw = o.debugDraw;
    engine::Log::setEcho(!o.quiet);

    std::optional<parkrider::Script> script;
    // Loaded before a window opens and outside the try block below, so a bad script goes straight
    // to main() and leaves no report.
    if (!o.script.empty()) script = parkrider::Script::load(o.script);

    // The project's window size unless the command line gives one.
    const auto projectFile = config.assetsDir / "project.json";
    engine::ProjectSettings project;
    if (std::filesystem::exists(projectFile)) project = engine::ProjectSettings::load(projectFile);
    // parseOptions lets width and height through only as a pair, so the two values come from the
    // same source.
    config.width = o.width.value_or(project.windowWidth);
    config.height = o.height.value_or(project.windowHeight);

    std::unique_ptr<engine::Platform> platform;
    if (!o.headless) {
        platform = engine::createPlatform();
        std::string error;
        if (!platform) {
            std::fprintf(stderr, "parkrider: this build has no window back end; running headless\n");
        } else if (!platform->open(o, config.width, config.height, error)) {
            std::fprintf(stderr, "parkrider: no window (%s); running headless\n", error.c_str());
            platform.reset();
        }
        // From here on, `headless` being false means that `platform` is set. The window loop below
        // relies on this and does not test the pointer.
        o.headless = platform == nullptr;
    }
    config.headless = o.headless;

    engine::Engine engine(config);
    if (o.quality) {
        const int levels = static_cast<int>(engine.project().qualityLevels.size());
        // With three levels, 0 to 2 pass and 3 is refused; negative values were stopped in
        // parseOptions.
        if (*o.quality >= levels)
            throw parkrider::UsageError{"--quality: no level " + std::to_string(*o.quality) +
                                        " (the project has " + std::to_string(levels) + ")"};
        engine.setQualityLevel(*o.quality);
    }

    std::optional<parkrider::Recorder> recorder;
    double now = 0.0; // unscaled seconds since the run began (s)
    if (!o.record.empty()) {
        recorder.emplace();
        // The listener holds `now` and `recorder` by reference, so a click gets the time of the
        // frame being run. Both loops therefore set `now` before they advance the engine.
        engine::RunHooks::setClickListener([&](const std::string& name) { recorder->addClick(now, name); });
    }

    std::string failure;
    try {
        engine::RunHooks::runStartHooks(engine, o);
        // The project's first scene goes through the same file-or-name test as one from the
        // command line.
        const std::string scene = o.scene.empty() ? engine.project().firstScene : o.scene;
        if (isSceneFile(scene))
            engine.loadSceneFile(scene);
        else
            engine.loadSceneNow(scene);

        if (o.headless) {
            // A fixed frame time and no clock: the same script gives the same run.
            const double seconds = o.seconds.value_or(kDefaultHeadlessSeconds);
            // Rounded because the product can fall just short of a whole number: 0.29 s at 100 fps
            // gives 28.999..., which a plain cast would cut to 28 frames.
            const auto frames = static_cast<long long>(std::llround(seconds * o.fps));
            const float dt = static_cast<float>(1.0 / o.fps);
            for (long long i = 0; i < frames; ++i) {
                // Computed from the index instead of summed, so rounding errors do not build up
                // over a long run.
                now = static_cast<double>(i) / o.fps;
                // Script values go in before the frame that should see them, and the recorder
                // samples after it under the same `now`.
                if (script) script->playUntil(engine, now);
                engine.advanceFrame(dt);
                if (recorder) recorder->sample(engine, now);
            }
        } else {
            const double start = platform->now();
            double last = start;
            while (!platform->shouldQuit()) {
                // Read once per pass, so the script, the recorder and the frame time agree on one
                // moment.
                const double t = platform->now();
                now = t - start;
                if (o.seconds && now >= *o.seconds) break;
                platform->pollEvents(engine);
                if (script) script->playUntil(engine, now);
                engine.advanceFrame(static_cast<float>(t - last));
                last = t;
                if (recorder) recorder->sample(engine, now);
                platform->present(engine);
                // A positive rate set on the engine's time wins over the project's. If neither is
                // positive, the loop does not wait.
                const int fps = engine.time().targetFrameRate() > 0 ? engine.time().targetFrameRate()
                                                                    : engine.project().targetFrameRate;
                if (fps > 0) {
                    // Counted from the start of the frame, so the work done is part of the budget:
                    // at 60 fps a frame that took 10 ms sleeps about 6.7 ms, and one that overran
                    // does not sleep.
                    const double wait = t + 1.0 / fps - platform->now();
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                }
            }
        }
        // Skipped when a DataError ended the run.
        engine::RunHooks::runEndHooks(engine, o);
    } catch (const engine::DataError& e) {
        failure = e.what();
    }
    writeReport(engine, o, failure);
    if (recorder) recorder->write(o.record);
    // The listener refers to locals of this function, so it has to go before they do.
    engine::RunHooks::setClickListener(nullptr);
    if (platform) platform->close(engine);
    if (!failure.empty()) throw engine::DataError(failure);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looks through the words before any parsing, so --help wins even when another option is
    // wrong.
    for (auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(parkrider::usageText(), stdout);
            return 0;
        }
    try {
        return run(parkrider::parseOptions(args));
    } catch (const parkrider::UsageError& e) {
        std::fprintf(stderr, "parkrider: %s\n", e.message.c_str());
        return 2;
    } catch (const engine::DataError& e) {
        std::fprintf(stderr, "parkrider: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parkrider: internal error: %s\n", e.what());
        return 1;
    }
}
